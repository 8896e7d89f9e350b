#!/usr/bin/env python3
"""One case of the table of runs (tests/runs.cmake): runs the commands of the build as a user
does and checks what they print.

    run_case.py BUILD_DIR KIND [--commands C,C] [--threads N] [--status S] [--stdout RE]
                [--stderr RE] [--expect X ...] [--absent PATH] [--fault F] -- ARGUMENT ...

--commands names the commands to run, in turn (tests/runs.cmake passes its groups from the
build's list of commands).

Arguments are taken as written, except: @EMPTY@ is the empty string, @SCRATCH@ a scratch
directory made for the case (holding a regular file a-file), and a backslash escape (\\t, \\n)
stands for its character. In --stdout and --stderr, {command} is the command's name; both
must match the whole stream. Every failure names the command line that produced it.

Kinds: match (status and patterns), lines (the result lines are --expect), layout, range_one,
inspect, inspect_threads, help (--expect WORD ...), version (--expect VERSION), wrong_count,
complete (--expect RUNS BLOCKS), memory,
export_dir (--expect RUNS BLOCKS), export_full, fault (--fault F, see faults.py: status, the
one line of standard error, standard output, and nothing written or half-written), readme
(the examples of every Markdown page; ARGS: the repository's root).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

from command_kit import Failures, ParseError, describe, parse_inspect, parse_problem, run
from examples import broken_links, markdown_examples, run_examples
from faults import run_under_fault, sanitized

FLOAT_LINE = re.compile(r"FLOAT SIMPLEX: pivot: (\d+), pivot\+update: (\d+)")
EXACT_LINE = re.compile(r"EXACT SIMPLEX: pivot: (\d+), pivot\+update: (\d+)")
NUMBER = r"([0-9][0-9.]*(?:e[-+][0-9]+)?)"
TIMES_LINE = re.compile(rf"Times: checkTimeF={NUMBER}, transferTimeFtoQ={NUMBER}, "
                        rf"checkTimeQ={NUMBER}")
ZERO_STATS = ["FLOAT SIMPLEX: pivot: 0, pivot+update: 0",
              "EXACT SIMPLEX: pivot: 0, pivot+update: 0",
              "Times: checkTimeF=0, transferTimeFtoQ=0, checkTimeQ=0"]
MEMORY_LINE = re.compile(r"([0-9.]+(?:e[-+]?[0-9]+)?) GiB.*?([0-9.]+(?:e[-+]?[0-9]+)?) GiB")
RESULT_LINE = re.compile(r"^(true|false)$", re.M)


def decode(text, scratch):
    if text == "@EMPTY@":
        return ""
    text = text.replace("@SCRATCH@", scratch)
    return text.encode().decode("unicode_escape") if "\\" in text else text


def numbers(args):
    return [int(a) for a in args]


def lines_of(text):
    return text.split("\n")[:-1]


# --- kinds over lrabench's output -------------------------------------------------------------

def check_match(f, o, command, args):
    got = run(o.build, command, args, threads=o.threads)
    ctx = describe(command, args, o.threads)
    if o.status is not None:
        f.expect_equal(got.status, o.status, ctx, "exit status")
    for stream, pattern in (("standard output", o.stdout), ("standard error", o.stderr)):
        if pattern is None:
            continue
        text = got.out if stream == "standard output" else got.err
        pattern = pattern.replace("{command}", re.escape(command))
        f.expect(re.fullmatch(pattern, text, re.S) is not None, ctx,
                 f"{stream} {text[:300]!r} does not match {pattern!r}")


def check_lines(f, o, command, args):
    got = run(o.build, command, args, threads=o.threads)
    ctx = describe(command, args, o.threads)
    f.expect_equal(got.status, 0, ctx, "exit status")
    f.expect_equal(lines_of(got.out), o.expect, ctx, "result lines")


def check_layout(f, o, command, args):
    """Both streams on one pipe: per run numBlocks result lines, then the three statistics
    lines; apart, standard output holds only the result lines (no 'true' after 'false' within
    a run) and standard error only the statistics."""
    runs, _, _, blocks, _ = numbers(args)
    merged = run(o.build, command, args, threads=o.threads, merge=True)
    separate = run(o.build, command, args, threads=o.threads)
    ctx = describe(command, args, o.threads)
    f.expect_equal(merged.status, 0, ctx, "exit status")
    lines = merged.out.split("\n")
    f.expect_equal(lines[-1], "", ctx, "text after the last line end")
    lines = lines[:-1]
    if not f.expect_equal(len(lines), runs * (blocks + 3), ctx, "number of lines"):
        return
    for r in range(runs):
        at = r * (blocks + 3)
        results = lines[at:at + blocks]
        stats = lines[at + blocks:at + blocks + 3]
        where = f"{ctx}, run {r + 1}"
        f.expect(all(x in ("true", "false") for x in results), where,
                 f"{blocks} result lines expected before the statistics, got {results}")
        if "false" in results:
            first = results.index("false")
            f.expect(all(x == "false" for x in results[first:]), where,
                     f"'true' after 'false': {results}")
        f.expect(FLOAT_LINE.fullmatch(stats[0]) is not None, where, f"float line {stats[0]!r}")
        f.expect(EXACT_LINE.fullmatch(stats[1]) is not None, where, f"exact line {stats[1]!r}")
        f.expect(TIMES_LINE.fullmatch(stats[2]) is not None, where, f"times line {stats[2]!r}")

    f.expect_equal(separate.status, 0, ctx, "exit status")
    out = [x for x in lines if x in ("true", "false")]
    err = [x for x in lines if x not in ("true", "false")]
    f.expect_equal(separate.out, "".join(x + "\n" for x in out), ctx, "standard output alone")
    f.expect_equal(lines_of(separate.err)[0::3], err[0::3], ctx,
                   "float counter lines on standard error alone")
    f.expect_equal(lines_of(separate.err)[1::3], err[1::3], ctx,
                   "exact counter lines on standard error alone")


def check_range_one(f, o, command, args):
    """Range 1: every row is zero and every bound 0, so a run answers 'false' from the block
    of its first strict constraint on; the strictness is read from lrabench-inspect's problem
    text."""
    runs, num_vars, m, blocks, _ = numbers(args)
    ctx = describe(command, args, o.threads)
    text = run(o.build, "lrabench-inspect", args, threads=o.threads).out.split("\n")
    expected = []
    pos = 0
    try:
        for r in range(runs):
            problem, pos = parse_problem(text, pos, blocks)
            # skip the result and dump lines of this run: 2 engines x (2n + 3) per block
            pos += blocks * (1 + 2 * (2 * (num_vars + m) + 3))
            strict = False
            for block in problem:
                for c in block:
                    f.expect(re.fullmatch(r"\(<=? \(\+ \)0\)", c) is not None, ctx,
                             f"run {r + 1}: range 1 constraint {c!r}")
                    strict = strict or c.startswith("(< ")
                expected.append("false" if strict else "true")
    except ParseError as e:
        f.expect(False, describe("lrabench-inspect", args), str(e))
        return
    got = run(o.build, command, args, threads=o.threads)
    f.expect_equal(lines_of(got.out), expected, ctx, "result lines")
    stats = lines_of(got.err)
    f.expect_equal(stats[0::3], [ZERO_STATS[0]] * runs, ctx, "float counters")
    f.expect_equal(stats[1::3], [ZERO_STATS[1]] * runs, ctx, "exact counters")


def check_inspect(f, o, command, args):
    """lrabench-inspect's output parses as, per run, the problem text form and per block the
    result line and both engine dumps; its result and counter lines are lrabench's; after
    every check the exact dump agrees with the answer, and both engines keep one basic
    variable per constraint, only the exact one with multiplier brackets."""
    runs, num_vars, m, blocks, _ = numbers(args)
    ctx = describe(command, args, o.threads)
    got = run(o.build, command, args, threads=o.threads)
    bench = run(o.build, "lrabench", args, threads=o.threads)
    f.expect_equal(got.status, 0, ctx, "exit status")
    try:
        parsed = parse_inspect(got.out, runs, num_vars, m, blocks)
    except ParseError as e:
        f.expect(False, ctx, str(e))
        return
    results = [x for one in parsed for x in one["results"]]
    f.expect_equal(results, lines_of(bench.out), ctx,
                   "result lines against " + describe("lrabench", args))
    mine, theirs = lines_of(got.err), lines_of(bench.err)
    f.expect_equal(len(mine), 3 * runs, ctx, "statistics lines")
    for k in (0, 1):
        f.expect_equal(mine[k::3], theirs[k::3], ctx,
                       "counter lines against " + describe("lrabench", args))
    f.expect(all(x.startswith("Times: checkTimeF=") for x in mine[2::3]), ctx,
             f"times lines: {mine[2::3]}")
    for r, one in enumerate(parsed):
        f.expect_equal(sum(len(b) for b in one["blocks"]), m, f"{ctx}, run {r + 1}",
                       "constraints in the problem text")
        for b, (fdump, edump) in enumerate(one["dumps"]):
            where = f"{ctx}, run {r + 1}, block {b + 1}"
            result = one["results"][b] == "true"
            f.expect_equal(edump["satisfied"], result, where, "exact 'is satisfied' vs result")
            f.expect_equal(edump["relaxed"], False, where, "exact 'is being relaxed'")
            if result:
                f.expect_equal(edump["broken"], [], where, "exact broken set after 'true'")
            for label, dump, bracket in (("float", fdump, False), ("exact", edump, True)):
                basic = [row for row in dump["rows"] if " = (+ " in row]
                f.expect_equal(len(basic), m, where, f"{label} basic variables")
                f.expect(all(row.endswith("]") == bracket for row in basic), where,
                         f"{label} rows with{'out' if bracket else ''} a bracket: {basic}")


def check_inspect_threads(f, o, command, args):
    """The whole output is the same with one thread and with several."""
    one = run(o.build, command, args, threads=1)
    for threads in (2, 5):
        many = run(o.build, command, args, threads=threads)
        f.expect(many.out == one.out, describe(command, args, threads),
                 "standard output differs from the run with OMP_NUM_THREADS=1")


# --- kinds over the command line of every command ---------------------------------------------

def check_help(f, o, command, args):
    """lrabench takes --help for a wrong count (status 2, silence); a companion prints its help
    on standard output, naming every word of --expect and both of its own options, and runs
    nothing: status 0, standard error empty."""
    got = run(o.build, command, args, threads=o.threads)
    ctx = describe(command, args, o.threads)
    if command == "lrabench":
        f.expect((got.status, got.out, got.err) == (2, "", ""), ctx,
                 f"status {got.status}, out {got.out!r}, err {got.err!r}; wanted 2 and silence")
        return
    f.expect_equal(got.status, 0, ctx, "exit status")
    f.expect(got.out.startswith(f"usage: {command} "), ctx, f"usage line first: {got.out[:60]!r}")
    for word in o.expect + ["--help", "--version"]:
        f.expect(word in got.out, ctx, f"help does not mention {word}")
    f.expect_equal(got.err, "", ctx, "standard error")


def check_version(f, o, command, args):
    """--version: the command's name and the version of the build (--expect VERSION) on one
    line, status 0; lrabench-solve gives the same version to (get-info :version)."""
    version = o.expect[0]
    got = run(o.build, command, args, threads=o.threads)
    ctx = describe(command, args, o.threads)
    f.expect((got.status, got.out, got.err) == (0, f"{command} {version}\n", ""), ctx,
             f"status {got.status}, out {got.out!r}, err {got.err!r}")
    if command == "lrabench-solve":
        script = subprocess.run([os.path.join(o.build, command), "-"], capture_output=True,
                                text=True, input="(get-info :version)\n", timeout=60)
        f.expect_equal(script.stdout, f'(:version "{version}")\n', ctx,
                       "the answer to (get-info :version)")


def check_wrong_count(f, o, command, args):
    """lrabench exits 2 and prints nothing; a companion exits 2 with one line naming the
    count of its arguments and the five it needs."""
    got = run(o.build, command, args, threads=o.threads)
    ctx = describe(command, args, o.threads)
    f.expect_equal(got.status, 2, ctx, "exit status")
    f.expect_equal(got.out, "", ctx, "standard output")
    if command == "lrabench":
        f.expect_equal(got.err, "", ctx, "standard error")
        return
    given = {0: "no arguments", 1: "1 argument"}.get(len(args), f"{len(args)} arguments")
    f.expect_equal(got.err, f"{command}: {given}, but 5 are needed: runs numVars "
                   "numConstraints numBlocks range\n", ctx, "standard error")


def check_complete(f, o, command, args):
    """A valid vector: status 0 and complete output, nothing half-printed."""
    runs, blocks = (int(x) for x in o.expect)
    got = run(o.build, command, args, threads=o.threads)
    ctx = describe(command, args, o.threads)
    if not f.expect_equal(got.status, 0, ctx, f"exit status ({got.err.strip()})"):
        return
    f.expect(not got.out or got.out.endswith("\n"), ctx, "standard output ends inside a line")
    if command == "lrabench-export":
        f.expect_equal(got.err, "", ctx, "standard error")
        f.expect(got.out.startswith("(set-logic QF_LRA)\n") and got.out.endswith("(exit)\n"),
                 ctx, "standard output is not one whole script")
        f.expect_equal(got.out.count("(check-sat)"), runs * blocks, ctx, "(check-sat) count")
        return
    f.expect_equal(len(RESULT_LINE.findall(got.out)), runs * blocks, ctx, "result lines")
    stats = got.err.splitlines()
    if command == "lrabench-certify":
        # Every result line with its certificate line, and one certified line at the end.
        out = lines_of(got.out)
        f.expect(len(out) == 2 * runs * blocks and
                 all(c.startswith("model" if x == "true" else "farkas ")
                     for x, c in zip(out[0::2], out[1::2])), ctx,
                 "standard output is not result lines, each with its certificate line")
        f.expect(bool(stats) and stats[-1].startswith("certified: ") and
                 stats[-1].endswith(", 0 failed"), ctx,
                 f"standard error does not end with the certified line: {got.err!r}")
        stats = stats[:-1]
    elif command != "lrabench-inspect":
        f.expect_equal(len(lines_of(got.out)), runs * blocks, ctx, "lines on standard output")
    # lrabench-run adds its rule line to every run's statistics.
    prefixes = ["FLOAT SIMPLEX: ", "EXACT SIMPLEX: ", "Times: checkTimeF="]
    if command == "lrabench-run":
        prefixes.append("RULE bland: ")
    f.expect(len(stats) == len(prefixes) * runs and
             all(s.startswith(p) for s, p in zip(stats, prefixes * runs)), ctx,
             f"standard error is not {runs} times the statistics lines: {got.err!r}")


def physical_gib():
    with open("/proc/meminfo") as meminfo:
        for line in meminfo:
            if line.startswith("MemTotal:"):
                return int(line.split()[1]) / (1024 * 1024)
    return None


def check_memory(f, o, command, args):
    """A problem whose estimated peak exceeds the memory the run may take: status 2 and one
    line naming the memory needed and the memory free, which is at most the physical
    memory."""
    got = run(o.build, command, args, threads=o.threads)
    ctx = describe(command, args, o.threads)
    f.expect_equal(got.status, 2, ctx, "exit status")
    f.expect_equal(got.out, "", ctx, "standard output")
    lines = got.err.split("\n")
    if not f.expect(len(lines) == 2 and lines[1] == "" and lines[0].startswith(command + ": "),
                    ctx, f"not one line naming {command}: {got.err!r}"):
        return
    found = MEMORY_LINE.search(lines[0])
    if not f.expect(found is not None, ctx, f"no memory needed and present: {lines[0]}"):
        return
    need, have = float(found.group(1)), float(found.group(2))
    f.expect(need > have, ctx, f"needs {need} GiB, not more than the {have} GiB free")
    have_gib = physical_gib()
    f.expect(not have_gib or have <= 1.005 * have_gib, ctx,
             f"says {have} GiB free, beyond the {have_gib:.3g} GiB of /proc/meminfo")


def check_export_dir(f, o, command, args):
    """-o DIR: the directory is made when missing and holds one whole file per run, of the
    blocks written (all, or 1 to K with --block K): an SMT-LIB 2 script with one (check-sat)
    per block, or with --format mps an LP whose heading names the blocks."""
    runs, blocks = (int(x) for x in o.expect)
    mps = "--format" in args and args[args.index("--format") + 1] == "mps"
    got = run(o.build, command, args, threads=o.threads)
    ctx = describe(command, args, o.threads)
    f.expect((got.status, got.out, got.err) == (0, "", ""), ctx,
             f"status {got.status}, out {got.out!r}, err {got.err!r}; wanted 0 and silence")
    path = args[args.index("-o") + 1]
    if not f.expect(os.path.isdir(path), ctx, f"no directory {path}"):
        return
    names = sorted(os.listdir(path))
    wanted = [f"run-{r:04d}.{'mps' if mps else 'smt2'}" for r in range(1, runs + 1)]
    if not f.expect_equal(names, wanted, ctx, f"files in {path}"):
        return
    for name in names:
        with open(os.path.join(path, name)) as script:
            text = script.read()
        if mps:
            whole = text.startswith(f"* blocks 1-{blocks} of ") and text.endswith("ENDATA\n")
        else:
            whole = text.count("(check-sat)") == blocks and text.endswith("(exit)\n")
        f.expect(whole, ctx, f"{name} is not a whole file of {blocks} blocks")


def check_export_full(f, o, command, args):
    """A script that cannot be written is an error, not a silent success."""
    ctx = describe(command, args, o.threads) + " > /dev/full"
    with open("/dev/full", "w") as full:
        got = run(o.build, command, args, threads=o.threads, stdout=full)
    f.expect_equal(got.status, 1, ctx, "exit status")
    f.expect(got.err.count("\n") == 1 and got.err.endswith("\n"), ctx,
             f"not one line on standard error: {got.err!r}")


def check_fault(f, o, command, args):
    """Under a fault (faults.py): the status, standard error as --stderr (one line), standard
    output as --stdout where it can be read, and the scratch directory as it was."""
    ctx = f"{describe(command, args, o.threads)} under {o.fault}"
    with tempfile.TemporaryDirectory(prefix="lrabench-fault-") as scratch:
        with open(os.path.join(scratch, "a-file"), "w") as a_file:
            a_file.write("not a directory\n")
        args = [a.replace(o.scratch, scratch) for a in args]
        done = run_under_fault(os.path.join(o.build, command), args, o.fault, scratch,
                               o.threads)
        if done is None:
            print(f"skipped: {ctx}: the fault cannot be made on this machine")
            return
        got, before, after = done
    f.expect_equal(got.status, o.status, ctx, "exit status")
    for stream, pattern, text in (("standard output", o.stdout, got.out),
                                  ("standard error", o.stderr, got.err)):
        if pattern is None or text is None:
            continue
        pattern = pattern.replace("{command}", re.escape(command))
        f.expect(re.fullmatch(pattern, text, re.S) is not None, ctx,
                 f"{stream} {text[-300:]!r} does not match {pattern!r}")
    f.expect_equal(after, before, ctx, "the files of the scratch directory")


def markdown_pages(root):
    """The Markdown pages of the repository at root, as paths from root."""
    listed = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others",
                             "--exclude-standard", "--", "*.md"], capture_output=True, text=True)
    if listed.returncode == 0:
        return sorted(set(listed.stdout.splitlines()))
    found = []
    for top, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"]
        found += [os.path.relpath(os.path.join(top, name), root) for name in files
                  if name.endswith(".md")]
    return sorted(found)


def check_readme(f, o, command, args):
    """Every example of every Markdown page of the repository (ARGS: its root) prints what
    the page shows, run from the page's folder with the build first on PATH
    (tests/commands/examples.py), and every relative link of a page leads to a file, or to a
    heading of a page. On a sanitizer build an example under ulimit -v is skipped."""
    root = os.path.abspath(args[0])
    skip_ulimit = sanitized(os.path.join(o.build, "lrabench"))
    for page in markdown_pages(root):
        path = os.path.join(root, page)
        if not os.path.exists(path):
            continue
        with open(path) as page_text:
            text = page_text.read()
        found = markdown_examples(text)
        for target in broken_links(path, text):
            f.expect(False, page, f"link {target} leads nowhere")
        if page == "README.md":
            f.expect(len(found) >= 3, page, f"only {len(found)} examples found")
        if found:
            print(f"{page}: {len(found)} examples")
        run_examples(f, page, found, o.build, os.path.dirname(path), skip_ulimit)


KINDS = {
    "match": check_match, "lines": check_lines, "layout": check_layout,
    "range_one": check_range_one, "inspect": check_inspect,
    "inspect_threads": check_inspect_threads, "help": check_help, "version": check_version,
    "wrong_count": check_wrong_count, "complete": check_complete, "memory": check_memory,
    "export_dir": check_export_dir, "export_full": check_export_full, "fault": check_fault,
    "readme": check_readme,
}


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("build")
    p.add_argument("kind", choices=sorted(KINDS))
    p.add_argument("--commands", default="lrabench")
    p.add_argument("--threads", type=int, default=1)
    p.add_argument("--status", type=int)
    p.add_argument("--stdout")
    p.add_argument("--stderr")
    p.add_argument("--expect", nargs="*", default=[])
    p.add_argument("--absent")
    p.add_argument("--fault")
    argv = sys.argv[1:]
    cut = argv.index("--") if "--" in argv else len(argv)
    o = p.parse_args(argv[:cut])
    o.args = argv[cut + 1:]
    commands = o.commands.split(",")
    f = Failures(f"{o.kind} {' '.join(o.args)}")
    with tempfile.TemporaryDirectory(prefix="lrabench-case-") as scratch:
        with open(os.path.join(scratch, "a-file"), "w") as a_file:
            a_file.write("not a directory\n")
        o.scratch = scratch
        args = [decode(a, scratch) for a in o.args]
        for command in commands:
            KINDS[o.kind](f, o, command, args)
        if o.absent:
            absent = decode(o.absent, scratch)
            f.expect(not os.path.exists(absent), " ".join(commands),
                     f"{absent} was made by a refused command")
    f.finish()


if __name__ == "__main__":
    main()
