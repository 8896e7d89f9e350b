#!/usr/bin/env python3
"""Progress on a terminal: with standard error on a pseudo-terminal, the companions draw a line
of progress (command, check, phase, pivots, elapsed) in place and wipe it before the answer;
the text that remains is exactly what a pipe receives, standard output is unchanged, and
lrabench itself draws nothing. Runs on one thread.

    progress_terminal.py BUILD_DIR
"""
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import tempfile
import termios
import tty

from command_kit import Failures

# Long enough for pivots in every check loop, short enough for a test.
BENCH_ARGS = ["1", "30", "60", "3", "100"]
TIMES = re.compile(r"checkTime[FQ]=[0-9.e+-]+|transferTimeFtoQ=[0-9.e+-]+")


def on_terminal(argv, columns):
    """Runs argv with standard error on a raw pseudo-terminal of the columns given; returns
    (status, standard output, everything the terminal received)."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    env = dict(os.environ, OMP_NUM_THREADS="1")
    p = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=slave, env=env)
    os.close(slave)
    streams = {master: b"", p.stdout.fileno(): b""}
    open_fds = set(streams)
    while open_fds:
        ready, _, _ = select.select(list(open_fds), [], [], 120)
        if not ready:
            break
        for fd in ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:  # the terminal is gone once the process has ended
                chunk = b""
            if chunk:
                streams[fd] += chunk
            else:
                open_fds.discard(fd)
    status = p.wait(timeout=120)
    os.close(master)
    out, received = streams[p.stdout.fileno()], streams[master]
    return status, out.decode(), received.decode()


def on_pipes(argv):
    p = subprocess.run(argv, capture_output=True, timeout=120,
                       env=dict(os.environ, OMP_NUM_THREADS="1"))
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def split(received):
    """The drawn lines, the text left once every drawing and wipe is taken out, and whether
    the last drawing was wiped. The commands' own text holds no carriage return: one starts
    every drawing and a wipe (blanks between two), and the text after a wipe is the
    command's own."""
    parts = received.split("\r")
    drawn, left, wiped, own = [], parts[0], True, False
    for part in parts[1:]:
        if own:
            left += part
        elif part.strip() == "":
            wiped = True
        else:
            drawn.append(part)
            wiped = False
        own = not own and part.strip() == ""
    return drawn, left, wiped


def main():
    build = sys.argv[1]
    f = Failures("progress on a terminal")
    with tempfile.TemporaryDirectory() as scratch:
        script = os.path.join(scratch, "s.smt2")
        with open(script, "w") as s:
            s.write("(set-logic QF_LRA)\n")
            s.writelines(f"(declare-fun x{i} () Real)\n" for i in range(40))
            s.writelines(f"(assert (<= (+ x{i} (* 3 x{(i + 7) % 40})) (- {i % 5})))\n"
                         f"(assert (>= (+ x{i} x{(i + 1) % 40}) {i % 3}))\n" for i in range(40))
            s.write("(check-sat)\n")
        commands = [(c, BENCH_ARGS) for c in
                    ("lrabench-run", "lrabench-certify", "lrabench-exact", "lrabench-inspect")]
        commands += [("lrabench-run", ["--rule", "steepest"] + BENCH_ARGS),
                     ("lrabench-solve", ["--stats", script]), ("lrabench", BENCH_ARGS)]
        # (command, arguments, columns): a narrow terminal cuts the line short of its edge.
        cases = [(c, a, 200) for c, a in commands] + [("lrabench-run", BENCH_ARGS, 30)]
        for command, args, columns in cases:
            argv = [os.path.join(build, command)] + args
            ctx = f"{' '.join([command] + args)} on {columns} columns"
            status, out, received = on_terminal(argv, columns)
            piped = on_pipes(argv)
            drawn, left, wiped = split(received)
            f.expect_equal(status, piped[0], ctx, "exit status")
            f.expect_equal(out, piped[1], ctx, "standard output")
            f.expect_equal(TIMES.sub("", left), TIMES.sub("", piped[2]), ctx,
                           "standard error without the progress")
            if command == "lrabench":
                f.expect_equal(drawn, [], ctx, "progress lines")
                continue
            f.expect(drawn != [], ctx, "no line of progress")
            pattern = re.compile(re.escape(command) + r": \d+\.\d s, (run \d+, )?check \d+, "
                                 r"(float check|basis transfer|exact check), "
                                 r"pivots \d+ float \d+ exact *\Z")
            for line in drawn:
                if columns < 80:
                    f.expect(len(line) <= columns - 1, ctx, f"{line!r} reaches the edge")
                else:
                    f.expect(pattern.match(line) is not None, ctx, f"progress line {line!r}")
            # A line of the command's own printed over a drawing would be read as part of it.
            f.expect(wiped, ctx, "the last drawing is not wiped")
    f.finish()


if __name__ == "__main__":
    main()
