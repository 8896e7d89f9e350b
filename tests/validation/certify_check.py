#!/usr/bin/env python3
"""Certified answers: lrabench-certify on the differential test's parameter sets.

For every set, lrabench and lrabench-certify run on one thread, and lrabench-export writes
the same problems as SMT-LIB 2 scripts. Then:
  - lrabench-certify's result lines equal lrabench's, its statistics lines carry the same
    counters, and it exits with status 0;
  - after every "true" comes a model line and after every "false" a Farkas line, never a
    "certificate check FAILED" line; within a run every Farkas line repeats the first;
  - every certificate is checked once more here, with Python's fractions, against the
    constraints as exported: a second checker that shares no code with the first;
  - range 1 (every row 0): the Farkas certificate is the first strict constraint asserted,
    with multiplier 1; no constraints: the model sets every variable to 0;
  - the final line counts the models and Farkas certificates printed, their sizes, 0 failed.
With --rules, lrabench-certify --rule R runs again for every rule R: the same checks, but its
counters are the rule's own and are not compared.

    certify_check.py --lrabench build/release/lrabench \\
        --certify build/release/lrabench-certify --export build/release/lrabench-export
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from differential import PARAMETER_SETS, args_text, report  # noqa: E402

NUMBER = r"(?:\(- (\d+)\)|(\d+))"
TERM = re.compile(rf"\(\* {NUMBER} ([a-z]\d*)\)")
ASSERT = re.compile(rf"^\(assert \((<=?) (.*) {NUMBER}\)\)$")
PAIR = re.compile(r"^([a-z]+\d*)=(-?\d+(?:/\d+)?)$")


def number(negative, positive):
    return -int(negative) if negative else int(positive)


def read_script(path):
    """Constraints of one exported run: (strict, {variable: coefficient}, bound) each, in
    order, and the number of constraints asserted before each (check-sat)."""
    constraints, checks = [], []
    with open(path) as script:
        for line in script:
            line = line.rstrip("\n")
            if line == "(check-sat)":
                checks.append(len(constraints))
                continue
            found = ASSERT.match(line)
            if not found:
                continue
            op, expr, neg, pos = found.groups()
            coeffs = {}
            for cneg, cpos, name in TERM.findall(expr):
                coeffs[name] = number(cneg, cpos)
            if not coeffs and expr != "0":
                raise ValueError(f"{path}: cannot read {line!r}")
            constraints.append((op == "<", coeffs, number(neg, pos)))
    return constraints, checks


def parse_pairs(words):
    pairs = []
    for word in words:
        found = PAIR.match(word)
        if not found:
            raise ValueError(f"not NAME=VALUE: {word!r}")
        pairs.append((found.group(1), Fraction(found.group(2))))
    return pairs


def check_model(pairs, names, constraints, asserted):
    if [n for n, _ in pairs] != names:
        return f"names {[n for n, _ in pairs]}, not {names}"
    values = dict(pairs)
    for k, (strict, coeffs, bound) in enumerate(constraints[:asserted]):
        lhs = sum(c * values[v] for v, c in coeffs.items())
        if not (lhs < bound if strict else lhs <= bound):
            return f"delta{k + 1} is {lhs}, not {'<' if strict else '<='} {bound}"
    return None


def check_farkas(pairs, constraints, asserted):
    if not pairs:
        return "no constraint used"
    indices = [int(n[len("delta"):]) - 1 if n.startswith("delta") else -1 for n, _ in pairs]
    if indices != sorted(set(indices)) or indices[0] < 0 or indices[-1] >= asserted:
        return f"constraints {indices} are not ascending, distinct and asserted"
    if any(m <= 0 for _, m in pairs):
        return "a multiplier is not positive"
    total, bound, strict = {}, Fraction(0), False
    for k, (_, m) in zip(indices, pairs):
        s, coeffs, b = constraints[k]
        for v, c in coeffs.items():
            total[v] = total.get(v, 0) + m * c
        bound += m * b
        strict = strict or s
    left = {v: c for v, c in total.items() if c != 0}
    if left:
        return f"the sum leaves {left}"
    if bound > 0 or (bound == 0 and not strict):
        return f"the bounds sum to {bound} with strict {strict}"
    return None


def run(command):
    env = dict(os.environ, OMP_NUM_THREADS="1")
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=1200)
    return done.returncode, done.stdout, done.stderr


def counters(stderr_lines):
    """The statistics lines with the times left out: only their shape must match."""
    return [line if not line.startswith("Times: ") else "Times:" for line in stderr_lines]


def check_set(name, params, rule, lrabench, certify, exporter, scratch):
    """(findings, models, farkas certificates) of one parameter set, under rule (None: the
    default, with no --rule)."""
    choice = ["--rule", rule] if rule else []
    where = f"[{name}] lrabench-certify {' '.join(choice + [args_text(params)])}"
    runs, num_vars, num_constraints, blocks, value_range = params
    status, out, err = run([lrabench] + [str(p) for p in params])
    if status != 0:
        return [f"{where}: lrabench exited with {status}"], 0, 0
    expected = out.splitlines()
    plain_err = err.splitlines()
    status, out, err = run([certify] + choice + [str(p) for p in params])
    found = []
    if status != 0:
        found.append(f"{where}: exit status {status}")
    directory = os.path.join(scratch, re.sub(r"\W+", "-", f"{name} {rule}"))
    if subprocess.run([exporter, "-o", directory] + [str(p) for p in params]).returncode != 0:
        return found + [f"{where}: lrabench-export failed"], 0, 0

    lines = out.splitlines()
    if len(lines) != 2 * runs * blocks:
        return found + [f"{where}: {len(lines)} lines, not {2 * runs * blocks}"], 0, 0
    results = lines[0::2]
    if results != expected:
        found.append(f"{where}: result lines differ from lrabench's")
    err_lines = err.splitlines()
    if rule is None and counters(err_lines[:-1]) != counters(plain_err):
        found.append(f"{where}: statistics lines differ from lrabench's")

    names = [f"{chr(ord('a') + i % 26)}{i // 26 if i > 25 else ''}" for i in range(num_vars)]
    models = farkas = 0
    sizes = []
    for r in range(runs):
        constraints, checks = read_script(os.path.join(directory, f"run-{r + 1:04d}.smt2"))
        first_farkas = None
        for b in range(blocks):
            at = f"{where}, run {r + 1}, block {b + 1}"
            result, line = lines[2 * (r * blocks + b)], lines[2 * (r * blocks + b) + 1]
            words = line.split()
            kind = "model" if result == "true" else "farkas"
            if not words or words[0] != kind:
                found.append(f"{at}: {result} followed by {line!r}")
                continue
            pairs = parse_pairs(words[1:])
            asserted = checks[b]
            if kind == "model":
                models += 1
                why = check_model(pairs, names, constraints, asserted)
                if num_constraints == 0 and any(v != 0 for _, v in pairs):
                    why = why or "a model without constraints that is not all 0"
            else:
                farkas += 1
                sizes.append(len(pairs))
                why = check_farkas(pairs, constraints, asserted)
                first_farkas = first_farkas or line
                if line != first_farkas:
                    why = why or "not the run's first Farkas certificate"
                if value_range == 1:
                    first_strict = next(k for k, c in enumerate(constraints) if c[0])
                    if line != f"farkas delta{first_strict + 1}=1":
                        why = why or f"not the first strict constraint delta{first_strict + 1}"
            if why:
                found.append(f"{at}: {line[:200]}: {why}")

    sizes_text = (f" (sizes {min(sizes)}-{max(sizes)}, mean {sum(sizes) / len(sizes):.6g})"
                  if sizes else "")
    want = f"certified: {models} models, {farkas} farkas certificates{sizes_text}, 0 failed"
    if not err_lines or err_lines[-1] != want:
        found.append(f"{where}: last line {err_lines[-1] if err_lines else ''!r}, not {want!r}")
    return found, models, farkas


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lrabench", required=True)
    parser.add_argument("--certify", required=True)
    parser.add_argument("--export", required=True)
    parser.add_argument("--rules", default="", help="rules to certify under too, e.g. greedy,steepest")
    parser.add_argument("--jobs", type=int, default=min(3, len(os.sched_getaffinity(0))))
    options = parser.parse_args()
    rules = [None] + [r for r in options.rules.split(",") if r]

    start = time.time()
    findings = []
    models = farkas = 0
    with tempfile.TemporaryDirectory(prefix="lrabench-certify-") as scratch, \
            ThreadPoolExecutor(max_workers=options.jobs) as pool:
        jobs = [pool.submit(check_set, name, params, rule, options.lrabench, options.certify,
                            options.export, scratch)
                for rule in rules for name, params in PARAMETER_SETS]
        for job in jobs:
            found, m, f = job.result()
            findings += found
            models += m
            farkas += f
    return report([f"FAILURE {finding}" for finding in findings],
                  f"certify: {len(PARAMETER_SETS)} parameter sets under {len(rules)} rules, {models} models and {farkas} "
                  f"Farkas certificates checked twice in {time.time() - start:.1f} s")

if __name__ == "__main__":
    sys.exit(main())
