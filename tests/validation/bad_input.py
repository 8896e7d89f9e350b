#!/usr/bin/env python3
"""Bad input: a table of argument vectors for every command, each with its documented result.

    bad_input.py BUILD_DIR

Results, for lrabench, lrabench-exact, lrabench-inspect and lrabench-export alike unless a
row says otherwise:
  - a wrong argument count: lrabench exits 2 and prints nothing at all; the companion
    commands exit 2 with one usage line on standard error (lrabench-export needs -o DIR
    for more than one run);
  - --help or -h alone: lrabench treats it as a wrong count; the companions print their help
    on standard output and exit 0;
  - a value outside its limits, after strtol's reading (leading white space and a sign are
    accepted, reading stops at the first non-digit, a text without digits reads as 0): exit
    2, exactly one line on standard error naming the parameter, nothing on standard output;
  - a problem whose estimated peak exceeds the memory the run may take: exit 2 and one
    line that names the memory needed and the memory free, at most the physical memory;
  - runs 0: nothing printed, exit 0, whatever the sizes;
  - a valid vector: exit 0 and complete output, nothing half-printed.
No command may die by a signal.
"""

import os
import re
import subprocess
import sys
import tempfile

COMMANDS = ["lrabench", "lrabench-exact", "lrabench-inspect", "lrabench-export"]
U32 = 4294967295
I32 = 2147483647

# Rows shared by every command: (name, five arguments, expected result). Results: ("run",
# runs, numBlocks) a complete run; ("nothing",) exit 0 with both streams empty; ("refused",
# text) exit 2 with one line on standard error that contains text; ("memory",) the memory
# refusal.
VALUES = [
    ("runs without digits is 0", ["abc", "2", "3", "2", "5"], ("nothing",)),
    ("empty runs is 0", ["", "2", "3", "2", "5"], ("nothing",)),
    ("runs 0 with sizes too large to hold", ["0", "100000", "100000", "1", "10"], ("nothing",)),
    ("leading white space, plus sign, trailing text",
     [" 1", "+2", "3x", "\t2", "\n5"], ("run", 1, 2)),
    ("a space inside a number ends it", ["1 9", "2", "3", "2", "5"], ("run", 1, 2)),
    ("hexadecimal reads as its leading 0", ["1", "0x10", "3", "2", "5"], ("run", 1, 2)),
    ("-0 is 0", ["1", "-0", "3", "2", "5"], ("run", 1, 2)),
    ("numVars without digits is 0", ["1", "x", "3", "2", "5"], ("run", 1, 2)),
    ("numBlocks == numConstraints", ["1", "2", "3", "3", "5"], ("run", 1, 3)),
    ("five empty strings: runs 0, yet numBlocks 0", [""] * 5, ("refused", "numBlocks is 0")),
    ("no constraints, one block", ["1", "2", "0", "1", "5"], ("run", 1, 1)),
    ("nothing at all: 0 variables, 0 constraints", ["1", "0", "0", "1", "1"], ("run", 1, 1)),
    ("largest range", ["1", "3", "4", "2", str(I32)], ("run", 1, 2)),
    ("negative runs", ["-1", "2", "3", "2", "5"], ("refused", "runs is -1")),
    ("negative numVars", ["1", "-2", "3", "2", "5"], ("refused", "numVars is -2")),
    ("negative numConstraints", ["1", "2", "-3", "2", "5"], ("refused", "numConstraints is -3")),
    ("negative numBlocks", ["1", "2", "3", "-2", "5"], ("refused", "numBlocks is -2")),
    ("negative range", ["1", "2", "3", "2", "-5"], ("refused", "range is -5")),
    ("runs beyond 32 bits", ["1" + "0" * 10, "2", "3", "2", "5"], ("refused", "runs is")),
    ("runs 2^32", [str(U32 + 1), "2", "3", "2", "5"], ("refused", "runs is 4294967296")),
    ("numVars 2^32", ["1", str(U32 + 1), "3", "2", "5"], ("refused", "numVars is 4294967296")),
    ("numConstraints 2^32", ["1", "2", str(U32 + 1), "2", "5"],
     ("refused", "numConstraints is 4294967296")),
    ("numBlocks 2^32", ["1", "2", "3", str(U32 + 1), "5"], ("refused", "numBlocks is")),
    ("range 2^31", ["1", "2", "3", "2", str(I32 + 1)], ("refused", "range is 2147483648")),
    ("range 2^32 + 1 must not wrap to 1", ["1", "2", "3", "2", str(U32 + 2)],
     ("refused", "range is 4294967297")),
    ("beyond 64 bits", ["1", "9" * 25, "3", "2", "5"], ("refused", "numVars is")),
    ("below -2^63", ["1", "2", "3", "2", "-" + "9" * 25], ("refused", "range is")),
    ("numBlocks 0", ["1", "2", "3", "0", "5"], ("refused", "numBlocks is 0")),
    ("empty numBlocks is 0", ["1", "2", "3", "", "5"], ("refused", "numBlocks is 0")),
    ("numBlocks above numConstraints", ["1", "2", "3", "4", "5"], ("refused", "numBlocks is 4")),
    ("numBlocks 2 without constraints", ["1", "2", "0", "2", "5"], ("refused", "numBlocks is 2")),
    ("numBlocks 0 without constraints", ["1", "2", "0", "0", "5"], ("refused", "numBlocks is 0")),
    ("range 0", ["1", "2", "3", "2", "0"], ("refused", "range is 0")),
    ("empty range is 0", ["1", "2", "3", "2", ""], ("refused", "range is 0")),
    ("numVars + numConstraints beyond 32 bits", ["1", str(U32), "1", "1", "5"],
     ("refused", "numVars + numConstraints")),
    ("huge: 10^5 variables, 10^5 constraints", ["1", "100000", "100000", "1", "10"], ("memory",)),
    ("huge: every index used by variables", ["1", str(U32), "0", "1", "2"], ("memory",)),
    ("huge: every index used by constraints", ["1", "0", str(U32), str(U32), "2"], ("memory",)),
    ("huge, many runs", [str(U32), "1000000", "1000000", "1000000", "2"], ("memory",)),
]

