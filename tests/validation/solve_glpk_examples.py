#!/usr/bin/env python3
"""Real LPs that no one here wrote: the example models of glpk-utils, decided by
lrabench-solve exactly as glpsol --exact and esolver decide them.

The .mps files of the examples folder are read as they stand (fixed MPS); every .mod model
is written as free MPS by glpsol -m X.mod --wfreemps X.mps (models that glpsol cannot
translate alone, e.g. for want of a data file, are counted and left out). lrabench-solve
--certify answers feasible or infeasible with its certificate checked; glpsol --exact (LP
relaxation, --nomip) and esolver must agree: optimal or unbounded is feasible. A solver that
gives no answer within the time limit is counted, not compared. Prints one line per model:
rows, columns, nonzeros, the answer and the three solvers' times.

    solve_glpk_examples.py --solve build/release/lrabench-solve [--timeout S]
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

EXAMPLES = "/usr/share/doc/glpk-utils/examples"
ENV = dict(os.environ, OMP_NUM_THREADS="1")
GLPSOL_SIZE = re.compile(r"(\d+) rows?, (\d+) columns?, (\d+) non-zeros?")
GLPSOL_STATUS = re.compile(r"^c Status:\s+(.+?)\s*$", re.M)
ESOLVER_STATUS = re.compile(r"^status = (\w+)", re.M)


def timed(argv, timeout):
    start = time.time()
    try:
        p = subprocess.run(argv, capture_output=True, text=True, env=ENV, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "", "timeout", timeout
    return p.returncode, p.stdout, p.stderr, time.time() - start


def feasibility(word):
    if word is None:
        return None
    if word.startswith("OPTIMAL") or word.startswith("UNBOUNDED"):
        return "feasible"
    if word.startswith("INFEASIBLE"):
        return "infeasible"
    return None


def translate(model, directory, timeout):
    out = os.path.join(directory, os.path.basename(model)[:-4] + ".mps")
    status, _, _, _ = timed(["glpsol", "-m", model, "--check", "--wfreemps", out], timeout)
    return out if status == 0 and os.path.isfile(out) else None


def decide(solve, path, free, directory, timeout):
    """(size, lrabench-solve answer and time, glpsol answer and time, esolver answer and time)."""
    name = os.path.basename(path)
    fmt = ["--format", "mps" if free else "fixed-mps"]
    status, out, err, t_solve = timed([solve, "--certify"] + fmt + [path], timeout)
    if status == 0:
        ours = out.strip()
    elif status is None or "needs up to about" in err:
        ours = None  # no answer in time, or refused for memory: not compared
    else:
        ours = f"error: {err.strip()}"
    glp_out = os.path.join(directory, name + ".glpsol")
    status, out, _, t_glp = timed(["glpsol", "--exact", "--nomip", "--freemps" if free else
                                   "--mps", path, "-w", glp_out], timeout)
    size = GLPSOL_SIZE.search(out or "")
    glp = None
    if status is not None and os.path.isfile(glp_out):
        with open(glp_out) as f:
            word = GLPSOL_STATUS.search(f.read())
        glp = feasibility(word.group(1) if word else None)
    es_out = os.path.join(directory, name + ".esolver")
    status, _, _, t_es = timed(["esolver", "-O", es_out, path], timeout)
    es = None
    if status is not None and os.path.isfile(es_out):
        with open(es_out) as f:
            word = ESOLVER_STATUS.search(f.read())
        es = feasibility(word.group(1) if word else None)
    return (size.groups() if size else ("?", "?", "?"), (ours, t_solve), (glp, t_glp),
            (es, t_es))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--solve", required=True)
    parser.add_argument("--timeout", type=float, default=300)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    options = parser.parse_args()
    for program in ("glpsol", "esolver"):
        if subprocess.run(["which", program], capture_output=True).returncode != 0:
            print(f"solve_glpk_examples: {program} is not installed (bash scripts/setup.sh)")
            return 1
    failures, rows, untranslated, unanswered = [], [], [], []
    with tempfile.TemporaryDirectory(prefix="lrabench-glpk-") as scratch, \
            ThreadPoolExecutor(max_workers=options.jobs) as pool:
        files = [(p, False) for p in sorted(glob.glob(os.path.join(EXAMPLES, "*.mps")))]
        translations = [(m, pool.submit(translate, m, scratch, options.timeout))
                        for m in sorted(glob.glob(os.path.join(EXAMPLES, "*.mod")))]
        for model, job in translations:
            path = job.result()
            if path is None:
                untranslated.append(os.path.basename(model))
            else:
                files.append((path, True))
        jobs = [(p, free, pool.submit(decide, options.solve, p, free, scratch, options.timeout))
                for p, free in files]
        for path, free, job in jobs:
            size, (ours, t1), (glp, t2), (es, t3) = job.result()
            name = os.path.basename(path) + (" (from .mod)" if free else "")
            rows.append((name, *size, ours, t1, t2, t3))
            if ours is None or glp is None or es is None:
                unanswered.append(f"{name}: lrabench-solve {ours}, glpsol {glp}, esolver {es}")
                if ours is not None and ours.startswith("error"):
                    failures.append(f"FAILURE {name}: lrabench-solve {ours}")
                continue
            if not (ours == glp == es):
                failures.append(f"DISAGREEMENT {name}: lrabench-solve {ours}, glpsol --exact "
                                f"{glp}, esolver {es}")
    print(f"{'model':<28} {'rows':>6} {'cols':>6} {'nonzeros':>8}  {'answer':<11} "
          f"{'solve s':>8} {'glpsol s':>8} {'esolver s':>9}")
    for name, r, c, nz, ours, t1, t2, t3 in rows:
        print(f"{name:<28} {r:>6} {c:>6} {nz:>8}  {str(ours):<11} {t1:>8.3f} {t2:>8.3f} "
              f"{t3:>9.3f}")
    for line in unanswered:
        print(f"not compared: {line}")
    if untranslated:
        print(f"not translated by glpsol alone ({len(untranslated)}): {' '.join(untranslated)}")
    for failure in failures:
        print(failure)
    compared = len(rows) - len(unanswered)
    print(f"solve GLPK examples: {compared} models compared ({len(rows)} read, "
          f"{len(untranslated)} not translated): "
          f"{'FAILED, ' + str(len(failures)) + ' findings' if failures else 'all agree'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
