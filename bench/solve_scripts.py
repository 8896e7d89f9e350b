#!/usr/bin/env python3
"""Writes SMT-LIB 2 scripts of the shapes that lrabench-solve's own costs depend on, on
standard output, satisfiable at a point chosen first (every atom holds there with room):

    bench/solve_scripts.py build VARS ATOMS [--seed S]    one check-sat after every atom
                                                           over VARS variables in [0, 10]
    bench/solve_scripts.py grow VARS CHECKS [--seed S]    CHECKS times: one atom over a
                                                           new term, then a check-sat
    bench/solve_scripts.py declare VARS CHECKS [--seed S] the same, each atom over one more
                                                           variable, declared just before it

Each atom is a sum of 2 to 5 terms with coefficients from -9 to 9 (a netlib-style sparse
row) against a right-hand side of thousandths. The first shape measures building the engines
once from a file of many atoms, the second a script that brings a new term to every check,
the third one that brings a new variable too.
"""
import argparse
import random
from fractions import Fraction
import sys


def number(v):
    text = str(abs(v.numerator)) if v.denominator == 1 else f"(/ {abs(v.numerator)} {v.denominator})"
    return text if v >= 0 else f"(- {text})"


def atom(rng, names, point, newest=False):
    k = rng.randint(2, min(5, len(names)))
    picked = sorted(rng.sample(range(len(names) - 1), k - 1) + [len(names) - 1]) if newest \
        else sorted(rng.sample(range(len(names)), k))
    coeffs = [rng.choice([c for c in range(-9, 10) if c != 0]) for _ in picked]
    value = sum(c * point[x] for c, x in zip(coeffs, picked))
    body = " ".join(f"(* {number(Fraction(c))} {names[x]})" for c, x in zip(coeffs, picked))
    # A right-hand side off the integers keeps the vertices apart (no degenerate ties).
    room = rng.randint(1, 20) + Fraction(rng.randint(1, 996), 997)
    if rng.random() < 0.5:
        return f"(assert (<= (+ {body}) {number(value + room)}))"
    return f"(assert (>= (+ {body}) {number(value - room)}))"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("shape", choices=["build", "grow", "declare"])
    parser.add_argument("vars", type=int)
    parser.add_argument("count", type=int)
    parser.add_argument("--seed", type=int, default=1)
    o = parser.parse_args()
    rng = random.Random(o.seed)
    names = [f"x{i}" for i in range(o.vars)]
    point = [rng.randint(0, 10) for _ in names]
    out = ["(set-logic QF_LRA)"]
    out += [f"(declare-fun {n} () Real)" for n in names]
    out += [f"(assert (<= 0 {n}))\n(assert (<= {n} 10))" for n in names]
    for _ in range(o.count):
        if o.shape == "declare":
            names.append(f"x{len(names)}")
            point.append(rng.randint(0, 10))
            out.append(f"(declare-fun {names[-1]} () Real)")
            out.append(f"(assert (<= 0 {names[-1]}))\n(assert (<= {names[-1]} 10))")
        out.append(atom(rng, names, point, o.shape == "declare"))
        if o.shape != "build":
            out.append("(check-sat)")
    if o.shape == "build":
        out.append("(check-sat)")
    out.append("(exit)")
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
