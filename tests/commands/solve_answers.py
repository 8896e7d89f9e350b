#!/usr/bin/env python3
"""lrabench-solve's answers to the formulas and commands beyond plain asserts and check-sat:
formulas in negation normal form, check-sat-assuming with its cores, get-assertions,
get-option, get-assignment, reset-assertions, standard input without FILE, and --model.

Each case gives its input, its arguments and the whole of standard output it must print.
Where the case says z3, z3 run on the same script must print the same text, so the expected
answers are not only ours: those scripts keep to what both print alike (values of formulas
that the assertions force, names of the cores).

    solve_answers.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

from command_kit import Failures

DECLARE = "".join(f"(declare-fun {v} () Real)\n" for v in "abcd")

NORMAL_FORMS = "(set-option :produce-unsat-cores true)\n" + DECLARE + """\
(assert (not (not (and (= a b) (< c d)))))
(assert (not (or (> a 5) (<= d 0))))
(assert (=> false (< a b)))
(assert (=> true (< a 3)))
(assert (not (=> (> b 1) (> c 7))))
(assert (xor false (> a 1.5)))
(assert (xor true (> a 2.5)))
(assert (not (xor true (< b 2.5))))
(assert (= (< a 10) true))
(assert (or false (< c 100) false))
(assert (or (< a 100) true (< (* 2 a) b)))
(assert (not (< 1 2 d)))
(check-sat)
(get-value ((and (> a 1.5) (<= a 2.5) (= a b) (<= d 2))))
(get-value ((=> (> c 7) (< a 0))))
(assert (! (not (not (not (< c 10)))) :named p))
(check-sat)
(get-unsat-core)
"""

ASSUMING = """\
(set-option :produce-unsat-cores true)
(set-option :produce-unsat-assumptions true)
""" + DECLARE + """\
(assert (! (> a 0) :named p))
(assert (< b 3))
(check-sat-assuming (p (< a 0.0) (not (< b 1.0))))
(get-unsat-core)
(get-unsat-assumptions)
(check-sat-assuming ((and (< a 1.0) (> a 2.0))))
(get-unsat-core)
(check-sat-assuming ((not (< a 1.0)) (< b 2.0)))
(get-value ((>= a 1.0)))
(get-assignment)
(check-sat)
(assert (< a (- 1)))
(check-sat)
(get-unsat-core)
"""

ASSERTIONS = "(set-option :produce-assertions true)\n" + DECLARE + """\
(assert (> a 0))
(get-assertions)
(check-sat-assuming ((< a 0.0)))
(get-assertions)
(push 1)
(assert (! (< b a) :named n))
(push 2)
(assert (< b (* 2 a)))
(get-assertions)
(pop 2)
(get-assertions)
(pop 1)
(get-assertions)
"""

OPTIONS = """\
(set-option :produce-models true)
(set-option :produce-unsat-cores false)
(set-option :produce-assignments true)
(get-option :print-success)
(get-option :produce-models)
(get-option :produce-unsat-cores)
(get-option :produce-assignments)
(get-option :global-declarations)
(get-option :no-such-option)
(get-info :no-such-info)
(set-option :print-success true)
(get-option :print-success)
"""

# The standard's reset-assertions: the assertions, the levels and the declarations go, the
# options stay (z3 keeps the declarations, so this one is ours alone).
RESET_ASSERTIONS = """\
(set-option :no-such-option 1)
(set-option :print-success true)
(declare-fun x () Real)
(push 2)
(assert (< x 0))
(reset-assertions)
(get-assertions)
(get-info :assertion-stack-levels)
(declare-fun x () Real)
(assert (> x 0))
(check-sat)
(get-option :print-success)
"""

# Every named formula in scope, in the order named, the one in the definition too (z3 also
# lists q, the defined Boolean, so this one is ours alone).
ASSIGNMENT = """\
(declare-fun a () Real)
(define-fun q () Bool (! (< a (- 7)) :named r))
(assert (! (> a 0) :named p))
(assert (and (! (< a 3) :named s) (< a 10)))
(push 1)
(assert (! (not (or (> a 1) (< a 1))) :named t))
(check-sat)
(get-assignment)
(pop 1)
(check-sat)
(get-assignment)
"""

# x + y = 3, x - y = 1, 2z <= -3 with z fixed at -1.5: one point, worked by hand.
MPS_ONE_POINT = b"""\
NAME          ONEPOINT
ROWS
 N  obj
 E  r1
 E  r2
 L  r3
