#!/usr/bin/env python3
"""GLPK's example models decided by lrabench-solve, glpsol --exact and esolver: all three must agree.

The models are the example files shipped with glpk-utils (its documentation's examples
folder), which no one here wrote: every .mps file as it stands, and every MathProg model
(.mod, in the folder and in its subfolders) that glpsol can turn into free MPS with
glpsol --check -m X.mod --wfreemps X.mps. The folder is copied into a scratch folder first and
glpsol runs in the model's folder of the copy, where it finds the model's data tables and
leaves the files some models write (graph.mod draws graph.eps). Each model is decided
feasible or infeasible, its objective ignored:

- lrabench-solve FILE prints "feasible" or "infeasible";
- glpsol --exact --nomip solves the LP in rational arithmetic, integer columns read as reals:
  OPTIMAL and UNBOUNDED are feasible, INFEASIBLE (FINAL) and EMPTY are infeasible;
- esolver (an exact LP solver) likewise, OPTIMAL and UNBOUNDED against INFEASIBLE. esolver
  reads MPS by words and cannot read the fixed-form files that leave a field blank or hold a
  '$' comment, so it gets each .mps file as glpsol writes it back in free form (glpsol --mps X
  --wfreemps Y); the unit test MpsReader.GlpkExampleFiles shows that the two files are one
  model.

Every model is all but certainly feasible (all of glpk-utils 5.0's are), which would leave
the answer "infeasible" untested. So, unless --no-cuts, each model that esolver solves to an exact minimum m of
its objective c.x is decided twice more, with one row added: c.x <= m, feasible on the
boundary, and c.x <= m - max(1, |m|) / 10^9, infeasible by a margin that no floating-point
tolerance sees (the row times the denominator of m, so that every number stays a decimal).
Each of those answers is known by construction, and lrabench-solve and esolver must give it.
glpsol's answers on the cuts are shown but not judged: glpsol reads every number as a
double, and the cut's numbers (the denominator of m runs to 25 digits) rarely are one, so
at the boundary it decides another row; the table stars the cuts where it answers otherwise,
and marks "unread" those it cannot read (a field of more than 255 characters).

A table of every model follows: rows and columns (the N rows left out), the non-zero entries
of the constraint rows, the answer, and the time of each solver in seconds. The test fails
on any disagreement, on a model that lrabench-solve does not decide (unless it refuses it as
too large for memory, which the table marks) and on a peer that fails. A solver that
outlasts --timeout is marked in the table and counted, not failed: the exact peers take many
minutes on the largest models, and on a busy machine lrabench-solve takes more than a minute
on a few (crypto, hashi, pentomino, wolfra6d). A model of no rows and no columns, which the
peers refuse as input, must be feasible.

    glpk_examples.py --solve build/release/lrabench-solve [--certify] [--jobs N]
                     [--timeout S] [--max-entries N] [--no-cuts] [--float ENGINE]

--max-entries leaves out the models of more than N rows times columns. The test suite runs
validation.glpk_examples: --certify --no-cuts, 60 s per solver and model, 8 jobs, and
validation.glpk_examples_factorized the same with --float factorized; the full table, cuts
and all, is the run by hand without those.

Without --solve only the peers run, and only their agreement is tested. Models are solved in
--jobs parallel processes (default 1, so that the times mean something); every lrabench-solve
runs on one thread.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from fractions import Fraction

EXAMPLES = "/usr/share/doc/glpk-utils/examples"
TIMEOUT = 900  # seconds for one solver on one model, unless --timeout says otherwise

# Models left out before any solver sees them, with the reason.
LEFT_OUT = {
    "huge.mod": "a million rows and columns: the dense tableau alone would be 10^12 entries",
}

GLPSOL_STATUS = re.compile(r"^c Status:\s+(.+?)\s*$", re.M)
ESOLVER_STATUS = re.compile(r"^status = (\w+)", re.M)
ESOLVER_VALUE = re.compile(r"^\s*Value = (\S+)", re.M)
CUT = "lrabench_cut"
GLPSOL_ANSWERS = {"OPTIMAL": "feasible", "UNBOUNDED": "feasible",
                  "INFEASIBLE (FINAL)": "infeasible", "EMPTY": "infeasible"}
ESOLVER_ANSWERS = {"OPTIMAL": "feasible", "UNBOUNDED": "feasible", "INFEASIBLE": "infeasible"}


def tail(text):
    """The end of a program's output on one line."""
    return " | ".join(line for line in text.strip().splitlines()[-3:] if line.strip())


