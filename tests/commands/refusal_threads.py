#!/usr/bin/env python3
"""The memory refusal under a small address-space limit, whatever the size of the team: with
ulimit -v 500000 a problem far beyond it is refused (one line naming the limit, nothing on
standard output) and never starts to end out of memory, on 1, 4, 8 and 15 threads, by
lrabench, lrabench-run and lrabench-solve; a small problem still runs on every team.

    refusal_threads.py BUILD_DIR
"""
import os
import resource
import subprocess
import sys
import tempfile

from command_kit import Failures
from faults import sanitized

LIMIT_KIB = 500000
THREADS = (1, 4, 8, 15)


def script(path, n):
    """n variables, n distinct rows: tableaux of about 7 GiB as built."""
    with open(path, "w") as f:
        f.write("(set-logic QF_LRA)\n")
        f.writelines(f"(declare-fun x{i} () Real)\n" for i in range(n))
        f.writelines(f"(assert (<= (+ x{i} (* 2 x{(i + 1) % n})) {i}))\n" for i in range(n))
        f.write("(check-sat)\n")


def run_limited(argv, threads):
    limit = lambda: resource.setrlimit(resource.RLIMIT_AS, (LIMIT_KIB * 1024,) * 2)
    p = subprocess.run(argv, capture_output=True, preexec_fn=limit, timeout=120,
                       env=dict(os.environ, OMP_NUM_THREADS=str(threads)))
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def main():
    build = sys.argv[1]
    f = Failures("refusal under ulimit -v on every team")
    if sanitized(os.path.join(build, "lrabench")):
        print("skipped: a sanitized build needs more address space than the limit")
        sys.exit(0)
    with tempfile.TemporaryDirectory() as scratch:
        big = os.path.join(scratch, "big.smt2")
        script(big, 3000)
        # (command, arguments, status of the refusal)
        refused = [("lrabench", ["1", "100000", "100000", "1", "10"], 2),
                   ("lrabench-run", ["1", "100000", "100000", "1", "10"], 2),
                   ("lrabench-solve", [big], 1)]
        for threads in THREADS:
            for command, args, status in refused:
                ctx = f"(ulimit -v {LIMIT_KIB}; OMP_NUM_THREADS={threads} {command} {' '.join(args)})"
                got, out, err = run_limited([os.path.join(build, command)] + args, threads)
                f.expect_equal(got, status, ctx, "exit status")
                f.expect_equal(out, "", ctx, "standard output")
                f.expect(err.startswith(f"{command}: a problem of ") and err.count("\n") == 1
                         and "(limit: ulimit -v (RLIMIT_AS)" in err, ctx,
                         f"not the one refusal line: {err[:300]!r}")
            ctx = f"(ulimit -v {LIMIT_KIB}; OMP_NUM_THREADS={threads} lrabench 1 3 6 1 10)"
            got, out, _ = run_limited([os.path.join(build, "lrabench"), "1", "3", "6", "1", "10"],
                                      threads)
            f.expect((got, out.count("\n")) == (0, 1), ctx, f"status {got}, output {out!r}")
    f.finish()


if __name__ == "__main__":
    main()
