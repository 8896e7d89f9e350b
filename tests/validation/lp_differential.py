#!/usr/bin/env python3
"""Differential test of the MPS export: lrabench's answers against two exact LP solvers.

For every parameter set of the differential test against z3 and cvc5, and for every block K,
lrabench-export --format mps --block K writes the LP of blocks 1 to K of every run. esolver
and glpsol --exact solve each LP; the answer it stands for (feasible with a minimum of obj
below 0: true) must be what lrabench printed on line K of that run. A small table of problems
worked by hand checks the reduction itself: the status and the exact optimum of t_margin
that each solver must report, block by block, and lrabench's lines.

    lp_differential.py --lrabench build/release/lrabench --export build/release/lrabench-export

The problems are solved in parallel processes (--jobs, default: the cores this process may
use); lrabench runs on one thread.
"""

import glob
import os
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))

import lp_solvers  # noqa: E402
from differential import (PARAMETER_SETS, args_text, options_and_peers, report,  # noqa: E402
                          run, solve_with_lrabench)

SOLVERS = ("esolver", "glpsol-exact")

# Worked by hand from the problems that lrabench-inspect prints for the same arguments:
# (what the case shows, the five arguments, the run, and per block either "infeasible" or
# the optimum of t_margin).
HAND_WORKED = [
    # a <= 1 and -a < -1: the LP forces t_margin <= a - 1 <= 0; feasible at t_margin = 0.
    ("strict conflict whose bounds sum to exactly 0", (5, 1, 2, 1, 2), 5, [Fraction(0)]),
    # -a <= 2 and 0 <= 0: t_margin is in no row but t_upper and reaches 1.
    ("no strict constraint", (2, 1, 2, 1, 3), 2, [Fraction(1)]),
    ("no constraints: the row t_upper alone", (1, 3, 0, 1, 10), 1, [Fraction(1)]),
    # Three empty blocks, then 0 < 0 twice and 0 <= 0 twice: t_margin <= 0 from block 4.
    ("range 1: empty blocks, then 0 < 0", (1, 2, 4, 4, 1), 1,
     [Fraction(1), Fraction(1), Fraction(1), Fraction(0)]),
    # -a <= 0 and 2a < -2: 2a + t_margin <= -2 with a >= 0 has no solution at all.
    ("infeasible even with t_margin = 0", (1, 2, 2, 1, 3), 1, ["infeasible"]),
    # 3a - b <= 3, b < -1, -2a - 3b <= 3: a between -(3 + 3b)/2 and 1 + b/3 needs
    # b >= -15/11, and b <= -1 - t_margin, so t_margin <= 4/11.
    ("a fractional optimum, 4/11", (3, 2, 3, 1, 4), 3, [Fraction(4, 11)]),
]


def export_mps(exporter, params, block, directory):
    """Paths of the MPS files of runs 1 .. runs for blocks 1 to block, or a reason why not."""
    status, _, err = run([exporter, "--format", "mps", "--block", str(block), "-o", directory]
                         + [str(p) for p in params])
    if status != 0:
        return None, f"lrabench-export exited with {status}: {err.strip()}"
    paths = sorted(glob.glob(os.path.join(directory, "run-*.mps")))
    if len(paths) != params[0]:
        return None, f"lrabench-export wrote {len(paths)} MPS files, not {params[0]}"
    return paths, None


def solve(solver, path):
    """(status, objective) of one LP, or (None, reason)."""
    out = f"{path}.{solver}.out"
    status, _, err = run(lp_solvers.command(solver, path, out))
    if status != 0 or not os.path.isfile(out):
        return None, f"exit {status}: {err.strip()[-300:]}"
    with open(out) as f:
        return lp_solvers.read_result(solver, f.read())


