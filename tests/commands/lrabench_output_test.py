#!/usr/bin/env python3
"""lrabench's two streams, run as a user runs it.

  - Problems solved by hand give their known result lines.
  - With both streams on one pipe, every run shows exactly numBlocks result lines and then
    its three statistics lines, in order: each result line is flushed when it is written.
  - Apart, standard output holds only result lines ("false" is never followed by "true"
    within a run) and standard error only statistics lines.
  - numConstraints 0: one "true" line per run and all-zero statistics.
  - range 1: every row is zero and every bound 0, so a run answers "false" from the block of
    its first strict constraint on; the strictness is read from lrabench-inspect's problem text.

usage: lrabench_output_test.py BUILD_DIR
"""
import re
import sys

from command_kit import Failures, ParseError, describe, parse_problem, run

FLOAT_LINE = re.compile(r"FLOAT SIMPLEX: pivot: (\d+), pivot\+update: (\d+)")
EXACT_LINE = re.compile(r"EXACT SIMPLEX: pivot: (\d+), pivot\+update: (\d+)")
NUMBER = r"([0-9][0-9.]*(?:e[-+][0-9]+)?)"
TIMES_LINE = re.compile(rf"Times: checkTimeF={NUMBER}, transferTimeFtoQ={NUMBER}, "
                        rf"checkTimeQ={NUMBER}")
ZERO_STATS = ["FLOAT SIMPLEX: pivot: 0, pivot+update: 0",
              "EXACT SIMPLEX: pivot: 0, pivot+update: 0",
              "Times: checkTimeF=0, transferTimeFtoQ=0, checkTimeQ=0"]

# (runs, numVars, numConstraints, numBlocks, range) and the result lines worked out on paper
# from the problems that lrabench-inspect prints for them.
BY_HAND = [
    ((1, 2, 3, 2, 3), ["true", "true"]),            # b > -1; b >= 0, b <= 0
    ((1, 1, 3, 3, 5), ["true", "true", "false"]),   # two empty blocks; a > 3, a <= -2
    ((2, 2, 3, 1, 3), ["false", "false"]),          # a >= 0, a < -1; a + b <= 0, a + b >= 2
    ((1, 2, 4, 3, 4), ["true", "true", "true"]),    # a = -1, b = 1 meets all four
]

LAYOUT = [
    (3, 4, 8, 3, 10), (2, 6, 12, 12, 20), (4, 0, 3, 2, 5), (2, 10, 20, 1, 100),
    (3, 3, 6, 6, 2), (2, 15, 30, 5, 1000),
]

RANGE_ONE = [(6, 3, 6, 3, 1), (4, 0, 5, 5, 1), (5, 2, 4, 1, 1)]


def check_layout(f, args, merged, separate):
    runs, _, _, blocks, _ = args
    ctx = describe("lrabench", args)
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
    out = [x for x in merged.out.split("\n")[:-1] if x in ("true", "false")]
    err = [x for x in merged.out.split("\n")[:-1] if x not in ("true", "false")]
    f.expect_equal(separate.out, "".join(x + "\n" for x in out), ctx, "standard output alone")
    f.expect_equal(separate.err.split("\n")[:-1][0::3], err[0::3], ctx,
                   "float counter lines on standard error alone")
    f.expect_equal(separate.err.split("\n")[:-1][1::3], err[1::3], ctx,
                   "exact counter lines on standard error alone")


def main():
    bin_dir = sys.argv[1]
    f = Failures("lrabench output")

    for args, expected in BY_HAND:
        got = run(bin_dir, "lrabench", args)
        f.expect_equal(got.out.split("\n")[:-1], expected, describe("lrabench", args),
                       "result lines")

    for args in LAYOUT:
        check_layout(f, args, run(bin_dir, "lrabench", args, merge=True),
                     run(bin_dir, "lrabench", args))

    for num_vars in (0, 7):
        args = (3, num_vars, 0, 1, 9)
        got = run(bin_dir, "lrabench", args)
        ctx = describe("lrabench", args)
        f.expect_equal(got.status, 0, ctx, "exit status")
        f.expect_equal(got.out, "true\n" * 3, ctx, "standard output")
        f.expect_equal(got.err, "".join(x + "\n" for x in ZERO_STATS) * 3, ctx,
                       "standard error")

    for args in RANGE_ONE:
        runs, num_vars, m, blocks, _ = args
        ctx = describe("lrabench", args)
        text = run(bin_dir, "lrabench-inspect", args).out.split("\n")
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
            continue
        got = run(bin_dir, "lrabench", args)
        f.expect_equal(got.out.split("\n")[:-1], expected, ctx, "result lines")
        stats = got.err.split("\n")[:-1]
        f.expect_equal(stats[0::3], [ZERO_STATS[0]] * runs, ctx, "float counters")
        f.expect_equal(stats[1::3], [ZERO_STATS[1]] * runs, ctx, "exact counters")

    f.finish()


if __name__ == "__main__":
    main()
