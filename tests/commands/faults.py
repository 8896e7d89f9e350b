"""Running a command under a fault: a memory limit, a closed or full standard output, a reader
that stops early, or an export target prepared to be refused. Used by run_case.py's kind
fault.

Faults:
  ulimit-v         RLIMIT_AS of 3000000 KiB (ulimit -v 3000000)
  ulimit-d         RLIMIT_DATA of 3000000 KiB (ulimit -d 3000000)
  shut-memory      no address space beyond what the process holds once its first result
                   line (true or false) has arrived: the next allocation fails mid-run
  stdout-closed    standard output closed (>&-)
  stdout-full      standard output on /dev/full
  head-1           the reader closes the pipe after the first line
  dir-with-script  SCRATCH/out holds run-0001.smt2 of an earlier export
  dir-with-mps     SCRATCH/out holds run-0007.mps
  dir-with-link    SCRATCH/out/run-0001.smt2 is a symbolic link to SCRATCH/victim
  dangling-link    SCRATCH/out/gone is a symbolic link to SCRATCH/nowhere
  dir-read-only    SCRATCH/out is read-only (a read-only bind mount for root)
"""
import os
import resource
import subprocess

from command_kit import Result


def tree(path):
    """Every path below path, with the target of every symbolic link."""
    found = []
    for root, dirs, files in os.walk(path):
        for name in sorted(dirs + files):
            full = os.path.join(root, name)
            found.append((os.path.relpath(full, path),
                          os.readlink(full) if os.path.islink(full) else None))
    return sorted(found)


def prepare(fault, scratch):
    """Makes the target of an export fault in scratch; returns a command prefix, or None
    when the fault cannot be made on this machine."""
    target = os.path.join(scratch, "out")
    os.makedirs(target, exist_ok=True)
    if fault == "dir-with-script":
        with open(os.path.join(target, "run-0001.smt2"), "w") as f:
            f.write("(check-sat)\n")
    elif fault == "dir-with-mps":
        with open(os.path.join(target, "run-0007.mps"), "w") as f:
            f.write("NAME\n")
    elif fault == "dir-with-link":
        os.symlink(os.path.join(scratch, "victim"), os.path.join(target, "run-0001.smt2"))
    elif fault == "dangling-link":
        os.symlink(os.path.join(scratch, "nowhere"), os.path.join(target, "gone"))
    elif fault == "dir-read-only":
        if os.geteuid() != 0:
            os.chmod(target, 0o555)
            return []
        if subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode != 0:
            return None
        return ["unshare", "-m", "sh", "-c",
                f'mount --bind -o ro "{target}" "{target}" && exec "$@"', "sh"]
    return []


def vm_size(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    return None


def sanitized(path):
    """Whether path was built with AddressSanitizer, whose shadow memory needs more address
    space than any limit here leaves, and whose allocator aborts where memory runs out."""
    with open(path, "rb") as binary:
        return b"__asan_init" in binary.read()


def run_under_fault(path, args, fault, scratch, threads):
    """Runs path with args under fault; returns (Result, tree of scratch before, after), or
    None when the fault cannot be made here. Standard output is None where it cannot be
    read (closed, full, or cut by the reader)."""
    if fault in ("ulimit-v", "ulimit-d", "shut-memory") and sanitized(path):
        return None
    prefix = prepare(fault, scratch)
    if prefix is None:
        return None
    before = tree(scratch)
    argv = prefix + [path] + [str(a) for a in args]
    if fault == "stdout-closed":
        argv = ["bash", "-c", 'exec "$@" >&-', "bash"] + argv
    limit = None
    if fault == "ulimit-v":
        limit = lambda: resource.setrlimit(resource.RLIMIT_AS, (3000000 * 1024,) * 2)
    if fault == "ulimit-d":
        limit = lambda: resource.setrlimit(resource.RLIMIT_DATA, (3000000 * 1024,) * 2)
    full = open("/dev/full", "w") if fault == "stdout-full" else None
    env = dict(os.environ, OMP_NUM_THREADS=str(threads))
    p = subprocess.Popen(argv, stdout=full or subprocess.PIPE, stderr=subprocess.PIPE,
                         env=env, preexec_fn=limit)
    try:
        out = None
        if fault == "shut-memory":
            # Past the memory check and into the solve.
            first = b""
            while True:
                line = p.stdout.readline()
                first += line
                if not line or line in (b"true\n", b"false\n"):
                    break
            size = vm_size(p.pid)
            resource.prlimit(p.pid, resource.RLIMIT_AS, (size, size))
            rest, err = p.communicate(timeout=300)
            out = (first + rest).decode(errors="replace")
        elif fault == "head-1":
            p.stdout.readline()
            p.stdout.close()
            err = p.stderr.read()
            p.wait(timeout=300)
        else:
            got, err = p.communicate(timeout=300)
            out = None if got is None else got.decode(errors="replace")
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        if full:
            full.close()
    if fault == "dir-read-only" and os.geteuid() != 0:
        os.chmod(os.path.join(scratch, "out"), 0o755)
    return Result(p.returncode, out, err.decode(errors="replace")), before, tree(scratch)
