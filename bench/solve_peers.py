#!/usr/bin/env python3
"""lrabench-solve against z3 and cvc5 on the exported scripts of lrabench's problems: the
wall time of each solver on each script, from one run, and whether their answers agree.

    bench/solve_peers.py [--build build/release] [ARGS ...]

ARGS are quoted parameter sets of lrabench-export, by default "1 30 60 5 100" and
"1 40 80 10 100". Every solver runs alone, one after the other, lrabench-solve on one
thread; quote the figures with the load average printed beside them.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

PEERS = {
    "lrabench-solve": lambda build, p: [os.path.join(build, "lrabench-solve"), p],
    "lrabench-solve --engine exact": lambda build, p: [os.path.join(build, "lrabench-solve"),
                                                       "--engine", "exact", p],
    "z3": lambda build, p: ["z3", p],
    "cvc5": lambda build, p: ["cvc5", "--incremental", "--lang", "smt2", p],
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("sets", nargs="*", default=["1 30 60 5 100", "1 40 80 10 100"])
    options = parser.parse_args()
    env = dict(os.environ, OMP_NUM_THREADS="1")
    print(f"load average {os.getloadavg()[0]:.2f}")
    print(f"{'parameters':<18} {'solver':<30} {'seconds':>9}  answers")
    with tempfile.TemporaryDirectory(prefix="lrabench-solve-peers-") as scratch:
        for params in options.sets:
            path = os.path.join(scratch, params.replace(" ", "_") + ".smt2")
            with open(path, "w") as f:
                subprocess.run([os.path.join(options.build, "lrabench-export")] + params.split(),
                               stdout=f, check=True)
            reference = None
            for name, command in PEERS.items():
                start = time.time()
                p = subprocess.run(command(options.build, path), capture_output=True, text=True,
                                   env=env)
                seconds = time.time() - start
                answers = " ".join(w for w in p.stdout.split() if w in ("sat", "unsat"))
                reference = reference or answers
                mark = "" if answers == reference else "  DISAGREES"
                print(f"{params:<18} {name:<30} {seconds:>9.3f}  {answers}{mark}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
