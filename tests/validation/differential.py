#!/usr/bin/env python3
"""Differential test: lrabench's answers against two independent SMT solvers.

For every parameter set of the table, lrabench solves the generated problems and
lrabench-export writes the same problems as incremental SMT-LIB 2 scripts, one per run. z3
and cvc5 answer every script; line b of run r must read "sat" where lrabench printed "true"
for block b of run r and "unsat" where it printed "false". Any other answer, a missing line
or a disagreement fails the test and is named by its parameters, run and block.

    differential.py --lrabench build/release/lrabench --export build/release/lrabench-export

The problems are solved in parallel processes (--jobs, default: the cores this process may use); every
lrabench process runs its pivots on one thread, since thread counts are checked elsewhere.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

# (what the set covers, (runs, numVars, numConstraints, numBlocks, range)).
# z3 4.8 spends minutes on some unsatisfiable problems of 20 variables and 40 constraints,
# so the medium sets keep to at most 25 variables with about as many constraints, or 15
# variables with 30 constraints.
PARAMETER_SETS = [
    ("range 1: zero coefficients, zero bounds", (20, 3, 6, 3, 1)),
    ("no constraints: one check of nothing", (5, 4, 0, 1, 10)),
    ("no constraints, no variables", (2, 0, 0, 1, 5)),
    ("numBlocks == numConstraints: empty first block", (20, 3, 6, 6, 5)),
    ("no variables: constant constraints", (20, 0, 5, 2, 10)),
    ("one block holds every constraint", (20, 4, 8, 1, 10)),
    ("range 2: coefficients -1, 0, 1", (30, 3, 8, 4, 2)),
    ("two variables, many constraints", (30, 2, 12, 6, 10)),
    ("one variable", (30, 1, 6, 3, 4)),
    ("largest range: 31-bit coefficients", (10, 6, 12, 3, 2147483647)),
    ("one constraint", (10, 3, 1, 1, 10)),
    ("medium, 10 x 20", (20, 10, 20, 4, 100)),
    ("medium, 15 x 30", (20, 15, 30, 5, 100)),
    ("medium, 15 x 30, small range", (20, 15, 30, 5, 10)),
    ("medium, 20 x 20", (15, 20, 20, 4, 100)),
    ("medium, 25 x 25", (10, 25, 25, 5, 100)),
    ("medium, 25 x 15, range 1000", (10, 25, 15, 3, 1000)),
    ("medium, 20 x 10", (20, 20, 10, 3, 100)),
]

PEERS = {
    "z3": lambda path: ["z3", path],
    "cvc5": lambda path: ["cvc5", "--incremental", "--lang", "smt2", path],
}
PEER_TIMEOUT = 300  # seconds for one script; a hang is a failure, not a pass


def run(command, env=None, timeout=PEER_TIMEOUT):
    """(status, stdout, stderr) of a command, or (None, '', reason) when it hangs."""
    try:
        done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "", f"no answer within {timeout} s"
    return done.returncode, done.stdout, done.stderr


def args_text(params):
    return " ".join(str(p) for p in params)


def solve_with_lrabench(lrabench, params):
    """Result lines of every run, or a reason why there are none."""
    env = dict(os.environ, OMP_NUM_THREADS="1")
    status, out, err = run([lrabench] + [str(p) for p in params], env=env)
    runs, _, _, blocks, _ = params
    lines = out.splitlines()
    if status != 0:
        return None, f"lrabench exited with {status}: {err.strip()}"
    if len(lines) != runs * blocks or any(line not in ("true", "false") for line in lines):
        return None, f"lrabench printed {len(lines)} lines, not {runs * blocks} true/false lines"
    return [lines[r * blocks:(r + 1) * blocks] for r in range(runs)], None


def export(exporter, params, directory):
    """Paths of the scripts of runs 1 .. runs, or a reason why there are none."""
    status, _, err = run([exporter, "-o", directory] + [str(p) for p in params])
    if status != 0:
        return None, f"lrabench-export exited with {status}: {err.strip()}"
    paths = [os.path.join(directory, f"run-{r:04d}.smt2") for r in range(1, params[0] + 1)]
    missing = [p for p in paths if not os.path.isfile(p)]
    if missing:
        return None, f"lrabench-export wrote no {os.path.basename(missing[0])}"
    return paths, None


def compare(name, params, run_index, expected, peer, status, out, err):
    """Messages for every block of one run where the peer's answer differs from lrabench's."""
    where = f"[{name}] lrabench {args_text(params)}, run {run_index + 1}"
    if status != 0:
        return [f"FAILURE {where}: {peer} exited with {status}: {err.strip()[:300]}"]
    answers = out.split()
    problems = []
    for block, line in enumerate(expected):
        want = "sat" if line == "true" else "unsat"
        got = answers[block] if block < len(answers) else "nothing"
        if got != want:
            problems.append(f"DISAGREEMENT {where}, block {block + 1}: lrabench {line}, "
                            f"{peer} {got}")
    if len(answers) > len(expected):
        problems.append(f"FAILURE {where}: {peer} gave {len(answers)} answers for "
                        f"{len(expected)} blocks")
    return problems


def options_and_peers(doc, test, programs):
    """The command line of a differential test (its description the first paragraph of doc),
    or None, said, when one of the peer programs is not installed."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    parser.add_argument("--lrabench", required=True)
    parser.add_argument("--export", required=True)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    options = parser.parse_args()
    for program in programs:
        if shutil.which(program) is None:
            print(f"{test}: {program} is not installed (bash scripts/setup.sh installs it)")
            return None
    return options


def report(failures, summary):
    """Prints every finding, then the summary line with the verdict; the exit status."""
    for failure in failures:
        print(failure)
    print(f"{summary}: "
          f"{'FAILED, ' + str(len(failures)) + ' findings' if failures else 'all agree'}")
    return 1 if failures else 0


def main():
    options = options_and_peers(__doc__, "differential", PEERS)
    if options is None:
        return 1

    start = time.time()
    failures = []
    problems = blocks = sat = 0
    with tempfile.TemporaryDirectory(prefix="lrabench-differential-") as scratch, \
            ThreadPoolExecutor(max_workers=options.jobs) as pool:
        # Every set: lrabench's lines and the exported scripts.
        prepared = []
        for index, (name, params) in enumerate(PARAMETER_SETS):
            directory = os.path.join(scratch, f"set-{index:02d}")
            prepared.append((name, params,
                             pool.submit(solve_with_lrabench, options.lrabench, params),
                             pool.submit(export, options.export, params, directory)))
        # Every script to every peer, all at once.
        answers = []
        for name, params, lines_job, paths_job in prepared:
            lines, why = lines_job.result()
            paths, why_not = paths_job.result()
            if lines is None or paths is None:
                failures.append(f"FAILURE [{name}] lrabench {args_text(params)}: {why or why_not}")
                continue
            for run_index, path in enumerate(paths):
                for peer, command in PEERS.items():
                    answers.append((name, params, run_index, lines[run_index], peer,
                                    pool.submit(run, command(path))))
            problems += len(lines)
            blocks += sum(len(run_lines) for run_lines in lines)
            sat += sum(run_lines.count("true") for run_lines in lines)
        for name, params, run_index, expected, peer, job in answers:
            failures += compare(name, params, run_index, expected, peer, *job.result())

    return report(failures, f"differential: {problems} problems ({len(PARAMETER_SETS)} "
                            f"parameter sets), {blocks} blocks ({sat} true, {blocks - sat} "
                            f"false) compared with {' and '.join(PEERS)} in "
                            f"{time.time() - start:.1f} s")


if __name__ == "__main__":
    sys.exit(main())