COLUMNS
    x         r1        1   r2   1
    y         r1        1   r2   -1
    z         r3        2   obj  1
RHS
    rhs       r1        3   r2   1
    rhs       r3        -3
BOUNDS
 FX bnd       z         -1.5
ENDATA
"""
MPS_INFEASIBLE = MPS_ONE_POINT.replace(b"rhs       r3        -3", b"rhs       r3        -4")

# (case, file name or None for standard input, its bytes, arguments, standard output, peer)
CASES = [
    ("normal forms of not, or, =>, xor and =", "nnf.smt2", NORMAL_FORMS.encode(), [],
     "sat\n(((and (> a 1.5) (<= a 2.5) (= a b) (<= d 2)) true))\n"
     "(((=> (> c 7) (< a 0)) true))\nunsat\n(p)\n", "z3"),
    ("check-sat-assuming, its core, its assumptions, its model", "assuming.smt2",
     ASSUMING.encode(), [],
     "unsat\n(p (< a 0.0))\n(p (< a 0.0))\nunsat\n((and (< a 1.0) (> a 2.0)))\nsat\n"
     "(((>= a 1.0) true))\n((p true))\nsat\nunsat\n(p)\n", "z3"),
    ("get-assertions at each level, as written", "assertions.smt2", ASSERTIONS.encode(), [],
     "((> a 0))\nunsat\n((> a 0))\n((> a 0)\n (! (< b a) :named n)\n (< b (* 2 a)))\n"
     "((> a 0)\n (! (< b a) :named n))\n((> a 0))\n", "z3"),
    ("get-option", "options.smt2", OPTIONS.encode(), [],
     "false\ntrue\nfalse\ntrue\nfalse\nunsupported\nunsupported\nsuccess\ntrue\n",
     "z3"),
    ("reset-assertions", "reset.smt2", RESET_ASSERTIONS.encode(), [],
     "unsupported\n" + "success\n" * 5 + "()\n(:assertion-stack-levels 0)\nsuccess\nsuccess\nsat\ntrue\n", None),
    ("get-assignment", "assignment.smt2", ASSIGNMENT.encode(), [],
     "sat\n((r false) (p true) (s true) (t true))\nsat\n((r false) (p true) (s true))\n", None),
    ("no FILE: the script on standard input", None,
     b"(declare-fun x () Real)(assert (> x 1))(check-sat)", [], "sat\n", None),
    ("--model after feasible, exact, in the columns' order", "one.mps", MPS_ONE_POINT,
     ["--model", "--certify"], "feasible\nx 2\ny 1\nz -3/2\n", None),
    ("--model after infeasible: no values", "none.mps", MPS_INFEASIBLE, ["--model"],
     "infeasible\n", None),
    ("--model on SMT-LIB 2 changes nothing", "nnf.smt2", NORMAL_FORMS.encode(), ["--model"],
     "sat\n(((and (> a 1.5) (<= a 2.5) (= a b) (<= d 2)) true))\n"
     "(((=> (> c 7) (< a 0)) true))\nunsat\n(p)\n", None),
]


def main():
    solve = os.path.join(sys.argv[1], "lrabench-solve")
    env = dict(os.environ, OMP_NUM_THREADS="1")
    f = Failures("solve answers")
    if shutil.which("z3") is None:
        print("solve_answers: z3 is not installed (bash scripts/setup.sh)", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix="lrabench-solve-answers-") as scratch:
        for name, file_name, data, args, expected, peer in CASES:
            argv = [solve] + args
            stdin = data
            if file_name is not None:
                path = os.path.join(scratch, file_name)
                with open(path, "wb") as out:
                    out.write(data)
                argv.append(path)
                stdin = b""
            p = subprocess.run(argv, input=stdin, capture_output=True, env=env, timeout=120)
            ctx = f"{name}: {' '.join(argv)}"
            f.expect_equal(p.returncode, 0, ctx, f"exit status ({p.stderr.decode()!r})")
            f.expect_equal(p.stdout.decode(), expected, ctx, "standard output")
            if peer == "z3":
                z = subprocess.run(["z3", path], capture_output=True, timeout=120)
                f.expect_equal(z.stdout.decode(), expected, f"{name}: z3 {path}",
                               "z3's standard output")
    f.finish()


if __name__ == "__main__":
    sys.exit(main())
