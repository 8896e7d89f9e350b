#!/usr/bin/env python3
"""Pivot rules: every rule answers as lrabench does, and counts its pivots the same way on
any number of threads.

For every parameter set of the differential tests (whose answers z3, cvc5, esolver and
glpsol check against lrabench's), of the hand-worked LP cases and of the thread-invariance
test, lrabench runs once on one thread, and then lrabench-run --rule R for every rule, on one
thread and with --threads 4, and lrabench-exact --rule R on one thread:
  - the result lines of every run equal lrabench's;
  - under bland, lrabench-run's two counter lines equal lrabench's, and its rule line counts
    every check pivot as the rule's, none after a switch;
  - the counter lines and the rule line are the same on 1 and on 4 threads;
  - every run ends with the three statistics lines and the rule line, in that order.

    rules_check.py --lrabench build/release/lrabench --run build/release/lrabench-run \\
        --exact build/release/lrabench-exact
"""

import argparse
import os
import re
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from differential import PARAMETER_SETS, args_text, report  # noqa: E402
from lp_differential import HAND_WORKED  # noqa: E402
from thread_invariance import PARAMETER_SETS as THREAD_SETS  # noqa: E402

RULES = ("bland", "greedy", "steepest")
RULE_LINE = re.compile(r"RULE (\w+): float (\d+) pivots by the rule and (\d+) by bland after "
                       r"(\d+) switches, exact (\d+) pivots by the rule and (\d+) by bland after "
                       r"(\d+) switches")
COUNTERS = ("FLOAT SIMPLEX: ", "EXACT SIMPLEX: ")


def execute(command, threads=1):
    env = dict(os.environ, OMP_NUM_THREADS=str(threads))
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=1200)
    return done.returncode, done.stdout, done.stderr


def statistics(err, with_rule):
    """Per run: the counter lines (and the rule line); a text saying what is wrong otherwise."""
    lines = err.splitlines()
    width = 4 if with_rule else 3
    if len(lines) % width != 0:
        return f"{len(lines)} lines of statistics, not a multiple of {width}"
    runs = []
    for at in range(0, len(lines), width):
        group = lines[at:at + width]
        if not (group[0].startswith(COUNTERS[0]) and group[1].startswith(COUNTERS[1]) and
                group[2].startswith("Times: ")):
            return f"statistics {group!r} out of order"
        if with_rule and not RULE_LINE.fullmatch(group[3]):
            return f"not a rule line: {group[3]!r}"
        runs.append(group[:2] + group[3:])
    return runs


def check_set(name, params, tools):
    lrabench, run, exact = tools
    args = [str(p) for p in params]
    where = f"[{name}] {args_text(params)}"
    status, expected, err = execute([lrabench] + args)
    if status != 0:
        return [f"{where}: lrabench exited with {status}"]
    plain = statistics(err, False)
    findings = []
    for rule in RULES:
        seen = {}
        for threads, command in ((1, [run, "--rule", rule]),
                                 (4, [run, "--rule", rule, "--threads", "4"])):
            at = f"{where}: lrabench-run --rule {rule} on {threads} threads"
            status, out, err = execute(command + args)
            if status != 0:
                findings.append(f"{at}: exit status {status}: {err.strip()[:200]}")
                continue
            if out != expected:
                findings.append(f"{at}: result lines differ from lrabench's")
            stats = statistics(err, True)
            if isinstance(stats, str):
                findings.append(f"{at}: {stats}")
                continue
            seen[threads] = stats
            if rule == "bland":
                if [s[:2] for s in stats] != plain:
                    findings.append(f"{at}: counter lines differ from lrabench's")
                for s in stats:
                    fields = RULE_LINE.fullmatch(s[2]).groups()
                    if fields[0] != "bland" or fields[2:4] != ("0", "0") or \
                            fields[5:7] != ("0", "0"):
                        findings.append(f"{at}: {s[2]!r}")
        if len(seen) == 2 and seen[1] != seen[4]:
            findings.append(f"{where}: --rule {rule}: counters differ between 1 and 4 threads")
        status, out, err = execute([exact, "--rule", rule] + args)
        if status != 0 or out != expected:
            findings.append(f"{where}: lrabench-exact --rule {rule}: status {status} or result "
                            f"lines differ from lrabench's")
    return findings


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lrabench", required=True)
    parser.add_argument("--run", required=True)
    parser.add_argument("--exact", required=True)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    options = parser.parse_args()
    sets = list(PARAMETER_SETS) + [("hand-worked LP: " + name, params)
                                   for name, params, _, _ in HAND_WORKED]
    sets += [("threads: " + name, params) for name, params in THREAD_SETS]
    start = time.time()
    tools = (options.lrabench, options.run, options.exact)
    findings = []
    with ThreadPoolExecutor(max_workers=options.jobs) as pool:
        for found in pool.map(lambda s: check_set(s[0], s[1], tools), sets):
            findings += found
    return report([f"FAILURE {f}" for f in findings],
                  f"rules: {len(sets)} parameter sets under {', '.join(RULES)} in "
                  f"{time.time() - start:.1f} s")


if __name__ == "__main__":
    sys.exit(main())