WRONG_COUNTS = [
    ("no arguments", []),
    ("four arguments", ["1", "2", "3", "2"]),
    ("six arguments", ["1", "2", "3", "2", "5", "6"]),
    ("--help with more", ["--help", "1"]),
    ("five empty strings and one more", [""] * 6),
]

HELP = [("--help", ["--help"]), ("-h", ["-h"])]

MEMORY_LINE = re.compile(r"([0-9.]+(?:e[-+]?[0-9]+)?) GiB.*?([0-9.]+(?:e[-+]?[0-9]+)?) GiB")
RESULT_LINE = re.compile(r"^(true|false)$", re.M)


def physical_gib():
    with open("/proc/meminfo") as meminfo:
        for line in meminfo:
            if line.startswith("MemTotal:"):
                return int(line.split()[1]) / (1024 * 1024)
    return None


class Result:
    def __init__(self, command, args, status, out, err):
        self.command, self.args, self.status, self.out, self.err = command, args, status, out, err


def run(path, args, cwd=None, stdout=subprocess.PIPE):
    done = subprocess.run([path] + args, stdout=stdout, stderr=subprocess.PIPE, cwd=cwd,
                          env=dict(os.environ, OMP_NUM_THREADS="2"), timeout=120)
    out = done.stdout.decode(errors="replace") if done.stdout is not None else ""
    return Result(os.path.basename(path), args, done.returncode, out,
                  done.stderr.decode(errors="replace"))


def err_lines(r):
    return r.err.splitlines() if r.err.endswith("\n") or not r.err else r.err.splitlines() + [""]


def check_run(r, runs, blocks):
    """What a complete run of each command writes; None when it is right."""
    if r.status != 0:
        return f"exit status {r.status}: {r.err.strip()}"
    if r.out and not r.out.endswith("\n"):
        return "standard output ends inside a line"
    if r.command == "lrabench-export":
        if r.err:
            return f"standard error: {r.err.strip()}"
        if not r.out.startswith("(set-logic QF_LRA)\n") or not r.out.endswith("(exit)\n"):
            return "standard output is not one whole script"
        if r.out.count("(check-sat)") != runs * blocks:
            return f"{r.out.count('(check-sat)')} (check-sat), not {runs * blocks}"
        return None
    results = RESULT_LINE.findall(r.out)
    if len(results) != runs * blocks:
        return f"{len(results)} result lines, not {runs * blocks}"
    if r.command != "lrabench-inspect" and len(r.out.splitlines()) != runs * blocks:
        return "standard output holds more than the result lines"
    stats = r.err.splitlines()
    prefixes = ["FLOAT SIMPLEX: ", "EXACT SIMPLEX: ", "Times: checkTimeF="] * runs
    if len(stats) != len(prefixes) or any(not s.startswith(p) for s, p in zip(stats, prefixes)):
        return f"standard error is not {runs} times the three statistics lines: {r.err!r}"
    return None


