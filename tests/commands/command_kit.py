"""Shared pieces of the command tests: running a command of the build and collecting failures.

Every failure names the command line (and the environment that differs) that produced it, so
that it can be re-run by hand.
"""
import os
import subprocess
import sys


class Failures:
    """Collects failure messages; finish() prints them all and sets the exit status."""

    def __init__(self, test):
        self.test = test
        self.messages = []
        self.checks = 0

    def expect(self, condition, context, message):
        self.checks += 1
        if not condition:
            self.messages.append(f"{context}: {message}")
        return condition

    def expect_equal(self, got, expected, context, what):
        return self.expect(got == expected, context,
                           f"{what}: expected {expected!r}, got {got!r}")

    def finish(self):
        if self.messages:
            print(f"{self.test}: {len(self.messages)} of {self.checks} checks FAILED",
                  file=sys.stderr)
            for m in self.messages:
                print("  FAIL " + m, file=sys.stderr)
            sys.exit(1)
        print(f"{self.test}: all {self.checks} checks passed")
        sys.exit(0)


class Result:
    def __init__(self, status, out, err):
        self.status = status
        self.out = out
        self.err = err


def run(bin_dir, program, args, threads=None, merge=False, timeout=120, stdout=None):
    """Runs bin_dir/program with args; merge sends standard error into standard output, and
    stdout, when given, is where standard output goes instead of a pipe."""
    env = dict(os.environ)
    if threads is not None:
        env["OMP_NUM_THREADS"] = str(threads)
    p = subprocess.run([os.path.join(bin_dir, program)] + [str(a) for a in args],
                       stdout=subprocess.PIPE if stdout is None else stdout,
                       stderr=subprocess.STDOUT if merge else subprocess.PIPE,
                       env=env, timeout=timeout)
    out = p.stdout.decode(errors="replace") if p.stdout is not None else ""
    return Result(p.returncode, out, "" if merge else p.stderr.decode(errors="replace"))


def describe(program, args, threads=None):
    prefix = f"OMP_NUM_THREADS={threads} " if threads is not None else ""
    return prefix + " ".join([program] + [str(a) for a in args])


def var_name(i):
    """Name of problem variable i: a letter, then i // 26 once i > 25."""
    letter = "abcdefghijklmnopqrstuvwxyz"[i % 26]
    return letter if i <= 25 else letter + str(i // 26)


def variable_names(num_vars, num_constraints):
    return [var_name(i) for i in range(num_vars)] + \
        [f"delta{k}" for k in range(1, num_constraints + 1)]


class ParseError(Exception):
    pass


def _take(lines, pos, what):
    if pos >= len(lines):
        raise ParseError(f"output ends where {what} should follow (line {pos + 1})")
    return lines[pos]


def parse_problem(lines, pos, num_blocks):
    """Reads one problem text form from lines[pos]; returns (blocks, next position), where
    blocks is a list of lists of constraint texts."""
    header = _take(lines, pos, "the problem header")
    if header != f"{num_blocks} constraint blocks":
        raise ParseError(f"line {pos + 1}: expected '{num_blocks} constraint blocks', "
                         f"got {header!r}")
    pos += 1
    blocks = []
    for b in range(num_blocks):
        line = _take(lines, pos, f"block {b + 1}")
        if line == "{  }":
            blocks.append([])
            pos += 1
            continue
        if not line.startswith("{   "):
            raise ParseError(f"line {pos + 1}: block {b + 1} should open with '{{   ', "
                             f"got {line!r}")
        constraints = []
        body = line[4:]
        while True:
            pos += 1
            if body.endswith(" }"):
                constraints.append(body[:-2])
                break
            if not body.endswith(","):
                raise ParseError(f"line {pos}: constraint not followed by ',': {body!r}")
            constraints.append(body[:-1])
            line = _take(lines, pos, f"the rest of block {b + 1}")
            if not line.startswith("  ") or line.startswith("   "):
                raise ParseError(f"line {pos + 1}: constraint should start after two blanks: "
                                 f"{line!r}")
            body = line[2:]
        blocks.append(constraints)
    return blocks, pos


def parse_engine_dump(lines, pos, heading, names):
    """Reads one engine dump (its heading glued to the first line); returns
    (dict with rows, bounds, broken, relaxed, satisfied, next position)."""
    n = len(names)
    first = _take(lines, pos, heading)
    if not first.startswith(heading):
        raise ParseError(f"line {pos + 1}: expected the heading {heading!r}, got {first!r}")
    body = [first[len(heading):]] + lines[pos + 1:pos + 2 * n + 3]
    if len(body) != 2 * n + 3:
        raise ParseError(f"line {pos + 1}: the {heading} dump is cut short")
    rows = body[:n]
    for i, name in enumerate(names):
        if rows[i] != f"{name} is nonbasic" and not rows[i].startswith(f"{name} = (+ "):
            raise ParseError(f"line {pos + 1 + i}: row line of {name} reads {rows[i]!r}")
    bounds = body[n:2 * n]
    for j, name in enumerate(names):
        if f" <= ({name} = " not in bounds[j] or ") <= " not in bounds[j]:
            raise ParseError(f"line {pos + 1 + n + j}: bound line of {name} reads "
                             f"{bounds[j]!r}")
    tail = body[2 * n:]
    if not tail[0].startswith("broken variables:"):
        raise ParseError(f"line {pos + 1 + 2 * n}: expected 'broken variables:', got "
                         f"{tail[0]!r}")
    broken = tail[0][len("broken variables:"):]
    if broken and not broken.startswith(" "):
        raise ParseError(f"line {pos + 1 + 2 * n}: broken members must follow a blank")
    flags = []
    for k, label in ((1, "is being relaxed: "), (2, "is satisfied: ")):
        value = tail[k][len(label):] if tail[k].startswith(label) else None
        if value not in ("true", "false"):
            raise ParseError(f"line {pos + 1 + 2 * n + k}: expected {label!r} and a bool, "
                             f"got {tail[k]!r}")
        flags.append(value == "true")
    dump = {"rows": rows, "bounds": bounds, "broken": broken.split(),
            "relaxed": flags[0], "satisfied": flags[1]}
    return dump, pos + 2 * n + 3


def parse_inspect(text, runs, num_vars, num_constraints, num_blocks):
    """Splits lrabench-inspect's standard output into runs: for each, the problem's blocks,
    the result lines and, per block, the float and the exact dump."""
    lines = text.split("\n")
    if lines[-1] != "":
        raise ParseError("the output does not end with a line end")
    lines.pop()
    names = variable_names(num_vars, num_constraints)
    pos = 0
    parsed = []
    for _ in range(runs):
        blocks, pos = parse_problem(lines, pos, num_blocks)
        results, dumps = [], []
        for b in range(num_blocks):
            line = _take(lines, pos, f"the result line of block {b + 1}")
            if line not in ("true", "false"):
                raise ParseError(f"line {pos + 1}: expected a result line, got {line!r}")
            results.append(line)
            fdump, pos = parse_engine_dump(lines, pos + 1, "FLOAT SIMPLEX:", names)
            edump, pos = parse_engine_dump(lines, pos, "EXACT SIMPLEX:", names)
            dumps.append((fdump, edump))
        parsed.append({"blocks": blocks, "results": results, "dumps": dumps})
    if pos != len(lines):
        raise ParseError(f"line {pos + 1}: unexpected text after the last run: {lines[pos]!r}")
    return parsed
