#!/usr/bin/env python3
"""GLPK's example models decided by lrabench-solve, glpsol --exact and esolver: all three must agree.

The models are the example files shipped with glpk-utils (its documentation's examples
folder), which no one here wrote: every .mps file as it stands, and every MathProg model
(.mod, in the folder and in its subfolders) that glpsol can turn into free MPS with
glpsol --check -m X.mod --wfreemps X.mps, run in the model's own folder so that it finds its
data tables. Each model is decided feasible or infeasible, its objective ignored:

- lrabench-solve FILE prints "feasible" or "infeasible";
- glpsol --exact --nomip solves the LP in rational arithmetic, integer columns read as reals:
  OPTIMAL and UNBOUNDED are feasible, INFEASIBLE (FINAL) and EMPTY are infeasible;
- esolver (an exact LP solver) likewise, OPTIMAL and UNBOUNDED against INFEASIBLE. esolver
  reads MPS by words and cannot read the fixed-form files that leave a field blank or hold a
  '$' comment, so it gets each .mps file as glpsol writes it back in free form (glpsol --mps X
  --wfreemps Y); the unit test MpsReader.GlpkExampleFiles shows that the two files are one
  model.

A table of every model follows: rows and columns (the N rows left out), the non-zero entries
of the constraint rows, the answer, and the time of each solver in seconds. The test fails
on any disagreement, on a model that lrabench-solve does not decide (unless it refuses it as
too large for memory, which the table marks) and on a peer that fails. A peer that outlasts
--timeout is marked in the table and counted, not failed: the exact peers take many minutes
on the largest models. A model of no rows and no columns, which the peers refuse as input,
must be feasible.

    glpk_examples.py --solve build/release/lrabench-solve [--certify] [--jobs N]
                     [--timeout S] [--max-entries N]

--max-entries leaves out the models of more than N rows times columns (the test suite keeps
to the small ones; the full table is the run without it).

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


def prepare(path, scratch):
    """One model: (name, file for lrabench-solve and glpsol, glpsol's form flag, free file for
    esolver and the counts), or (name, None, reason) when glpsol cannot write it."""
    name = os.path.relpath(path, EXAMPLES)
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


def lrabench(solve, certify, source):
    command = [solve] + (["--certify"] if certify else []) + [source]
    status, out, err, seconds = run(command, env=dict(os.environ, OMP_NUM_THREADS="1"))
    lines = out.split()
    if status == 0 and lines in (["feasible"], ["infeasible"]):
        return lines[0], seconds, None
    if status is not None and ("out of memory" in err or "too large" in err):
        return "refused", seconds, err.strip().splitlines()[-1]
    return None, seconds, f"exit {status}: {tail(out + err)}"


def peer(command, out, status_line, answers):
    """(answer, seconds, the solver's word) of a peer that writes its result file out."""
    status, stdout, err, seconds = run(command)
    if status is None:
        return "timeout", seconds, None
    if status != 0 or not os.path.isfile(out):
        return None, seconds, f"exit {status}: {tail(stdout + err)}"
    with open(out) as f:
        found = status_line.search(f.read())
    word = found.group(1) if found else "no status"
    return answers.get(word), seconds, word


def glpsol(source, form, scratch, stem):
    out = os.path.join(scratch, stem + ".glpsol.out")
    return peer(["glpsol", "--exact", "--nomip", form, source, "-w", out], out, GLPSOL_STATUS,
                GLPSOL_ANSWERS)


def esolver(free, scratch, stem):
    out = os.path.join(scratch, stem + ".esolver.out")
    return peer(["esolver", "-O", out, free], out, ESOLVER_STATUS, ESOLVER_ANSWERS)


def main():
    global TIMEOUT
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--solve", help="lrabench-solve; without it only the peers run")
    parser.add_argument("--certify", action="store_true", help="run lrabench-solve --certify")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--examples", default=EXAMPLES)
    parser.add_argument("--timeout", type=float, default=TIMEOUT,
                        help="seconds for one solver on one model")
    parser.add_argument("--max-entries", type=int,
                        help="leave out models of more than this many rows times columns")
    options = parser.parse_args()
    TIMEOUT = options.timeout
    for program in ("glpsol", "esolver"):
        if shutil.which(program) is None:
            print(f"glpk examples: {program} is not installed (bash scripts/setup.sh installs it)")
            return 1
    if not os.path.isdir(options.examples):
        print(f"glpk examples: no folder {options.examples} (glpk-utils installs it)")
        return 1

    paths = sorted(glob.glob(os.path.join(options.examples, "*.mps")) +
                   glob.glob(os.path.join(options.examples, "**", "*.mod"), recursive=True))
    failures, skipped = [], []
    start = time.time()
    with tempfile.TemporaryDirectory(prefix="lrabench-glpk-") as scratch, \
            ThreadPoolExecutor(max_workers=options.jobs) as pool:
        models = []
        for path in paths:
            name = os.path.relpath(path, options.examples)
            if name in LEFT_OUT:
                skipped.append((name, LEFT_OUT[name]))
                continue
            models.append(pool.submit(prepare, path, scratch))
        jobs = []
        for job in models:
            name, model, why = job.result()
            if model is None:
                skipped.append((name, why))
                continue
            source, form, free, sizes = model
            if options.max_entries is not None and sizes[0] * sizes[1] > options.max_entries:
                skipped.append((name, f"{sizes[0]} rows x {sizes[1]} columns, above "
                                      f"--max-entries {options.max_entries}"))
                continue
            stem = name.replace(os.sep, "_")
            ours = (pool.submit(lrabench, options.solve, options.certify, source)
                    if options.solve else None)
            # A model of no rows and no columns (a .mod file that only prints) is feasible,
            # by hand; the peers refuse an empty LP.
            if sizes[:2] == (0, 0):
                jobs.append((name, sizes, ours, None, None))
                continue
            jobs.append((name, sizes, ours, pool.submit(glpsol, source, form, scratch, stem),
                         pool.submit(esolver, free, scratch, stem)))

        header = (f"{'model':<34} {'rows':>6} {'columns':>7} {'nonzeros':>8} {'answer':<10} "
                  f"{'lrabench-solve':>14} {'glpsol --exact':>14} {'esolver':>8}")
        print(header)
        print("-" * len(header))
        decided = refused = timeouts = 0
        for name, (rows, columns, nonzeros), ours, theirs_g, theirs_e in jobs:
            answers = {}
            cells = []
            for label, job in (("lrabench-solve", ours), ("glpsol --exact", theirs_g),
                               ("esolver", theirs_e)):
                if job is None:
                    cells.append("-")
                    continue
                answer, seconds, why = job.result()
                if answer == "refused":
                    refused += 1
                    cells.append("refused")
                    continue
                if answer == "timeout":
                    timeouts += 1
                    cells.append(f">{TIMEOUT:.0f}")
                    continue
                if answer is None:
                    failures.append(f"NO ANSWER {name}: {label}: {why}")
                    cells.append("none")
                    continue
                answers[label] = answer
                cells.append(f"{seconds:.2f}")
            if theirs_g is None:
                answers["worked by hand"] = "feasible"
            distinct = set(answers.values())
            if len(distinct) > 1:
                failures.append(f"DISAGREEMENT {name}: " +
                                ", ".join(f"{k} {v}" for k, v in answers.items()))
            elif distinct:
                decided += 1
            answer = distinct.pop() if len(distinct) == 1 else "?"
            print(f"{name:<34} {rows:>6} {columns:>7} {nonzeros:>8} {answer:<10} "
                  f"{cells[0]:>14} {cells[1]:>14} {cells[2]:>8}")

    for name, why in skipped:
        print(f"left out {name}: {why}")
    for failure in failures:
        print(failure)
    solvers = "lrabench-solve, glpsol --exact and esolver" if options.solve else \
        "glpsol --exact and esolver"
    summary = (f"glpk examples: {len(jobs)} models ({decided} decided, {refused} refused as "
               f"too large, {timeouts} peer answers past the timeout, {len(skipped)} left out) "
               f"by {solvers} in {time.time() - start:.1f} s")
    print(f"{summary}: "
          f"{'FAILED, ' + str(len(failures)) + ' findings' if failures else 'all agree'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
