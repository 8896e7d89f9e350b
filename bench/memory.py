#!/usr/bin/env python3
"""Bytes per tableau entry of each engine, measured.

Builds bench/mem_probe.cpp together with the engine's sources (so the probe always matches
the headers it includes), then, each in its own process, measures the resident memory that
building one engine adds, and what a whole solve adds on top:

  float engine   n*n doubles             (n = numVars + numConstraints)
  exact engine   n*n + n*m rationals     (m = numConstraints; the n*m are the alphaRows)

Bytes per entry are given from one size (growth over the problem alone) and as the slope
between two sizes, which removes every fixed cost.

    python3 bench/memory.py --out bench/results [--sweep bench/results/sweep.csv]

Writes memory.csv and memory.md into --out.
"""

import argparse
import csv
import os
import re
import subprocess
import sys

import benchlib

SOURCES = ("numbers", "problem", "simplex", "hybrid")
LINE_RE = re.compile(r"(\w+) rss_before_kb=(\d+) rss_after_kb=(\d+) hwm_kb=(\d+)")


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--out", default="bench/out")
    p.add_argument("--sizes", default="100,200,400",
                   help="numVars for the engines as built (default 100,200,400)")
    p.add_argument("--solve-sizes", default="20,40,80",
                   help="numVars for whole solves (default 20,40,80)")
    p.add_argument("--blocks", type=int, default=1)
    p.add_argument("--range", type=int, default=100)
    p.add_argument("--timeout", type=float, default=300)
    p.add_argument("--sweep", default=None,
                   help="a sweep.csv: adds the whole-process slope of peak RSS per rung")
    p.add_argument("--cxx", default="g++")
    p.add_argument("--work", default="bench/out", help="where the probe is built")
    args = p.parse_args(argv)
    args.sizes = [int(s) for s in args.sizes.split(",") if s]
    args.solve_sizes = [int(s) for s in args.solve_sizes.split(",") if s]
    return args


def build_probe(args, root):
    exe = os.path.join(args.work, "mem_probe")
    sources = [os.path.join(root, "bench", "mem_probe.cpp")]
    for folder in SOURCES:
        d = os.path.join(root, folder)
        sources += sorted(os.path.join(d, f) for f in os.listdir(d) if f.endswith(".cpp"))
    cmd = [args.cxx, "-std=c++20", "-O2", "-ffp-contract=off", "-fopenmp", "-Wall", "-Wextra",
           "-I", root] + sources + ["-lgmpxx", "-lgmp", "-o", exe]
    print("memory: building %s" % exe, file=sys.stderr, flush=True)
    subprocess.run(cmd, check=True)
    return exe


def probe(exe, what, v, c, args):
    env = benchlib.environment(None, "passive")
    before = benchlib.LoadSnapshot()
    res = benchlib.run_process([exe, what, str(v), str(c), str(args.blocks), str(args.range)],
                               env=env, timeout=args.timeout)
    load = benchlib.load_since(before)
    for _, text in res.lines:
        m = LINE_RE.match(text)
        if m:
            return int(m.group(2)), int(m.group(3)), int(m.group(4)), load
    print("memory: %s %d failed: %s" % (what, v, " | ".join(t for _, t in res.lines[-3:])),
          file=sys.stderr)
    return None


def entries(what, v, c):
    n = v + c
    return n * n if what == "float" else n * n + n * c