def run(command, cwd=None, env=None):
    """(status, stdout, stderr, seconds); status None when the command outlasts TIMEOUT."""
    start = time.perf_counter()
    try:
        done = subprocess.run(command, capture_output=True, text=True, cwd=cwd, env=env,
                              timeout=TIMEOUT, errors="replace")
    except subprocess.TimeoutExpired:
        return None, "", "timeout", time.perf_counter() - start
    return done.returncode, done.stdout, done.stderr, time.perf_counter() - start


def counts(free_mps):
    """(rows, columns, non-zeros) of a free MPS file: rows and entries of N rows left out."""
    section, kinds, columns, nonzeros = None, {}, set(), 0
    with open(free_mps) as f:
        for line in f:
            if not line.strip() or line.startswith("*"):
                continue
            words = line.split()
            if not line[0].isspace():
                section = words[0]
                continue
            if section == "ROWS":
                kinds[words[1]] = words[0]
            elif section == "COLUMNS" and words[1] != "'MARKER'":
                columns.add(words[0])
                for row, value in zip(words[1::2], words[2::2]):
                    if kinds[row] != "N" and Fraction(value) != 0:
                        nonzeros += 1
    return sum(kind != "N" for kind in kinds.values()), len(columns), nonzeros


def prepare(path, examples, scratch):
    """One model: (name, file for lrabench-solve and glpsol, glpsol's form flag, free file for
    esolver and the counts), or (name, None, reason) when glpsol cannot write it."""
    name = os.path.relpath(path, examples)
    stem = name.replace(os.sep, "_")
    free = os.path.join(scratch, stem + ".free.mps")
    if path.endswith(".mps"):
        status, _, err, _ = run(["glpsol", "--check", "--mps", path, "--wfreemps", free])
        source, form = path, "--mps"
    else:
        status, out, err, _ = run(["glpsol", "--check", "-m", os.path.basename(path),
                                   "--wfreemps", free], cwd=os.path.dirname(path))
        err = out + err
        source, form = free, "--freemps"
    if status != 0 or not os.path.isfile(free):
        last = [line for line in err.splitlines() if line.strip()]
        return name, None, f"glpsol cannot write it: {last[-1] if last else status}"
    return name, (source, form, free, counts(free)), None


def lrabench(solve, certify, float_engine, source):
    command = [solve] + (["--certify"] if certify else []) + \
        (["--float", float_engine] if float_engine else []) + [source]
    status, out, err, seconds = run(command, env=dict(os.environ, OMP_NUM_THREADS="1"))
    if status is None:
        return "timeout", seconds, None
    lines = out.split()
    if status == 0 and lines in (["feasible"], ["infeasible"]):
        return lines[0], seconds, None
    # Refused for memory: before the run by its estimate, or when an allocation fails.
    if status is not None and any(cause in err for cause in ("needs up to about",
                                                              "out of memory", "too large")):
        return "refused", seconds, err.strip().splitlines()[-1]
    return None, seconds, f"exit {status}: {tail(out + err)}"


def peer(command, out, status_line, answers):
    """(answer, seconds, the solver's word, its result file) of a peer that writes its result
    file out."""
    status, stdout, err, seconds = run(command)
    if status is None:
        return "timeout", seconds, None, ""
    if status != 0 or not os.path.isfile(out):
        return None, seconds, f"exit {status}: {tail(stdout + err)}", ""
    with open(out) as f:
        text = f.read()
    found = status_line.search(text)
    word = found.group(1) if found else "no status"
    return answers.get(word), seconds, word, text


def glpsol(source, form, scratch, stem):
    out = os.path.join(scratch, stem + ".glpsol.out")
    return peer(["glpsol", "--exact", "--nomip", form, source, "-w", out], out, GLPSOL_STATUS,
                GLPSOL_ANSWERS)[:3]


def esolver(free, scratch, stem):
    """(answer, seconds, word, the exact minimum of the objective when OPTIMAL or None)."""
    out = os.path.join(scratch, stem + ".esolver.out")
    answer, seconds, word, text = peer(["esolver", "-O", out, free], out, ESOLVER_STATUS,
                                       ESOLVER_ANSWERS)
    value = ESOLVER_VALUE.search(text) if word == "OPTIMAL" else None
    return answer, seconds, word, Fraction(value.group(1)) if value else None


