#!/usr/bin/env python3
"""Round trip: the exported files of lrabench's problems, read back by lrabench-solve.

For every parameter set of the differential test against z3 and cvc5, lrabench-export writes
the problems as SMT-LIB 2 scripts; lrabench-solve --certify must answer line b of run r
"sat" where lrabench printed "true" for block b of run r and "unsat" where it printed
"false", with every answer's certificate checked, and lrabench-solve --engine exact the
same.

With --mps, it also exports the LP of blocks 1 to K of every run (lrabench-export --format
mps --block K) for every K. The LP is feasible exactly when the constraints hold with every
strict one made non-strict (its t_margin at 0), so lrabench-solve --certify must answer
feasible where the script with every < made <= answers sat at block K, and in particular
where lrabench printed true, and where no row is strict, exactly there.

    solve_round_trip.py --lrabench L --export E --solve S [--mps]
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

from fractions import Fraction

from certify_check import check_model, read_script
from differential import PARAMETER_SETS, args_text, export, report, run, solve_with_lrabench

SOLVE_ENV = dict(os.environ, OMP_NUM_THREADS="1")
MODELS = []  # models checked, per script
CERTIFIED = re.compile(r"^(.*): certified (\d+) models, (\d+) farkas certificates$", re.M)


def solve(solve_cmd, options, paths):
    """(answers of lrabench-solve over all paths, its standard error, None), or a reason
    as the third item."""
    status, out, err = run([solve_cmd] + options + paths, env=SOLVE_ENV)
    if status != 0:
        return None, err, f"lrabench-solve {' '.join(options)} exited with {status}: " \
                          f"{(out + err).strip()[:300]}"
    return out.split(), err, None


def compare_smt(name, params, lines, paths, exporter, solve_cmd):
    failures = []
    runs, _, _, blocks, _ = params
    where = f"[{name}] {args_text(params)}"
    for options in (["--certify"], ["--engine", "exact"]):
        answers, err, why = solve(solve_cmd, options, paths)
        if why:
            failures.append(f"FAILURE {where}: {why}")
            continue
        if len(answers) != runs * blocks:
            failures.append(f"FAILURE {where}: lrabench-solve {' '.join(options)} gave "
                            f"{len(answers)} answers for {runs * blocks} blocks")
            continue
        for r in range(runs):
            for b in range(blocks):
                want = "sat" if lines[r][b] == "true" else "unsat"
                got = answers[r * blocks + b]
                if got != want:
                    failures.append(f"DISAGREEMENT {where}, run {r + 1}, block {b + 1}: "
                                    f"lrabench {lines[r][b]}, lrabench-solve "
                                    f"{' '.join(options)} {got}")
        if options == ["--certify"]:
            for r, path in enumerate(paths):
                found, count = check_models(solve_cmd, path, lines[r], os.path.dirname(path))
                failures += found
                MODELS.append(count)
            # The first run once more, as a pipe: lrabench-export 1 ... | lrabench-solve -.
            export = subprocess.Popen([exporter, "1"] + [str(p) for p in params[1:]],
                                      stdout=subprocess.PIPE)
            piped = subprocess.run([solve_cmd, "-"], stdin=export.stdout, capture_output=True,
                                   text=True, env=SOLVE_ENV, timeout=600)
            export.wait()
            want = ["sat" if line == "true" else "unsat" for line in lines[0]] if runs else []
            if runs and piped.stdout.split() != want:
                failures.append(f"DISAGREEMENT {where}: lrabench-export 1 ... | lrabench-solve - "
                                f"gave {piped.stdout.split()}, lrabench {lines[0]}")
            tallies = CERTIFIED.findall(err)
            counted = sum(int(m) + int(f) for _, m, f in tallies)
            if len(tallies) != runs or counted != runs * blocks:
                failures.append(f"FAILURE {where}: {counted} certified answers in "
                                f"{len(tallies)} tallies for {runs * blocks} blocks")
    return failures


MODEL_LINE = re.compile(r"^  \(define-fun (\S+) \(\) Real (.*)\)$", re.M)
DECLARED = re.compile(r"^\(declare-fun (\S+) \(\) Real\)$", re.M)


def smt_value(text):
    """The Fraction of a value of get-model: 3.0, (/ 1 3), (- 2.0), (- (/ 1 3))."""
    if text.startswith("(- "):
        return -smt_value(text[3:-1])
    if text.startswith("(/ "):
        p, q = text[3:-1].split()
        return Fraction(int(p), int(q))
    return Fraction(text)


def check_models(solve_cmd, path, run_lines, scratch):
    """The models of get-model after every sat of one exported script, each checked by
    certify_check's own checker against the constraints as exported; failures, count."""
    with open(path) as f:
        text = f.read()
    names = DECLARED.findall(text)
    constraints, checks = read_script(path)
    out_lines, k = [], 0
    for line in text.splitlines():
        out_lines.append(line)
        if line == "(check-sat)":
            if run_lines[k] == "true":
                out_lines.append("(get-model)")
            k += 1
    asking = os.path.join(scratch, "models-" + os.path.basename(path))
    with open(asking, "w") as f:
        f.write("\n".join(out_lines) + "\n")
    status, out, err = run([solve_cmd, asking], env=SOLVE_ENV)
    if status != 0:
        return [f"FAILURE {path}: lrabench-solve exited with {status}: {err.strip()[:300]}"], 0
    models = [MODEL_LINE.findall(block) for block in out.split("\n(\n")[1:]]
    sats = [b for b, line in enumerate(run_lines) if line == "true"]
    if len(models) != len(sats):
        return [f"FAILURE {path}: {len(models)} models for {len(sats)} true blocks"], 0
    failures = []
    for block, model in zip(sats, models):
        pairs = [(n, smt_value(v)) for n, v in model]
        why = check_model(pairs, names, constraints, checks[block])
        if why:
            failures.append(f"FAILURE {path}, block {block + 1}: the model fails: {why}")
    return failures, len(models)