def main(argv):
    args = parse_args(argv)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    os.makedirs(args.out, exist_ok=True)
    os.makedirs(args.work, exist_ok=True)
    note = ("%s; the probe is built from the checkout's sources (now at %s) and runs with "
            "OMP_WAIT_POLICY=passive" % (benchlib.started_note(), benchlib.checkout_head(root)))
    exe = build_probe(args, root)
    rows = []
    for what, sizes in (("float", args.sizes), ("exact", args.sizes),
                        ("float", args.solve_sizes), ("solve", args.solve_sizes)):
        for v in sizes:
            c = 2 * v
            r = probe(exe, what, v, c, args)
            if r is None:
                continue
            before, after, hwm, load = r
            # Memory does not depend on the load; it is recorded all the same.
            rows.append({"what": what, "numVars": v, "numConstraints": c, "n": v + c,
                         "entries": entries("float" if what == "float" else "exact", v, c),
                         "rss_before_kb": before, "rss_after_kb": after, "hwm_kb": hwm,
                         "added_kb": hwm - before, **load})
            print("memory: %s numVars=%d adds %d KiB" % (what, v, hwm - before),
                  file=sys.stderr, flush=True)
    with open(os.path.join(args.out, "memory.csv"), "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0].keys()))
        w.writeheader()
        # The float engine can appear twice for a size; keep one line.
        seen = set()
        for r in rows:
            key = (r["what"], r["numVars"])
            if key not in seen:
                seen.add(key)
                w.writerow(r)

    def added(what, v):
        for r in rows:
            if r["what"] == what and r["numVars"] == v:
                return r["added_kb"] * 1024
        return None

    lines = ["# Bytes per tableau entry", "", note + ".", "",
             "Resident memory added by building one engine with every row, over the generated "
             "problem alone (each in its own process), per dense entry: n*n doubles for the "
             "float engine, n*n + n*m rationals for the exact engine (n = numVars + "
             "numConstraints, m = numConstraints = 2 x numVars). The slope is between the two "
             "largest sizes.", ""]
    table = []
    for what in ("float", "exact"):
        for v in args.sizes:
            a = added(what, v)
            if a is None:
                continue
            e = entries(what, v, 2 * v)
            table.append([what, "%d" % v, "%d" % (3 * v), "%d" % e, "%.1f" % (a / 2**20),
                          "%.1f" % (a / e)])
        big = [v for v in args.sizes if added(what, v) is not None][-2:]
        if len(big) == 2:
            da = added(what, big[1]) - added(what, big[0])
            de = entries(what, big[1], 2 * big[1]) - entries(what, big[0], 2 * big[0])
            table.append([what, "slope %d-%d" % (big[0], big[1]), "", "", "",
                          "**%.1f**" % (da / de)])
    lines += benchlib.markdown_table(
        ["engine", "numVars", "n", "entries", "added MiB", "bytes/entry"], table, "lrrrrr")
    lines += ["", "A whole solve (both engines, every block checked, one thread team), and the "
              "exact engine's share of it per exact entry once the float engine's measured "
              "size is taken off: the growth of the rationals during pivots.", ""]
    table = []
    for v in args.solve_sizes:
        s, fl = added("solve", v), added("float", v)
        if s is None or fl is None:
            continue
        e = entries("exact", v, 2 * v)
        table.append(["%d" % v, "%d" % (3 * v)] + ["%.1f" % x for x in (
            s / 2**20, fl / 2**20, (s - fl) / e)])
    lines += benchlib.markdown_table(
        ["numVars", "n", "solve adds MiB", "float engine MiB", "exact bytes/entry after solve"],
        table)
    if args.sweep:
        lines += sweep_slope(args.sweep)
    lines.append("")
    with open(os.path.join(args.out, "memory.md"), "w") as f:
        f.write("\n".join(lines))
    print("memory: wrote memory.csv and memory.md in %s" % args.out, file=sys.stderr)
    return 0


def sweep_slope(path):
    """Peak RSS of whole lrabench and lrabench-exact processes per rung of a sweep, and its
    slope per exact-engine entry between the two largest rungs each finished."""
    peaks = {}
    for r in csv.DictReader(open(path)):
        if r["solver"] in ("lrabench", "exact") and r["status"] == "ok" and r["peak_rss_kb"]:
            key = (r["solver"], int(r["numBlocks"]), int(r["numVars"]), int(r["numConstraints"]))
            peaks[key] = int(r["peak_rss_kb"])
    lines = ["", "Whole processes in the sweep (%s): the slope of peak RSS per exact-engine "
             "entry (n*n + n*m) between the two largest rungs finished. It carries everything "
             "that grows with the size: the float engine's n*n doubles, the generated "
             "problem's n*m rationals, and the growth of the rationals while solving." % path,
             ""]
    table = []
    for solver in ("lrabench", "exact"):
        for b in sorted({k[1] for k in peaks}):
            ks = sorted((k for k in peaks if k[0] == solver and k[1] == b), key=lambda k: k[2])
            if len(ks) < 2:
                continue
            k0, k1 = ks[-2], ks[-1]

            def ent(k):
                n = k[2] + k[3]
                return n * n + n * k[3]

            slope = (peaks[k1] - peaks[k0]) * 1024 / (ent(k1) - ent(k0))
            table.append(["lrabench" if solver == "lrabench" else "lrabench-exact", "%d" % b,
                          "%d -> %d" % (k0[2], k1[2]),
                          "%.1f -> %.1f" % (peaks[k0] / 1024, peaks[k1] / 1024),
                          "%.1f" % slope])
    return lines + benchlib.markdown_table(
        ["command", "numBlocks", "rungs", "peak MiB", "bytes per exact entry, all in"], table,
        "lrllr")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
