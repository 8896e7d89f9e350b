#!/usr/bin/env python3
"""lrabench-solve on a pipe: a program writes one command at a time and waits for each answer
before it writes the next, with declarations and new terms after every check-sat.

    solve_pipe.py BUILD_DIR
"""
import os
import select
import subprocess
import sys

from command_kit import Failures

# (commands written at once, the lines they must answer)
DIALOGUE = [
    ("(set-option :print-success true)\n", ["success"]),
    ("(declare-fun x () Real)\n", ["success"]),
    ("(assert (> x 0))\n(check-sat)\n", ["success", "sat"]),
    ("(declare-fun y () Real)\n(assert (< (+ x y) 0))\n(check-sat)\n", ["success", "success", "sat"]),
    ("(assert (>= (* 2 y) (* (- 2) x)))\n(check-sat)\n", ["success", "unsat"]),
    ("(get-info :reason-unknown)\n", ["(:reason-unknown incomplete)"]),
    ("(exit)\n", ["success"]),
]


def read_line(process, timeout=60):
    """One line of the process's output, or None when none comes within timeout seconds."""
    ready, _, _ = select.select([process.stdout], [], [], timeout)
    return process.stdout.readline().decode().rstrip("\n") if ready else None


def main():
    f = Failures("solve pipe")
    p = subprocess.Popen([os.path.join(sys.argv[1], "lrabench-solve"), "-"],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0,
                         env=dict(os.environ, OMP_NUM_THREADS="1"))
    for commands, expected in DIALOGUE:
        p.stdin.write(commands.encode())
        p.stdin.flush()
        got = [read_line(p) for _ in expected]
        f.expect_equal(got, expected, f"after {commands.strip()!r}", "answers")
    p.stdin.close()
    f.expect_equal(p.wait(timeout=60), 0, "at the end", "exit status")
    f.finish()


if __name__ == "__main__":
    main()
