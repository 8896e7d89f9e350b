#!/usr/bin/env python3
"""lrabench-inspect: help, layout, and agreement with lrabench.

  - --help and -h print the usage on standard output, name every parameter, exit 0.
  - For a table of argument lists, the output parses as, per run, the problem text form (with
    numBlocks blocks holding numConstraints constraints in all) followed by, per block, the
    result line and both engine dumps over every variable in index order.
  - Its result lines are lrabench's for the same arguments, and so are the counter lines on
    standard error.
  - After every check the exact engine's dump agrees with the answer: "is satisfied" is the
    result line, nothing is being relaxed, a true answer leaves nothing broken; both engines
    keep one basic variable per constraint, and only the exact one shows multiplier brackets.
  - The whole output is the same with one thread and with several.

usage: lrabench_inspect_test.py BUILD_DIR
"""
import sys

from command_kit import Failures, ParseError, describe, parse_inspect, run

TABLE = [
    (2, 2, 3, 1, 3), (3, 4, 8, 3, 10), (2, 0, 3, 2, 4), (2, 3, 0, 1, 5), (2, 5, 6, 6, 7),
    (1, 30, 12, 4, 50), (3, 6, 12, 2, 1),
]

THREADS = [(1, 10, 20, 4, 100), (2, 6, 12, 3, 10)]


def check_dumps(f, ctx, parsed, m):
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


def main():
    bin_dir = sys.argv[1]
    f = Failures("lrabench-inspect")

    for flag in ("--help", "-h"):
        got = run(bin_dir, "lrabench-inspect", [flag])
        ctx = describe("lrabench-inspect", [flag])
        f.expect_equal(got.status, 0, ctx, "exit status")
        f.expect(got.out.startswith("usage: lrabench-inspect "), ctx,
                 f"usage line first: {got.out[:60]!r}")
        for word in ("runs", "numVars", "numConstraints", "numBlocks", "range"):
            f.expect(word in got.out, ctx, f"help does not mention {word}")
        f.expect_equal(got.err, "", ctx, "standard error")

    for args in TABLE:
        runs, num_vars, m, blocks, _ = args
        ctx = describe("lrabench-inspect", args)
        got = run(bin_dir, "lrabench-inspect", args)
        bench = run(bin_dir, "lrabench", args)
        f.expect_equal(got.status, 0, ctx, "exit status")
        try:
            parsed = parse_inspect(got.out, runs, num_vars, m, blocks)
        except ParseError as e:
            f.expect(False, ctx, str(e))
            continue
        results = [x for one in parsed for x in one["results"]]
        f.expect_equal(results, bench.out.split("\n")[:-1], ctx,
                       "result lines against " + describe("lrabench", args))
        mine, theirs = got.err.split("\n")[:-1], bench.err.split("\n")[:-1]
        f.expect_equal(len(mine), 3 * runs, ctx, "statistics lines")
        for k in (0, 1):
            f.expect_equal(mine[k::3], theirs[k::3], ctx,
                           "counter lines against " + describe("lrabench", args))
        f.expect(all(x.startswith("Times: checkTimeF=") for x in mine[2::3]), ctx,
                 f"times lines: {mine[2::3]}")
        check_dumps(f, ctx, parsed, m)

    for args in THREADS:
        one = run(bin_dir, "lrabench-inspect", args, threads=1)
        for threads in (2, 5):
            many = run(bin_dir, "lrabench-inspect", args, threads=threads)
            f.expect(many.out == one.out, describe("lrabench-inspect", args, threads),
                     "standard output differs from the run with OMP_NUM_THREADS=1")

    f.finish()


if __name__ == "__main__":
    main()