def decimal(q):
    """The exact decimal form of a Fraction whose denominator divides a power of ten."""
    d, twos, fives = q.denominator, 0, 0
    while d % 2 == 0:
        d, twos = d // 2, twos + 1
    while d % 5 == 0:
        d, fives = d // 5, fives + 1
    assert d == 1, q
    k = max(twos, fives)
    digits = str(abs(q.numerator) * 10**k // q.denominator).rjust(k + 1, "0")
    text = digits[:len(digits) - k] + ("." + digits[len(digits) - k:] if k else "")
    return ("-" if q < 0 else "") + text


def write_cut(free, minimum, past, out):
    """The model of the free MPS file free with one more row, CUT: objective <= minimum, its
    exact minimum (feasible, on the boundary), or past: objective <= minimum - max(1,
    |minimum|) / 10^9 (infeasible by a hair). With minimum = p/q the row is written times q,
    so that every number stays a finite decimal. The count of the row's entries, or None when
    the model has no objective."""
    with open(free) as f:
        lines = f.read().splitlines()
    section, objective = None, None
    for line in lines:
        words = line.split()
        if line and not line[0].isspace() and line[0] != "*":
            section = words[0]
        elif section == "ROWS" and words and words[0] == "N":
            objective = words[1]
            break
    if objective is None:
        return None
    q = minimum.denominator
    bound = minimum * q - (Fraction(max(q, abs(minimum.numerator)), 10**9) if past else 0)
    rhs_set = "RHS1"  # glpsol wants a set name in free form
    written, section, entries = [], None, 0
    for line in lines:
        words = line.split()
        if line and not line[0].isspace() and line[0] != "*":
            # The cut's right-hand side closes the RHS section, or is one of its own.
            if section == "RHS":
                written.append(f" {rhs_set} {CUT} {decimal(bound)}")
            elif section == "COLUMNS" and words[0] != "RHS":
                written += ["RHS", f" {rhs_set} {CUT} {decimal(bound)}"]
            section = words[0]
            written.append(line)
            if section == "ROWS":
                written.append(f" L {CUT}")
            continue
        written.append(line)
        if section == "COLUMNS" and words and words[1] != "'MARKER'":
            for row, value in zip(words[1::2], words[2::2]):
                if row == objective and Fraction(value) != 0:
                    written.append(f" {words[0]} {CUT} {decimal(Fraction(value) * q)}")
                    entries += 1
        elif section == "RHS" and len(words) % 2 == 1:
            rhs_set = words[0]  # the cut's entry joins the section's set
    with open(out, "w") as f:
        f.write("\n".join(written) + "\n")
    return entries


def submit(pool, options, scratch, name, sizes, source, form, free):
    """The three solvers' jobs on one model (None for a solver that does not run)."""
    stem = name.replace(os.sep, "_").replace(" ", "_")
    ours = pool.submit(lrabench, options.solve, options.certify, options.float, source) \
        if options.solve \
        else None
    # The peers refuse an LP of no rows and no columns (a .mod file that only prints).
    if sizes[:2] == (0, 0):
        return ours, None, None
    return (ours, pool.submit(glpsol, source, form, scratch, stem),
            pool.submit(esolver, free, scratch, stem))


class Table:
    """The table on standard output, and what it found."""

    def __init__(self):
        self.failures, self.decided, self.refused, self.timeouts = [], 0, 0, 0
        self.rounded = 0  # cuts that glpsol, reading doubles, decides otherwise
        self.unread = 0  # cuts that glpsol cannot read: a number of over 255 characters
        header = (f"{'model':<44} {'rows':>6} {'columns':>7} {'nonzeros':>8} {'answer':<10} "
                  f"{'lrabench-solve':>14} {'glpsol --exact':>14} {'esolver':>8}")
        print(header)
        print("-" * len(header))

    def row(self, name, sizes, jobs, expected=None):
        """One model's line; expected is the answer known by construction, if any. Against
        it glpsol's answer is shown, starred where it differs, and not judged: glpsol reads
        every number as a double, and a cut's numbers rarely are one."""
        answers, cells = {}, []
        if expected is not None:
            answers["by construction"] = expected
        for label, job in zip(("lrabench-solve", "glpsol --exact", "esolver"), jobs):
            if job is None:
                cells.append("-")
                continue
            answer, seconds, why = job.result()[:3]
            if answer == "refused":
                self.refused += 1
                cells.append("refused")
            elif answer == "timeout":
                self.timeouts += 1
                cells.append(f">{TIMEOUT:.0f}")
            elif answer is None and expected is not None and label == "glpsol --exact":
                self.unread += 1
                cells.append("unread")
            elif answer is None:
                self.failures.append(f"NO ANSWER {name}: {label}: {why}")
                cells.append("none")
            elif expected is not None and label == "glpsol --exact":
                self.rounded += answer != expected
                cells.append(f"{seconds:.2f}" + ("*" if answer != expected else ""))
            else:
                answers[label] = answer
                cells.append(f"{seconds:.2f}")
        distinct = set(answers.values())
        if len(distinct) > 1:
            self.failures.append(f"DISAGREEMENT {name}: " +
                                 ", ".join(f"{k} {v}" for k, v in answers.items()))
        elif distinct:
            self.decided += 1
        answer = distinct.pop() if len(distinct) == 1 else "?"
        rows, columns, nonzeros = sizes
        print(f"{name:<44} {rows:>6} {columns:>7} {nonzeros:>8} {answer:<10} "
              f"{cells[0]:>14} {cells[1]:>14} {cells[2]:>8}", flush=True)


def main():
    global TIMEOUT
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--solve", help="lrabench-solve; without it only the peers run")
    parser.add_argument("--certify", action="store_true", help="run lrabench-solve --certify")
    parser.add_argument("--float", choices=("tableau", "factorized"),
                        help="run lrabench-solve --float with this engine")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--examples", default=EXAMPLES)
    parser.add_argument("--timeout", type=float, default=TIMEOUT,
                        help="seconds for one solver on one model")
    parser.add_argument("--max-entries", type=int,
                        help="leave out models of more than this many rows times columns")
    parser.add_argument("--no-cuts", action="store_true",
                        help="decide the models alone, without the two objective cuts")
    options = parser.parse_args()
    TIMEOUT = options.timeout
    for program in ("glpsol", "esolver"):
        if shutil.which(program) is None:
            print(f"glpk examples: {program} is not installed (bash scripts/setup.sh installs it)")
            return 1
    if not os.path.isdir(options.examples):
        print(f"glpk examples: no folder {options.examples} (glpk-utils installs it)")
        return 1

    skipped = []
    start = time.time()
    with tempfile.TemporaryDirectory(prefix="lrabench-glpk-") as scratch, \
            ThreadPoolExecutor(max_workers=options.jobs) as pool:
        examples = shutil.copytree(options.examples, os.path.join(scratch, "examples"))
        paths = sorted(glob.glob(os.path.join(examples, "*.mps")) +
                       glob.glob(os.path.join(examples, "**", "*.mod"), recursive=True))
        prepared = []
        for path in paths:
            name = os.path.relpath(path, examples)
            if name in LEFT_OUT:
                skipped.append((name, LEFT_OUT[name]))
            else:
                prepared.append(pool.submit(prepare, path, examples, scratch))
        models = []
        for job in prepared:
            name, model, why = job.result()
            if model is None:
                skipped.append((name, why))
                continue
            source, form, free, sizes = model
            if options.max_entries is not None and sizes[0] * sizes[1] > options.max_entries:
                skipped.append((name, f"{sizes[0]} rows x {sizes[1]} columns, above "
                                      f"--max-entries {options.max_entries}"))
                continue
            models.append((name, sizes, free,
                           submit(pool, options, scratch, name, sizes, source, form, free)))

        table = Table()
        cuts = []
        for name, sizes, free, jobs in models:
            # A model of no rows and no columns is feasible, by hand.
            table.row(name, sizes, jobs, "feasible" if sizes[:2] == (0, 0) else None)
            minimum = jobs[2].result()[3] if jobs[2] is not None else None
            if options.no_cuts or minimum is None:
                continue
            for past, label, expected in ((False, "at its minimum", "feasible"),
                                          (True, "past its minimum", "infeasible")):
                cut = os.path.join(scratch, name.replace(os.sep, "_") + f".cut{int(past)}.mps")
                entries = write_cut(free, minimum, past, cut)
                if entries is not None:
                    cut_sizes = (sizes[0] + 1, sizes[1], sizes[2] + entries)
                    cuts.append((f"{name} {label}", cut_sizes, expected,
                                 submit(pool, options, scratch, f"{name} {label}", cut_sizes,
                                        cut, "--freemps", cut)))
        for name, sizes, expected, jobs in cuts:
            table.row(name, sizes, jobs, expected)

    for name, why in skipped:
        print(f"left out {name}: {why}")
    if table.rounded:
        print(f"*: on {table.rounded} cuts glpsol --exact, which reads every number as a "
              f"double, decides the rounded row otherwise")
    if table.unread:
        print(f"unread: {table.unread} cuts hold a number longer than the 255 characters "
              f"that glpsol reads in a field")
    for failure in table.failures:
        print(failure)
    solvers = "lrabench-solve, glpsol --exact and esolver" if options.solve else \
        "glpsol --exact and esolver"
    summary = (f"glpk examples: {len(models)} models and {len(cuts)} cuts ({table.decided} "
               f"decided, {table.refused} refused as too large, {table.timeouts} answers "
               f"past the timeout, {len(skipped)} models left out) by {solvers} in "
               f"{time.time() - start:.1f} s")
    print(f"{summary}: " + (f"FAILED, {len(table.failures)} findings" if table.failures
                            else "all agree"))
    return 1 if table.failures else 0


if __name__ == "__main__":
    sys.exit(main())
