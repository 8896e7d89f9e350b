#!/usr/bin/env python3
"""make_mps.py ROWS COLUMNS ENTRIES_PER_COLUMN [--fixed] [--seed N] > model.mps

Writes a random sparse linear program in MPS (free form, or fixed form with --fixed), for
measuring the reader on large files: ROWS L rows r1, r2, ... and an objective row, COLUMNS
columns x1, x2, ... with ENTRIES_PER_COLUMN entries each on distinct rows, two entries a
line, coefficients small integers and two-place decimals, an RHS for every row and a few
bounds. In fixed form the names hold a blank ("r 1", "x 1"), so that only the fixed reading
of the file succeeds. The same arguments write the same file. 3000 rows, 20000 columns and
170 entries a column make a free file of 50 MB.
"""
import argparse
import random
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("rows", type=int)
    parser.add_argument("columns", type=int)
    parser.add_argument("entries", type=int, help="entries per column")
    parser.add_argument("--fixed", action="store_true", help="fixed form")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.entries > args.rows:
        parser.error("more entries per column than rows")
    rng = random.Random(args.seed)
    out = sys.stdout

    def line(fields):
        if not args.fixed:
            return " " + " ".join(fields) + "\n"
        start = [2, 5, 15, 25, 40, 50]
        text = ""
        for k, field in enumerate(fields):
            if field:
                text = text.ljust(start[k] - 1) + field
        return text + "\n"

    def value():
        v = rng.randint(-99, 99) or 1
        return str(v) if rng.random() < 0.5 else "%d.%02d" % (v, rng.randint(0, 99))

    sep = " " if args.fixed else ""
    row = lambda r: "r%s%d" % (sep, r)
    col = lambda j: "x%s%d" % (sep, j)
    out.write("NAME generated\nROWS\n")
    out.write(line(["N", "obj"]))
    for r in range(1, args.rows + 1):
        out.write(line(["L", row(r)]))
    out.write("COLUMNS\n")
    for j in range(1, args.columns + 1):
        rows = rng.sample(range(1, args.rows + 1), args.entries)
        pairs = [(row(r), value()) for r in rows]
        for k in range(0, len(pairs), 2):
            fields = ["", col(j), pairs[k][0], pairs[k][1]]
            if k + 1 < len(pairs):
                fields += [pairs[k + 1][0], pairs[k + 1][1]]
            out.write(line(fields))
    out.write("RHS\n")
    for r in range(1, args.rows + 1):
        out.write(line(["", "rhs", row(r), str(rng.randint(1, 1000))]))
    out.write("BOUNDS\n")
    for j in range(1, args.columns + 1, 7):
        out.write(line(["UP", "bnd", col(j), str(rng.randint(1, 50))]))
    out.write("ENDATA\n")


if __name__ == "__main__":
    main()