def check(r, expected, have_gib):
    """A description of how r differs from the expected result; None when it matches."""
    if r.status < 0:
        return f"killed by signal {-r.status}"
    kind = expected[0]
    if kind == "run":
        return check_run(r, expected[1], expected[2])
    if kind == "nothing":
        if r.status != 0 or r.out or r.err:
            return f"status {r.status}, out {r.out!r}, err {r.err!r}; wanted status 0, silence"
        return None
    if kind == "silent":
        if r.status != 2 or r.out or r.err:
            return f"status {r.status}, out {r.out!r}, err {r.err!r}; wanted status 2, silence"
        return None
    if kind == "help":
        if r.status != 0 or r.err or not r.out.startswith("usage: " + r.command + " "):
            return f"status {r.status}, err {r.err!r}; wanted status 0 and help on stdout"
        return None
    # One line on standard error, nothing on standard output, status 2.
    lines = err_lines(r)
    if r.status != 2 or r.out or len(lines) != 1:
        return (f"status {r.status}, out {r.out[:200]!r}, err {r.err[:300]!r}; "
                f"wanted status 2 and one line on standard error only")
    line = lines[0]
    if kind == "usage":
        return None if line.startswith("usage: " + r.command + " ") else f"not a usage line: {line}"
    if not line.startswith(r.command + ": "):
        return f"line does not name {r.command}: {line}"
    if kind == "refused":
        return None if expected[1] in line else f"line does not say {expected[1]!r}: {line}"
    if kind == "memory":
        found = MEMORY_LINE.search(line)
        if not found:
            return f"line does not name the memory needed and present: {line}"
        need, have = float(found.group(1)), float(found.group(2))
        if need <= have:
            return f"needs {need} GiB, but not more than the {have} GiB free: {line}"
        if have_gib and have > 1.005 * have_gib:
            return f"says {have} GiB free, beyond the {have_gib:.3g} GiB of /proc/meminfo: {line}"
        return None
    return f"unknown expectation {expected}"


def export_rows(scratch):
    """lrabench-export's own arguments: -o DIR and where the scripts may go."""
    a_file = os.path.join(scratch, "a-file")
    with open(a_file, "w") as f:
        f.write("not a directory\n")
    valid = ["3", "2", "3", "2", "5"]
    return [
        ("-o alone", ["-o"], ("usage",)),
        ("-o DIR alone", ["-o", os.path.join(scratch, "unused")], ("usage",)),
        ("-o after the five arguments", valid + ["-o", os.path.join(scratch, "late")],
         ("usage",)),
        ("two runs without -o", ["2", "2", "3", "2", "5"], ("refused", "-o DIR")),
        ("-o into a regular file", ["-o", a_file] + valid, ("refused", "a-file")),
        ("-o below a regular file", ["-o", os.path.join(a_file, "sub")] + valid,
         ("refused", "a-file")),
        ("-o with an empty name", ["-o", ""] + valid, ("refused", "directory")),
        ("-o with a bad value", ["-o", os.path.join(scratch, "never")] + valid[:4] + ["0"],
         ("refused", "range is 0")),
    ]


def check_export_dir(path, runs, blocks):
    names = sorted(os.listdir(path))
    wanted = [f"run-{r:04d}.smt2" for r in range(1, runs + 1)]
    if names != wanted:
        return f"{path} holds {names}, not {wanted}"
    for name in names:
        with open(os.path.join(path, name)) as f:
            text = f.read()
        if text.count("(check-sat)") != blocks or not text.endswith("(exit)\n"):
            return f"{name} is not a whole script of {blocks} blocks"
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    have_gib = physical_gib()
    failures = []
    vectors = 0

    def expect(command, name, args, expected, **options):
        nonlocal vectors
        vectors += 1
        r = run(os.path.join(build, command), args, **options)
        problem = check(r, expected, have_gib)
        if problem:
            failures.append(f"{command} {args!r} ({name}): {problem}")

    with tempfile.TemporaryDirectory(prefix="lrabench-bad-input-") as scratch:
        for command in COMMANDS:
            for name, args, expected in VALUES:
                expect(command, name, args, expected)
            for name, args in WRONG_COUNTS + (HELP if command == "lrabench" else []):
                expect(command, name, args, ("silent",) if command == "lrabench" else ("usage",))
            if command != "lrabench":
                for name, args in HELP:
                    expect(command, name, args, ("help",))

        for name, args, expected in export_rows(scratch):
            expect("lrabench-export", name, args, expected)
        if os.path.exists(os.path.join(scratch, "never")):
            failures.append("lrabench-export made the directory of a refused command")

        # A directory is made when missing and filled with one script per run.
        out_dir = os.path.join(scratch, "made", "here")
        expect("lrabench-export", "-o DIR, three runs", ["-o", out_dir, "3", "2", "3", "2", "5"],
               ("nothing",))
        problem = check_export_dir(out_dir, 3, 2) if os.path.isdir(out_dir) else "no directory"
        if problem:
            failures.append(f"lrabench-export -o DIR 3 2 3 2 5: {problem}")

        # A script that cannot be written is an error, not a silent success.
        with open("/dev/full", "w") as full:
            r = run(os.path.join(build, "lrabench-export"), ["1", "2", "3", "2", "5"],
                    stdout=full)
        vectors += 1
        if r.status != 1 or len(err_lines(r)) != 1:
            failures.append(f"lrabench-export 1 2 3 2 5 > /dev/full: status {r.status}, "
                            f"err {r.err!r}; wanted status 1 and one line")

    for failure in failures:
        print("FAILURE " + failure)
    print(f"bad input: {vectors} argument vectors over {len(COMMANDS)} commands: "
          f"{str(len(failures)) + ' FAILED' if failures else 'all as documented'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