def hand_checks(name, params, run_index, worked, lines, results):
    """Messages where lrabench or a solver differs from the table of hand-worked cases."""
    where = f"[{name}] lrabench {args_text(params)}, run {run_index}"
    findings = []
    want_lines = ["false" if w == "infeasible" or w == 0 else "true" for w in worked]
    if lines[run_index - 1] != want_lines:
        findings.append(f"WRONG {where}: lrabench printed {lines[run_index - 1]}, "
                        f"worked by hand {want_lines}")
    for block, want in enumerate(worked, 1):
        for solver in SOLVERS:
            status, objective = results[(block, run_index, solver)]
            if want == "infeasible":
                ok = status == "infeasible"
            elif solver == "esolver":
                ok = status == "optimal" and objective == -want
            else:
                ok = status == "optimal" and abs(objective + want) <= Fraction(1, 10**9)
            if not ok:
                findings.append(f"WRONG {where}, block {block}: {solver} {status} {objective}, "
                                f"worked by hand {want if want == 'infeasible' else -want} "
                                f"for obj")
    return findings


def main():
    options = options_and_peers(__doc__, "lp differential", ("esolver", "glpsol"))
    if options is None:
        return 1

    sets = [(name, params, None, None) for name, params in PARAMETER_SETS]
    sets += [("hand-worked: " + name, params, run_index, worked)
             for name, params, run_index, worked in HAND_WORKED]
    start = time.time()
    failures = []
    lps = sat = problems = 0
    with tempfile.TemporaryDirectory(prefix="lrabench-lp-differential-") as scratch, \
            ThreadPoolExecutor(max_workers=options.jobs) as pool:
        prepared = []
        for index, (name, params, run_index, worked) in enumerate(sets):
            blocks = params[3]
            exports = [pool.submit(export_mps, options.export, params, block,
                                   os.path.join(scratch, f"set-{index:02d}", f"block-{block}"))
                       for block in range(1, blocks + 1)]
            prepared.append((name, params, run_index, worked,
                             pool.submit(solve_with_lrabench, options.lrabench, params),
                             exports))
        for name, params, run_index, worked, lines_job, exports in prepared:
            lines, why = lines_job.result()
            if lines is None:
                failures.append(f"FAILURE [{name}] lrabench {args_text(params)}: {why}")
                continue
            jobs = {}
            for block, export_job in enumerate(exports, 1):
                paths, why_not = export_job.result()
                if paths is None:
                    failures.append(f"FAILURE [{name}] lrabench {args_text(params)}, "
                                    f"block {block}: {why_not}")
                    continue
                for r, path in enumerate(paths, 1):
                    for solver in SOLVERS:
                        jobs[(block, r, solver)] = pool.submit(solve, solver, path)
            results = {key: job.result() for key, job in jobs.items()}
            for (block, r, solver), (status, objective) in sorted(results.items()):
                where = f"[{name}] lrabench {args_text(params)}, run {r}, block {block}"
                got = lp_solvers.answer(status, objective)
                want = lines[r - 1][block - 1]
                if got is None:
                    failures.append(f"FAILURE {where}: {solver} gave no answer: {objective}")
                elif ("true" if got else "false") != want:
                    failures.append(f"DISAGREEMENT {where}: lrabench {want}, {solver} "
                                    f"{status} with obj {objective}")
            if worked is not None and len(results) == len(SOLVERS) * params[0] * params[3]:
                failures += hand_checks(name, params, run_index, worked, lines, results)
            problems += len(lines)
            lps += sum(len(run_lines) for run_lines in lines)
            sat += sum(run_lines.count("true") for run_lines in lines)

    return report(failures, f"lp differential: {problems} problems ({len(sets)} parameter "
                            f"sets, {len(HAND_WORKED)} of them worked by hand), {lps} LPs, one "
                            f"per block prefix ({sat} true, {lps - sat} false), each solved by "
                            f"{' and '.join(SOLVERS)} in {time.time() - start:.1f} s")


if __name__ == "__main__":
    sys.exit(main())
