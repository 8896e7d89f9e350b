#!/usr/bin/env python3
"""How much CPU time the host takes back as more of this machine's cores are kept busy.

A parallel region waits for its slowest thread, so on a virtual machine whose host reclaims
time from busy virtual CPUs (shown as `steal` in /proc/stat) every pivot pays for the reclaimed
time of any one thread. For each thread count this runs lrabench-omp-region's empty parallel
regions with OMP_WAIT_POLICY=active (every thread spins between regions, as in a run of
back-to-back pivots) for a fixed time, and prints the share of the machine's CPU time that
was stolen meanwhile, the share that was busy, and the cost of an empty region when the
program got as far as measuring it.

    python3 bench/host_steal.py [--threads 1,4,8,11,15] [--seconds 6]
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib  # noqa: E402

REGION_RE = re.compile(r"region: (\S+) us per empty parallel region")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--threads", default="1,4,8,11,15",
                        help="OMP_NUM_THREADS values (default 1,4,8,11,15)")
    parser.add_argument("--seconds", type=float, default=6.0,
                        help="how long each thread count runs (default 6)")
    args = parser.parse_args()
    program = os.path.join(args.build, "lrabench-omp-region")
    if not os.access(program, os.X_OK):
        raise SystemExit("host_steal: %s not found; build the release preset first" % program)
    print("host_steal: %s" % benchlib.machine_note())
    print(benchlib.markdown_row(["threads", "busy", "steal", "empty region"]))
    print(benchlib.markdown_rule("rrrr"))
    for threads in [int(t) for t in args.threads.split(",")]:
        env = dict(os.environ, OMP_NUM_THREADS=str(threads), OMP_WAIT_POLICY="active")
        before = benchlib.LoadSnapshot()
        result = benchlib.run_process([program, "10"], env=env, timeout=args.seconds)
        after = benchlib.LoadSnapshot()
        total = after.total - before.total
        busy = 100.0 * (after.busy - before.busy) / total if total > 0 else 0.0
        steal = 100.0 * (after.steal - before.steal) / total if total > 0 else 0.0
        region = "not measured within %g s" % args.seconds
        for _, line in result.lines:
            found = REGION_RE.search(line)
            if found:
                region = "%s us" % found.group(1)
        print(benchlib.markdown_row(["%d" % threads, "%.0f %%" % busy, "%.0f %%" % steal, region]),
              flush=True)


if __name__ == "__main__":
    main()