def relaxed_answers(solve_cmd, paths, scratch):
    """Per run, the answers of its script with every strict assert made non-strict."""
    relaxed = []
    for path in paths:
        with open(path) as f:
            text = f.read().replace("(assert (< ", "(assert (<= ")
        copy = os.path.join(scratch, "relaxed-" + os.path.basename(path))
        with open(copy, "w") as f:
            f.write(text)
        relaxed.append(copy)
    answers, _, why = solve(solve_cmd, [], relaxed)
    return answers, why


def has_strict_row(mps_path):
    """Whether t_margin appears in a row other than obj and t_upper."""
    with open(mps_path) as f:
        for line in f:
            words = line.split()
            if len(words) == 3 and words[0] == "t_margin" and words[1] not in ("obj", "t_upper"):
                return True
    return False


def compare_mps(name, params, lines, paths, exporter, solve_cmd, scratch):
    failures = []
    runs, _, _, blocks, _ = params
    where = f"[{name}] {args_text(params)}"
    relaxed, why = relaxed_answers(solve_cmd, paths, scratch)
    if why or len(relaxed) != runs * blocks:
        return [f"FAILURE {where}: the relaxed scripts: {why or len(relaxed)}"], 0
    count = 0
    for block in range(1, blocks + 1):
        directory = os.path.join(scratch, f"mps-{block}")
        status, _, err = run([exporter, "--format", "mps", "--block", str(block), "-o",
                              directory] + [str(p) for p in params])
        if status != 0:
            failures.append(f"FAILURE {where}: lrabench-export --format mps: {err.strip()}")
            continue
        mps = sorted(glob.glob(os.path.join(directory, "run-*.mps")))
        answers, err, why = solve(solve_cmd, ["--certify"], mps)
        if why or len(answers) != runs:
            failures.append(f"FAILURE {where}, block {block}: {why or answers}")
            continue
        for r in range(runs):
            count += 1
            got = answers[r]
            want = "feasible" if relaxed[r * blocks + block - 1] == "sat" else "infeasible"
            context = f"{where}, run {r + 1}, block {block}"
            if got != want:
                failures.append(f"DISAGREEMENT {context}: relaxed script {want}, MPS {got}")
            if lines[r][block - 1] == "true" and got != "feasible":
                failures.append(f"DISAGREEMENT {context}: lrabench true, MPS {got}")
            if not has_strict_row(mps[r]) and (got == "feasible") != (lines[r][block - 1] ==
                                                                      "true"):
                failures.append(f"DISAGREEMENT {context}: no strict row, lrabench "
                                f"{lines[r][block - 1]}, MPS {got}")
    return failures, count


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lrabench", required=True)
    parser.add_argument("--export", required=True)
    parser.add_argument("--solve", required=True)
    parser.add_argument("--mps", action="store_true")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    options = parser.parse_args()

    start = time.time()
    failures = []
    blocks_total = true_total = lps = 0
    with tempfile.TemporaryDirectory(prefix="lrabench-round-trip-") as scratch, \
            ThreadPoolExecutor(max_workers=options.jobs) as pool:
        def one_set(index, name, params):
            directory = os.path.join(scratch, f"set-{index:02d}")
            lines, why = solve_with_lrabench(options.lrabench, params)
            paths, why_not = export(options.export, params, directory)
            if lines is None or paths is None:
                return [f"FAILURE [{name}] {args_text(params)}: {why or why_not}"], 0, 0, 0
            found = compare_smt(name, params, lines, paths, options.export, options.solve)
            count = 0
            if options.mps:
                more, count = compare_mps(name, params, lines, paths, options.export,
                                          options.solve, directory)
                found += more
            flat = [line for run_lines in lines for line in run_lines]
            return found, len(flat), flat.count("true"), count

        jobs = [pool.submit(one_set, i, name, params)
                for i, (name, params) in enumerate(PARAMETER_SETS)]
        for job in jobs:
            found, blocks, trues, count = job.result()
            failures += found
            blocks_total += blocks
            true_total += trues
            lps += count

    mps_text = f", {lps} MPS files" if options.mps else ""
    return report(failures, f"solve round trip: {len(PARAMETER_SETS)} parameter sets, "
                            f"{blocks_total} blocks ({true_total} true, "
                            f"{blocks_total - true_total} false), {sum(MODELS)} models "
                            f"checked by certify_check{mps_text} in "
                            f"{time.time() - start:.1f} s")


if __name__ == "__main__":
    sys.exit(main())
