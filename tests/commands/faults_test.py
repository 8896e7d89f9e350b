#!/usr/bin/env python3
"""Fault cases: every way a command can fail to finish its job ends with the status, and one
line on standard error, that the table gives, and leaves nothing written or half-written.

    faults_test.py BUILD_DIR

Each row: a name, the command and its arguments, how it is run (the fault), the status, the
one line of standard error (a regular expression matched against the whole line), and what
standard output may hold: "" nothing, "lines" whole lines only (result lines only, but for
lrabench-inspect), None not looked at.
Rows for lrabench-export into a directory also check that the directory holds afterwards
exactly what it held before.
"""
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

from command_kit import Failures

COMMANDS = ["lrabench", "lrabench-exact", "lrabench-inspect", "lrabench-export"]
OOM = r"{cmd}: out of memory: the problem is too large for this machine"
WRITE = r"{cmd}: cannot write to standard output: "
DIR = r"lrabench-export: cannot use directory '[^']*': "

# (name, command, arguments, fault, status, line, standard output)
CASES = [
    # Memory: GMP's allocations fail in the middle of a solve once the address space is shut
    # right after the first result line; the estimate refuses a problem that cannot fit.
    *[(f"{c}: allocation fails mid-run", c, ["1", "40", "80", "10", "100"], "shut-memory", 1,
       OOM, "lines") for c in COMMANDS[:3]],
    *[(f"{c}: limit below the estimate", c, ["1", "0", "9000", "9000", "5"], "ulimit-v", 2,
       r"{cmd}: a problem of 0 variables and 9000 constraints needs up to about 22\.3 GiB of "
       r"memory, but only [0-9.]+ GiB is free \(limit: ulimit -v \(RLIMIT_AS\)\); .*", "")
      for c in COMMANDS],
    ("lrabench: peak estimate above the limit", "lrabench", ["1", "1000", "2000", "1", "5"],
     "ulimit-v", 2, r"lrabench: .* needs up to about 7\.78 GiB .* 4 times the 1\.94 GiB .*", ""),
    # Standard output closed or full: the result lines are lost, so the run has failed.
    *[(f"{c}: standard output closed", c, ["2", "5", "10", "2", "10"], "stdout-closed", 1,
       WRITE + "Bad file descriptor", "") for c in COMMANDS[:3]],
    ("lrabench-export: standard output closed", "lrabench-export", ["1", "5", "10", "2", "10"],
     "stdout-closed", 1, WRITE + "Bad file descriptor", ""),
    *[(f"{c}: standard output full", c, ["2", "5", "10", "2", "10"], "stdout-full", 1,
       WRITE + "No space left on device", None) for c in COMMANDS[:3]],
    ("lrabench-export: standard output full", "lrabench-export", ["1", "5", "10", "2", "10"],
     "stdout-full", 1, WRITE + "No space left on device", None),
    # A reader that stops early ends the writer by SIGPIPE, as everywhere on Unix.
    ("lrabench-inspect: reader closes the pipe", "lrabench-inspect", ["3", "20", "40", "4", "100"],
     "head-1", -signal.SIGPIPE, None, None),
    # lrabench-export -o DIR: never over or beside the scripts of an earlier export, never
    # through a symbolic link, and the first script that cannot be written ends it.
    ("export into a directory holding run-0001.smt2", "lrabench-export",
     ["-o", "{dir}", "3", "2", "3", "2", "5"], "dir-with-script", 2,
     DIR + r"it already holds run-0001\.smt2 of an earlier export; give an empty or new "
     r"directory", ""),
    ("export into a directory holding run-0007.mps", "lrabench-export",
     ["-o", "{dir}", "3", "2", "3", "2", "5"], "dir-with-mps", 2,
     DIR + r"it already holds run-0007\.mps of an earlier export; .*", ""),
    ("export where run-0001.smt2 is a symbolic link", "lrabench-export",
     ["-o", "{dir}", "1", "2", "3", "2", "5"], "dir-with-link", 2,
     DIR + r"it already holds run-0001\.smt2 .*", ""),
    ("export into a read-only directory", "lrabench-export",
     ["-o", "{dir}", "100000", "30", "60", "10", "100"], "dir-read-only", 1,
     r"lrabench-export: cannot write .*/run-000001\.smt2: (Read-only file system|Permission "
     r"denied)", ""),
    ("export to afile/", "lrabench-export", ["-o", "{file}/", "1", "2", "3", "2", "5"], "file",
     2, DIR + r"'[^']*a-file' is not a directory", ""),
    ("export to a dangling symbolic link", "lrabench-export",
     ["-o", "{dir}/gone", "1", "2", "3", "2", "5"], "dangling-link", 2,
     DIR + r"it is a symbolic link to '[^']*', which does not exist", ""),
    # An over-long number is named, not echoed whole.
    *[(f"{c}: a number of 131071 digits", c, ["1", "9" * 131071, "3", "2", "5"], "plain", 2,
       r"{cmd}: numVars is 9{{20}}\.\.\. \(131071 digits\), but it must lie between 0 and "
       r"4294967295", "") for c in COMMANDS],
]


