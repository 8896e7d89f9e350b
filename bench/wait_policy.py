#!/usr/bin/env python3
"""lrabench under the OpenMP wait policies, with hyperfine.

Every pivot opens one parallel region, so between two pivots the runtime's threads either
spin (OMP_WAIT_POLICY=active), sleep at once (passive), or spin a while and then sleep (the
default when the variable is unset). This measures whole lrabench commands on a small and a
mid rung under each policy, and with OMP_NUM_THREADS=1 for reference.

    python3 bench/wait_policy.py --out bench/results

Writes wait_policy.md and the hyperfine JSON files into --out.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys

import benchlib

SETTINGS = (
    ("unset", ["-u", "OMP_WAIT_POLICY"]),
    ("active", ["OMP_WAIT_POLICY=active"]),
    ("passive", ["OMP_WAIT_POLICY=passive"]),
    ("1 thread", ["-u", "OMP_WAIT_POLICY", "OMP_NUM_THREADS=1"]),
)


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--out", default="bench/out")
    p.add_argument("--build", default="build/release")
    p.add_argument("--small", default="20,10,20,10,100",
                   help="runs,numVars,numConstraints,numBlocks,range of the small rung "
                   "(default 20,10,20,10,100)")
    p.add_argument("--mid", default="1,120,240,1,100",
                   help="the same for the mid rung (default 1,120,240,1,100)")
    p.add_argument("--runs-small", type=int, default=10, help="hyperfine runs (default 10)")
    p.add_argument("--runs-mid", type=int, default=3, help="hyperfine runs (default 3)")
    benchlib.add_busy_arguments(p)
    return p.parse_args(argv)


def main(argv):
    args = parse_args(argv)
    hyperfine = shutil.which("hyperfine")
    if hyperfine is None:
        sys.exit("wait_policy: hyperfine not found (Debian package hyperfine)")
    os.makedirs(args.out, exist_ok=True)
    lrabench = os.path.join(args.build, "lrabench")
    # The caller's OMP_NUM_THREADS would hide what the policies do with the default count.
    env = benchlib.environment("unset", "unset")
    busy = benchlib.refuse_if_busy(args, "wait_policy")
    note = benchlib.started_note(env, busy, args.build)
    print("wait_policy: %s" % note, file=sys.stderr, flush=True)
    table = []
    for name, params, runs in (("small", args.small, args.runs_small),
                               ("mid", args.mid, args.runs_mid)):
        p = params.split(",")
        command_args = [lrabench] + p
        json_path = os.path.join(args.out, "wait_policy_%s.json" % name)
        cmd = [hyperfine, "-N", "--warmup", "1", "--runs", str(runs), "--export-json",
               json_path, "--style", "basic"]
        for label, env_args in SETTINGS:
            cmd += ["-n", label, " ".join(["env"] + env_args + command_args)]
        print("wait_policy: %s rung %s" % (name, " ".join(p)), file=sys.stderr, flush=True)
        before = benchlib.LoadSnapshot()
        subprocess.run(cmd, check=True, env=env, stdout=sys.stderr)
        load = benchlib.load_since(before)
        if load["loaded"]:
            print("wait_policy: %s rung UNDER LOAD: %s" % (name, load["loaded"]),
                  file=sys.stderr, flush=True)
        results = json.load(open(json_path))["results"]
        per = int(p[0])
        for r in results:
            table.append((name, " ".join(p), r["command"], r["median"] / per,
                          r["min"] / per, r["max"] / per, load))
    lines = ["# lrabench under OMP_WAIT_POLICY", "",
             "%s. Whole lrabench commands timed by hyperfine (one warm-up run); seconds per "
             "problem = command time / runs. Arguments are runs numVars numConstraints "
             "numBlocks range. Load: load average before -> after the rung, the cores other "
             "processes kept busy meanwhile, and **loaded** where that reached %.1f cores or "
             "%.0f%% of the time was stolen." % (note, benchlib.OTHER_LOAD_MARK,
                                                 benchlib.STEAL_MARK), ""]
    cells = []
    for name in ("small", "mid"):
        rs = [t for t in table if t[0] == name]
        unset = next(t[3] for t in rs if t[2] == "unset")
        for t in rs:
            load = t[6]
            cells.append([t[0], t[1], t[2], benchlib.fmt_time(t[3]), benchlib.fmt_time(t[4]),
                          benchlib.fmt_time(t[5]), "%.2fx" % (unset / t[3]),
                          "%s -> %s, %s cores%s" % (
                              load["load_before"], load["load_after"], load["other_cores"],
                              " **loaded**" if load["loaded"] else "")])
    lines += benchlib.markdown_table(
        ["rung", "arguments", "setting", "median s/problem", "min", "max", "vs unset", "load"],
        cells, "lllrrrrl") + [""]
    with open(os.path.join(args.out, "wait_policy.md"), "w") as f:
        f.write("\n".join(lines))
    print("wait_policy: wrote wait_policy.md in %s" % args.out, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
