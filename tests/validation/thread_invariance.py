#!/usr/bin/env python3
"""Thread invariance: the pivot's parallel row update must not change a single result.

For every parameter set of the table, lrabench runs under OMP_NUM_THREADS = 1, 2, 3 and the
core count. Standard output (the result lines) and the two counter lines of every run
(FLOAT SIMPLEX and EXACT SIMPLEX) must be identical under every count; the Times lines are
left out, since they measure the clock.

    thread_invariance.py --lrabench build/release/lrabench
"""

import argparse
import os
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

# (what the set covers, (runs, numVars, numConstraints, numBlocks, range)). The small sets
# have fewer rows than the core count, so some threads get empty blocks of rows.
PARAMETER_SETS = [
    ("fewer rows than threads", (20, 3, 6, 3, 10)),
    ("range 1", (5, 4, 8, 4, 1)),
    ("no constraints", (3, 5, 0, 1, 10)),
    ("no variables", (5, 0, 6, 3, 10)),
    ("medium", (6, 20, 40, 5, 100)),
    ("largest range", (3, 12, 24, 4, 2147483647)),
    ("40 x 80", (2, 40, 80, 8, 100)),
    ("45 x 60, range 1000", (1, 45, 60, 6, 1000)),
]

TIMEOUT = 600


def observed(lrabench, params, threads):
    """Standard output and the counter lines of one execution, or an error text."""
    env = dict(os.environ, OMP_NUM_THREADS=str(threads))
    try:
        done = subprocess.run([lrabench] + [str(p) for p in params], capture_output=True,
                              text=True, env=env, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, f"no end within {TIMEOUT} s"
    if done.returncode != 0:
        return None, f"exit status {done.returncode}: {done.stderr.strip()}"
    counters = [line for line in done.stderr.splitlines() if not line.startswith("Times: ")]
    expected_counters = 2 * params[0]
    if len(counters) != expected_counters:
        return None, f"{len(counters)} counter lines, not {expected_counters}"
    return (done.stdout, counters), None


def first_difference(a, b):
    for index, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"line {index + 1}: {x!r} against {y!r}"
    return f"{len(a)} lines against {len(b)}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lrabench", required=True)
    options = parser.parse_args()

    cores = len(os.sched_getaffinity(0))
    counts = sorted({1, 2, 3, cores})
    start = time.time()
    failures = []
    results = {}
    for threads in counts:
        # As many executions at once as the cores hold without oversubscription.
        with ThreadPoolExecutor(max_workers=max(1, cores // threads)) as pool:
            jobs = {name: pool.submit(observed, options.lrabench, params, threads)
                    for name, params in PARAMETER_SETS}
            for name, job in jobs.items():
                results[name, threads] = job.result()

    for name, params in PARAMETER_SETS:
        where = f"[{name}] lrabench {' '.join(str(p) for p in params)}"
        reference, why = results[name, 1]
        if reference is None:
            failures.append(f"{where}, 1 thread: {why}")
            continue
        for threads in counts[1:]:
            other, why = results[name, threads]
            if other is None:
                failures.append(f"{where}, {threads} threads: {why}")
            elif other[0] != reference[0]:
                failures.append(f"{where}: standard output under {threads} threads differs "
                                f"from 1 thread at " + first_difference(
                                    other[0].splitlines(), reference[0].splitlines()))
            elif other[1] != reference[1]:
                failures.append(f"{where}: counters under {threads} threads differ from 1 "
                                f"thread at " + first_difference(other[1], reference[1]))

    for failure in failures:
        print("FAILURE " + failure)
    runs = sum(params[0] for _, params in PARAMETER_SETS)
    print(f"thread invariance: {len(PARAMETER_SETS)} parameter sets, {runs} runs, under "
          f"OMP_NUM_THREADS = {', '.join(map(str, counts))} in {time.time() - start:.1f} s: "
          f"{'FAILED' if failures else 'identical'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