def vm_size(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    return None


def read_only(path):
    """Makes path read-only for this process's commands: a read-only bind mount in a mount
    namespace of their own for root, permissions otherwise. Returns the command prefix."""
    if os.geteuid() != 0:
        os.chmod(path, 0o555)
        return []
    probe = subprocess.run(["unshare", "-m", "true"], capture_output=True)
    if probe.returncode != 0:
        return None
    return ["unshare", "-m", "sh", "-c",
            f'mount --bind -o ro "{path}" "{path}" && exec "$@"', "sh"]


def run_case(build, scratch, case):
    """Runs one row; returns (status, stdout, stderr, directory before, directory after) or
    a reason to skip."""
    name, command, args, fault, status, line, out = case
    work = tempfile.mkdtemp(dir=scratch)
    target = os.path.join(work, "out")
    a_file = os.path.join(work, "a-file")
    with open(a_file, "w") as f:
        f.write("not a directory\n")
    os.mkdir(target)
    if fault == "dir-with-script":
        with open(os.path.join(target, "run-0001.smt2"), "w") as f:
            f.write("(check-sat)\n")
    if fault == "dir-with-mps":
        with open(os.path.join(target, "run-0007.mps"), "w") as f:
            f.write("NAME\n")
    if fault == "dir-with-link":
        os.symlink(os.path.join(work, "victim"), os.path.join(target, "run-0001.smt2"))
    if fault == "dangling-link":
        os.symlink(os.path.join(work, "nowhere"), os.path.join(target, "gone"))
    argv = [os.path.join(build, command)] + [a.format(dir=target, file=a_file) for a in args]
    env = dict(os.environ, OMP_NUM_THREADS="2")
    before = sorted(os.listdir(work)), sorted(os.listdir(target))
    stdout = subprocess.PIPE
    preexec = None
    if fault == "dir-read-only":
        prefix = read_only(target)
        if prefix is None:
            return "no way to make a read-only directory here"
        argv = prefix + argv
    if fault == "ulimit-v":
        preexec = lambda: resource.setrlimit(resource.RLIMIT_AS, (3000000 * 1024,) * 2)
    if fault == "stdout-closed":
        argv = ["bash", "-c", 'exec "$@" >&-', "bash"] + argv
    full = open("/dev/full", "w") if fault == "stdout-full" else None
    p = subprocess.Popen(argv, stdout=full or stdout, stderr=subprocess.PIPE, env=env,
                         preexec_fn=preexec)
    try:
        return finish(p, fault, full, work, target, before)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


def finish(p, fault, full, work, target, before):
    if fault == "shut-memory":
        # Past the memory check and into the solve: no address space beyond what it holds.
        first = p.stdout.readline()
        while first and first not in (b"true\n", b"false\n"):
            first = p.stdout.readline()
        size = vm_size(p.pid)
        resource.prlimit(p.pid, resource.RLIMIT_AS, (size, size))
        rest, err = p.communicate(timeout=300)
        got_out = (first + rest).decode()
    elif fault == "head-1":
        p.stdout.readline()
        p.stdout.close()
        err = p.stderr.read()
        p.wait(timeout=300)
        got_out = None
    else:
        got_out, err = p.communicate(timeout=300)
        got_out = got_out.decode() if got_out is not None else None
    if full:
        full.close()
    after = sorted(os.listdir(work)), sorted(os.listdir(target))
    if fault == "dir-read-only" and os.geteuid() != 0:
        os.chmod(target, 0o755)
    return p.returncode, got_out, err.decode(), before, after


def main():
    build = sys.argv[1]
    failures = Failures("faults")
    with tempfile.TemporaryDirectory(prefix="lrabench-faults-") as scratch:
        for case in CASES:
            name, command, args, fault, status, line, out = case
            result = run_case(build, scratch, case)
            if isinstance(result, str):
                print(f"skipped: {name}: {result}")
                continue
            got_status, got_out, err, before, after = result
            failures.expect_equal(got_status, status, name, "status")
            if line is not None:
                lines = err.split("\n")
                wanted = line.format(cmd=re.escape(command))
                failures.expect(len(lines) == 2 and lines[1] == "" and
                                re.fullmatch(wanted, lines[0]) is not None, name,
                                f"standard error should be one line matching {wanted!r}, "
                                f"got {err[:400]!r}")
            if out == "":
                failures.expect_equal(got_out, "", name, "standard output")
            if out == "lines":
                whole = r"(.*\n)*" if command == "lrabench-inspect" else r"((true|false)\n)*"
                failures.expect(re.fullmatch(whole, got_out) is not None, name,
                                f"standard output should hold whole lines only, got "
                                f"...{got_out[-200:]!r}")
            failures.expect_equal(after, before, name, "files beside and in the target")
    failures.finish()


if __name__ == "__main__":
    main()
