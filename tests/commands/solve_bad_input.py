#!/usr/bin/env python3
"""The table of bad input of lrabench-solve: every case gives its status and one line.

Each case writes its input files into a scratch directory, runs lrabench-solve and checks
the exit status, the whole of standard output and the whole of standard error (patterns,
with {dir} the scratch directory). Prints the table: case, status, the line it gave.

    solve_bad_input.py BUILD_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

from command_kit import Failures

NESTING = 200000
DEEP_TERM = "(assert (< " + "(+ " * NESTING + "x" + " 1)" * NESTING + " 0))\n"
DEEP_AND = "(assert " + "(and (< x 1) " * NESTING + "true" + ")" * NESTING + ")\n"
DEEP_NOT = "(assert " + "(not " * NESTING + "(or false (< x 1))" + ")" * NESTING + ")\n"
HEADER = "(declare-fun x () Real)\n(declare-fun y () Real)\n"
# An 8000-digit numerator over a 4000-digit denominator, exact.
LONG = "7" * 8000


def error(what):
    """Standard output of a script that ends in an error at the place and with the reason."""
    return r'\(error "{dir}/' + what + r'"\)\n'


# (case, files {name: bytes}, arguments, status, stdout pattern, stderr pattern, stdin)
CASES = [
    ("missing file", {}, ["{dir}/missing.smt2"], 1, "",
     r"lrabench-solve: {dir}/missing.smt2: No such file or directory\n", None),
    ("a directory", {"dir.smt2/": b""}, ["{dir}/dir.smt2"], 1, "",
     r"lrabench-solve: {dir}/dir.smt2: is a directory\n", None),
    ("empty SMT-LIB file", {"e.smt2": b""}, ["{dir}/e.smt2"], 1, "",
     r"lrabench-solve: {dir}/e.smt2: the file is empty\n", None),
    ("empty MPS file", {"e.mps": b""}, ["{dir}/e.mps"], 1, "",
     r"lrabench-solve: {dir}/e.mps: the file is empty\n", None),
    ("a directory of no known format", {"d/": b""}, ["{dir}/d"], 1, "",
     r"lrabench-solve: {dir}/d: is a directory\n", None),
    ("a directory under --format", {"m.mps/": b""}, ["--format", "smt2", "{dir}/m.mps"], 1, "",
     r"lrabench-solve: {dir}/m.mps: is a directory\n", None),
    ("empty standard input", {}, ["-"], 1, "", r"lrabench-solve: -: the file is empty\n", b""),
    ("binary garbage as SMT-LIB", {"g.smt2": bytes([0x7f, 0x45, 0x4c, 0x46, 0, 1, 2])},
     ["{dir}/g.smt2"], 1, error(r"g.smt2:1:1: unexpected byte 0x7f"), "", None),
    ("binary garbage as MPS", {"g.mps": bytes([0x7f, 0x45, 0x4c, 0x46, 0, 1, 2, 10])},
     ["{dir}/g.mps"], 1, "", r"lrabench-solve: {dir}/g.mps:\d+:\d+: [^\n]+\n", None),
    ("a name of no known format", {"p.txt": b"(check-sat)\n"}, ["{dir}/p.txt"], 2, "",
     r"lrabench-solve: cannot tell the format of {dir}/p.txt from its name \(.smt2 or .mps\): "
     r"give --format\n", None),
    ("--help", {}, ["--help"], 0, r"usage: lrabench-solve .*--certify.*", "", None),
    ("--help after a file: the help, and no file read", {}, ["{dir}/missing.smt2", "--help"], 0,
     r"usage: lrabench-solve .*", "", None),
    ("no file: standard input, empty", {}, [], 1, "", r"lrabench-solve: -: the file is empty\n",
     b""),
    ("an unknown option after the file", {}, ["-", "--fast"], 2, "",
     r"lrabench-solve: unknown option --fast\n", None),
    ("an unknown format", {}, ["--format", "lp", "-"], 2, "",
     r"lrabench-solve: --format must be smt2, mps or fixed-mps, not 'lp'\n", None),
    ("an unknown engine", {}, ["-", "--engine=float"], 2, "",
     r"lrabench-solve: --engine must be hybrid or exact, not 'float'\n", None),
    ("an unknown float engine", {}, ["-", "--float", "dense"], 2, "",
     r"lrabench-solve: --float must be tableau or factorized, not 'dense'\n", None),
    ("an unknown rule", {}, ["-", "--rule=fast"], 2, "",
     r"lrabench-solve: --rule must be one of bland, greedy, steepest, dual, not 'fast'\n", None),
    ("no thread", {}, ["-", "--threads", "0"], 2, "",
     r"lrabench-solve: --threads must be a whole number from 1 to 4096, not '0'\n", None),
    ("a flag with a value", {}, ["--stats=yes", "-"], 2, "",
     r"lrabench-solve: --stats takes no value\n", None),
    ("a file named like an option, after --", {}, ["--", "--stats.smt2"], 1, "",
     r"lrabench-solve: --stats.smt2: No such file or directory\n", None),
    ("unclosed list", {"u.smt2": b"(check-sat)\n(assert (< x"}, ["{dir}/u.smt2"], 1,
     "sat\n" + error(r"u.smt2:2:13: the input ends inside the command that opens at 2:1"), "",
     None),
    ("unclosed string", {"s.smt2": b'(echo "abc)\n'}, ["{dir}/s.smt2"], 1,
     error(r'u?s.smt2:1:7: the string is never closed'), "", None),
    ("a stray parenthesis", {"p.smt2": b"(check-sat))\n"}, ["{dir}/p.smt2"], 1,
     "sat\n" + error(r"p.smt2:1:12: '\)' closes nothing"), "", None),
    ("a number running into letters", {"n.smt2": HEADER.encode() + b"(assert (< x 12ab))\n"},
     ["{dir}/n.smt2"], 1, error(r"n.smt2:3:14: a number runs into 'a'"), "", None),
    ("or", {"o.smt2": HEADER.encode() + b"(assert (or (< x 1) (> y 2)))\n"}, ["{dir}/o.smt2"], 1,
     error(r"o.smt2:3:10: or is not supported here \(it is a disjunction\)"), "", None),
    ("=> of two formulas", {"i.smt2": HEADER.encode() + b"(assert (=> (< x 1) (> y 2)))\n"},
     ["{dir}/i.smt2"], 1, error(r"i.smt2:3:10: => is not supported here \(it is a disjunction\)"),
     "", None),
    ("or under two nots, folded constants aside",
     {"o2.smt2": HEADER.encode() + b"(assert (not (not (or false (< x 1) (> y 2)))))\n"},
     ["{dir}/o2.smt2"], 1,
     error(r"o2.smt2:3:20: or is not supported here \(it is a disjunction\)"), "", None),
    ("not of a conjunction", {"na.smt2": HEADER.encode() +
                              b"(assert (not (and true (< x 1) (> y 2))))\n"},
     ["{dir}/na.smt2"], 1,
     error(r"na.smt2:3:14: not of a conjunction is not supported \(it is a disjunction\)"), "",
     None),
    ("not of a chain", {"nc.smt2": HEADER.encode() + b"(assert (not (< x y 2)))\n"},
     ["{dir}/nc.smt2"], 1,
     error(r"nc.smt2:3:14: not of a chain of comparisons is not supported \(it is a "
           r"disjunction\)"), "", None),
    ("xor of two formulas", {"x.smt2": HEADER.encode() + b"(assert (xor (< x 1) (> y 2)))\n"},
     ["{dir}/x.smt2"], 1,
     error(r"x.smt2:3:10: xor of two formulas neither of which is constant is not supported "
           r"\(it is a disjunction\)"), "", None),
    ("an assumption that is a disjunction",
     {"ca.smt2": HEADER.encode() + b"(check-sat-assuming ((or (< x 1) (> y 2))))\n"},
     ["{dir}/ca.smt2"], 1,
     error(r"ca.smt2:3:23: or is not supported here \(it is a disjunction\)"), "", None),
    ("get-assignment after unsat", {"ga.smt2": b"(assert false)\n(check-sat)\n(get-assignment)\n"},
     ["{dir}/ga.smt2"], 1,
     "unsat\n" + error(r"ga.smt2:3:1: no assignment: the last check-sat did not answer sat, or "
                       r"the assertions changed since"), "", None),
    ("get-model with :produce-models false",
     {"pm.smt2": b"(set-option :produce-models false)\n(check-sat)\n(get-model)\n"},
     ["{dir}/pm.smt2"], 1, "sat\n" + error(r"pm.smt2:3:1: get-model needs :produce-models true"),
     "", None),
    ("ite", {"i.smt2": HEADER.encode() + b"(assert (< (ite (< x 0) x y) 1))\n"},
     ["{dir}/i.smt2"], 1,
     error(r"i.smt2:3:13: ite is not supported \(only conjunctions of linear atoms\)"), "", None),
    ("distinct", {"d.smt2": HEADER.encode() + b"(assert (distinct x y))\n"}, ["{dir}/d.smt2"], 1,
     error(r"d.smt2:3:10: distinct is not supported \(only conjunctions of linear atoms\)"), "",
     None),
    ("not of an equality", {"q.smt2": HEADER.encode() + b"(assert (not (= x y)))\n"},
     ["{dir}/q.smt2"], 1,
     error(r"q.smt2:3:14: not of an equality is not supported \(it is a disjunction\)"), "",
     None),
    ("an Int constant", {"t.smt2": b"(declare-fun k () Int)\n"}, ["{dir}/t.smt2"], 1,
     error(r"t.smt2:1:19: the sort Int is not supported \(only Real\)"), "", None),
    ("a non-linear product", {"m.smt2": HEADER.encode() + b"(assert (< (* x y) 1))\n"},
     ["{dir}/m.smt2"], 1,
     error(r"m.smt2:3:17: a product of two non-constant terms is not linear"), "", None),
    ("division by a variable", {"v.smt2": HEADER.encode() + b"(assert (< (/ 1 x) 1))\n"},
     ["{dir}/v.smt2"], 1,
     error(r"v.smt2:3:17: division by a non-constant term is not linear"), "", None),
    ("division by zero", {"z.smt2": HEADER.encode() + b"(assert (< (/ x 0) 1))\n"},
     ["{dir}/z.smt2"], 1, error(r"z.smt2:3:17: division by zero is not supported"), "", None),
    ("another logic", {"l.smt2": b"(set-logic QF_LIA)\n"}, ["{dir}/l.smt2"], 1,
     error(r"l.smt2:1:12: the logic QF_LIA is not supported \(QF_LRA and QF_RDL are\)"), "",
     None),
    ("an unknown symbol", {"w.smt2": b"(assert (< w 1))\n"}, ["{dir}/w.smt2"], 1,
     error(r"w.smt2:1:12: unknown symbol w"), "", None),
    ("pop beyond the pushes", {"pp.smt2": b"(push 1)\n(pop 2)\n"}, ["{dir}/pp.smt2"], 1,
     error(r"pp.smt2:2:1: pop 2 with 1 level pushed"), "", None),
    ("get-model before check-sat", {"gm.smt2": b"(get-model)\n"}, ["{dir}/gm.smt2"], 1,
     error(r"gm.smt2:1:1: no model: the last check-sat did not answer sat, or the assertions "
           r"changed since"), "", None),
    ("a function with arguments", {"f.smt2": b"(declare-fun f (Real) Real)\n"},
     ["{dir}/f.smt2"], 1, error(r"f.smt2:1:16: functions with arguments are not supported"), "",
     None),
    ("an unsupported command", {"c.smt2": b"(get-proof)\n"}, ["{dir}/c.smt2"], 1,
     error(r"c.smt2:1:2: the command get-proof is not supported"), "", None),
    ("a quote in the reason is doubled", {"qq.smt2": b'(assert (< |a"b| 1))\n'},
     ["{dir}/qq.smt2"], 1, error(r'qq.smt2:1:12: unknown symbol a""b'), "", None),
    # Limits that are not faults: nesting and numbers of any size.
    (f"a term nested {NESTING} deep", {"deep.smt2": (HEADER + DEEP_TERM + "(check-sat)\n").encode()},
     ["{dir}/deep.smt2"], 0, "sat\n", "", None),
    (f"a conjunction nested {NESTING} deep", {"and.smt2": (HEADER + DEEP_AND +
                                                           "(check-sat)\n").encode()},
     ["{dir}/and.smt2"], 0, "sat\n", "", None),
    (f"not nested {NESTING} deep", {"not.smt2": (HEADER + DEEP_NOT + "(check-sat)\n").encode()},
     ["{dir}/not.smt2"], 0, "sat\n", "", None),
    (f"lists nested {NESTING} deep, never closed", {"open.smt2": b"(" * NESTING},
     ["{dir}/open.smt2"], 1,
     error(rf"open.smt2:1:{NESTING + 1}: the input ends inside the command that opens at 1:1"),
     "", None),
    # Bounds beyond a double's range: the exact engine must still hold every one of them
    # (the float engine's basis left x at 0, off its bounds, before nonbasic variables were
    # put back on theirs), and the certified model says so.
    ("numbers of 8000 digits", {"long.smt2": (
        HEADER + f"(assert (> x (/ {LONG} {LONG[:4000]})))\n"
        f"(assert (< x (/ {LONG}1 {LONG[:4000]}0)))\n(check-sat)\n(get-value (x))\n").encode()},
     ["--certify", "{dir}/long.smt2"], 0, r"sat\n\(\(x \(/ \d{4000,} \d{4000,}\)\)\)\n",
     r"{dir}/long.smt2: certified 1 models, 0 farkas certificates\n", None),
]

# MPS: what a model must hold, each side of a column bounded once, and the form that Detect
# names when both readings fail (the fixed one here: its fields are read in place).
MPS_HEAD = "NAME t\nROWS\n N obj\n L r\nCOLUMNS\n x r 1\n"
CASES += [
    ("MPS: a bound set twice", {"twice.mps": (MPS_HEAD + "BOUNDS\n UP bnd x 5\n UP bnd x -5\n"
                                              "ENDATA\n").encode()},
     ["{dir}/twice.mps"], 1, "",
     r"lrabench-solve: {dir}/twice.mps:9:9: a second upper bound for column 'x': UP here, UP on "
     r"line 8 \(read as free MPS\)\n", None),
    ("MPS: an upper bound of -inf", {"inf.mps": (MPS_HEAD + "BOUNDS\n UP bnd x -inf\n"
                                                 "ENDATA\n").encode()},
     ["{dir}/inf.mps"], 1, "",
     r"lrabench-solve: {dir}/inf.mps:8:11: a UP bound of '-inf' leaves the column no value: "
     r"only LO -inf and UP \+inf are infinite bounds; FR makes a column free, MI drops its "
     r"lower bound, PL its upper bound \(read as free MPS\)\n", None),
    ("MPS: only ENDATA", {"endata.mps": b"ENDATA\n"}, ["{dir}/endata.mps"], 1, "",
     r"lrabench-solve: {dir}/endata.mps:1:1: ENDATA before ROWS: an MPS model needs a ROWS "
     r"section, with its objective \(N\) row, and a COLUMNS section\n", None),
    ("MPS: ROWS without its N row", {"non.mps": b"ROWS\nCOLUMNS\nENDATA\n"},
     ["{dir}/non.mps"], 1, "",
     r"lrabench-solve: {dir}/non.mps:1:1: ROWS holds no N row: an MPS model has its objective "
     r"row, even when unused\n", None),
    ("MPS: an empty COLUMNS section is a model", {"nocol.mps": b"ROWS\n N obj\nCOLUMNS\nENDATA\n"},
     ["{dir}/nocol.mps"], 0, "feasible\n", "", None),
    ("MPS: fixed form with a blank field", {"tie.mps": (
        "ROWS\n N  obj\n L  r1\nCOLUMNS\n    x         r1        1.0\n"
        "              r1        2.0\nENDATA\n").encode()},
     ["{dir}/tie.mps"], 1, "",
     r"lrabench-solve: {dir}/tie.mps:6:15: row 'r1' given twice in column 'x' "
     r"\(read as fixed MPS\)\n", None),
]

# An MPS model of 20001 columns and 20000 rows over two columns each, as WIDE below: refused
# while its COLUMNS section is read, so that the fault after it is never reached.
WIDE_MPS = ("ROWS\n N obj\n" + "".join(f" L c{i}\n" for i in range(20000)) + "COLUMNS\n" +
            "".join(f" v{j}" + (f" c{j - 1} 1" if j > 0 else "") +
                    (f" c{j} 1" if j < 20000 else "") + "\n" for j in range(20001)) +
            "BOUNDS\n UP b nowhere 1\n")
CASES.append(("MPS beyond the memory limit, refused as it is read", {"wide.mps": WIDE_MPS.encode()},
              ["{dir}/wide.mps"], 1, "",
              r"lrabench-solve: a problem of \d+ variables and \d+ constraints needs up to about "
              r"[0-9.e+]+ GiB of memory, but only [0-9.e+]+ GiB is free \(limit: [^\n]*\); "
              r"[^\n]*; refused at line \d+ of {dir}/wide.mps, before the rest is read\n", None))

# Tableaux of 20001 variables and 20000 slacks need about 620 GiB, more than this machine has:
# refused at the check-sat, before they are built.
WIDE = "".join(f"(declare-fun v{i} () Real)\n" for i in range(20001)) + "".join(
    f"(assert (<= (+ v{i} v{i + 1}) {i}))\n" for i in range(20000)) + "(check-sat)\n"
CASES.append(("tableaux beyond the memory limit", {"wide.smt2": WIDE.encode()},
              ["{dir}/wide.smt2"], 1, "",
              r"lrabench-solve: a problem of 20001 variables and 20000 constraints needs up to "
              r"about [0-9.e+]+ GiB of memory, but only [0-9.e+]+ GiB is free \(limit: [^\n]*\); "
              r"[^\n]*\n", None))


def main():
    build = sys.argv[1]
    solve = os.path.join(build, "lrabench-solve")
    f = Failures("solve bad input")
    rows = []
    with tempfile.TemporaryDirectory(prefix="lrabench-solve-input-") as scratch:
        for name, files, args, status, out, err, stdin in CASES:
            for file_name, data in files.items():
                path = os.path.join(scratch, file_name)
                if file_name.endswith("/"):
                    os.makedirs(path, exist_ok=True)
                    continue
                with open(path, "wb") as out_file:
                    out_file.write(data)
            argv = [solve] + [a.replace("{dir}", scratch) for a in args]
            p = subprocess.run(argv, input=stdin if stdin is not None else b"",
                               capture_output=True, env=dict(os.environ, OMP_NUM_THREADS="1"),
                               timeout=300)
            got_out = p.stdout.decode(errors="replace")
            got_err = p.stderr.decode(errors="replace")
            ctx = f"{name}: {' '.join(argv)}"
            f.expect_equal(p.returncode, status, ctx, "exit status")
            for stream, pattern, text in (("standard output", out, got_out),
                                          ("standard error", err, got_err)):
                pattern = pattern.replace("{dir}", re.escape(scratch))
                f.expect(re.fullmatch(pattern, text, re.S) is not None, ctx,
                         f"{stream} {text[:300]!r} does not match {pattern!r}")
            # The line shown: the first of standard error, else the last of standard output.
            line = (got_err.split("\n")[0] if got_err.strip() else
                    (got_out.strip().split("\n") or [""])[-1]).replace(scratch + "/", "")
            rows.append((name, p.returncode, line if len(line) < 110 else line[:107] + "..."))
    width = max(len(r[0]) for r in rows)
    for name, status, line in rows:
        print(f"{name:<{width}}  {status}  {line}")
    f.finish()


if __name__ == "__main__":
    main()
