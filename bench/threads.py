#!/usr/bin/env python3
"""Phase times and thread scaling of lrabench (and lrabench-exact) on the largest rungs.

Every rung is solved once per thread count with OMP_NUM_THREADS set; the phase timers of
the Times lines (checkTimeF: float check, transferTimeFtoQ: basis export and exact
installation, checkTimeQ: exact check) are compared between thread counts, and the result
lines must be identical whatever the thread count.

    python3 bench/threads.py --out bench/results --from-sweep bench/results/sweep.csv
    python3 bench/threads.py --sizes 200,400 --blocks 1 --timeout 600

Writes threads.csv (one line per problem and thread count) and threads.md into --out.
"""

import argparse
import csv
import os
import sys

import benchlib

LABELS = {"lrabench": "lrabench", "exact": "lrabench-exact"}
PHASES = (("check_f", "checkTimeF"), ("transfer", "transferTimeFtoQ"),
          ("check_q", "checkTimeQ"), ("wall", "wall"))


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--out", default="bench/out")
    p.add_argument("--build", default="build/release")
    p.add_argument("--sizes", default="80,120", help="numVars per rung (default 80,120)")
    p.add_argument("--exact-sizes", default="40",
                   help="numVars for lrabench-exact, whose exact engine does all the work "
                   "(default 40; empty for none)")
    p.add_argument("--constraint-factor", type=float, default=2.0)
    p.add_argument("--blocks", default="1,10")
    p.add_argument("--range", type=int, default=100)
    p.add_argument("--runs", type=int, default=1, help="problems per rung (default 1)")
    p.add_argument("--threads", default="1,%d" % os.cpu_count(),
                   help="OMP_NUM_THREADS values (default 1,%d)" % os.cpu_count())
    p.add_argument("--wait-policy", default=None,
                   help="OMP_WAIT_POLICY for every run (default: as in the environment)")
    p.add_argument("--timeout", type=float, default=300,
                   help="seconds per problem (default 300)")
    p.add_argument("--from-sweep", default=None, metavar="CSV",
                   help="take the rungs from a sweep.csv: per block count, the largest two "
                   "lrabench finished and the largest lrabench-exact finished")
    benchlib.add_busy_arguments(p)
    args = p.parse_args(argv)
    sizes = [int(s) for s in args.sizes.split(",") if s]
    exact_sizes = [int(s) for s in args.exact_sizes.split(",") if s]
    blocks = [int(s) for s in args.blocks.split(",") if s]
    if args.from_sweep:
        args.jobs = jobs_from_sweep(args.from_sweep, blocks)
    else:
        args.jobs = [(s, v, b) for s, vs in (("lrabench", sizes), ("exact", exact_sizes))
                     for v in vs for b in blocks]
    args.threads = [int(s) for s in args.threads.split(",") if s]
    return args


def jobs_from_sweep(path, blocks):
    """Per block count, the largest two rungs every problem of which lrabench finished in a
    sweep, and the largest one of lrabench-exact."""
    finished = {}
    for r in csv.DictReader(open(path)):
        if r["solver"] in ("lrabench", "exact") and int(r["numBlocks"]) in blocks:
            key = (r["solver"], int(r["numVars"]), int(r["numBlocks"]))
            finished[key] = finished.get(key, True) and r["status"] == "ok"
    jobs = []
    for solver, keep in (("lrabench", 2), ("exact", 1)):
        for b in blocks:
            done = sorted(v for (s, v, bb), ok in finished.items() if ok and s == solver
                          and bb == b)
            jobs += [(solver, v, b) for v in done[-keep:]]
    return jobs


def main(argv):
    args = parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    jobs = args.jobs
    base_env = benchlib.environment(None, args.wait_policy)
    busy = benchlib.refuse_if_busy(args, "threads")
    note = benchlib.started_note(base_env, busy, args.build)
    print("threads: %s" % note, file=sys.stderr, flush=True)
    rows, results, mismatches = [], {}, []
    for solver, v, b in jobs:
        c = int(round(args.constraint_factor * v))
        command = os.path.join(args.build, "lrabench" if solver == "lrabench" else
                               "lrabench-exact")
        answers_by_threads = {}
        for t in args.threads:
            env = benchlib.environment(t, args.wait_policy)
            argv_ = [command, str(args.runs), str(v), str(c), str(b), str(args.range)]
            before = benchlib.LoadSnapshot()
            res = benchlib.run_process(argv_, env=env, timeout=args.timeout,
                                       progress_re=benchlib.TIMES_RE)
            load = benchlib.load_since(before)
            done, _ = benchlib.split_lrabench(res)
            status = "ok" if len(done) == args.runs and res.exit_code == 0 else (
                "timeout" if res.timed_out else "error")
            results[(solver, v, b, t)] = (status, done, res.max_rss_kb)
            answers_by_threads[t] = [pr.answers for pr in done]
            for i, pr in enumerate(done, 1):
                rows.append({
                    "solver": solver, "numVars": v, "numConstraints": c, "numBlocks": b,
                    "threads": t, "run": i, "status": status, "wall_s": pr.wall,
                    "checkTimeF_s": pr.check_f, "transferTimeFtoQ_s": pr.transfer,
                    "checkTimeQ_s": pr.check_q, "float_pivots": pr.float_pivots,
                    "exact_pivots": pr.exact_pivots, "peak_rss_kb": res.max_rss_kb,
                    "answers": "".join("T" if a else "F" for a in pr.answers), **load})
            results[(solver, v, b, t)] += (load["loaded"],)
            print("[%s numVars=%d numBlocks=%d threads=%d] %s, median %ss per problem%s" % (
                LABELS[solver], v, b, t, status, benchlib.fmt_time(
                    benchlib.median([pr.wall for pr in done])),
                "; UNDER LOAD: " + load["loaded"] if load["loaded"] else ""),
                file=sys.stderr, flush=True)
            if status != "ok":
                break
        # The answers must not depend on the thread count.
        seen = {t: a for t, a in answers_by_threads.items()
                if results[(solver, v, b, t)][0] == "ok"}
        if len({str(a) for a in seen.values()}) > 1:
            text = "%s numVars=%d numBlocks=%d: answers differ between thread counts %s" % (
                LABELS[solver], v, b, sorted(seen))
            mismatches.append(text)
            print("!!!!!!!! %s" % text, file=sys.stderr)

    fields = ["solver", "numVars", "numConstraints", "numBlocks", "threads", "run", "status",
              "wall_s", "checkTimeF_s", "transferTimeFtoQ_s", "checkTimeQ_s", "float_pivots",
              "exact_pivots", "peak_rss_kb", "answers"] + benchlib.LOAD_FIELDS
    with open(os.path.join(args.out, "threads.csv"), "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=fields)
        w.writeheader()
        w.writerows(rows)

    lo, hi = min(args.threads), max(args.threads)
    lines = ["# Phase times and thread speedup", "",
             "%s. range %d, problems per rung: %d, numConstraints = %g x numVars. Median "
             "seconds per problem; speedup = time with OMP_NUM_THREADS=%d / time with %d." % (
                 note, args.range, args.runs, args.constraint_factor, lo, hi), ""]
    if mismatches:
        lines += ["**ANSWERS DEPEND ON THE THREAD COUNT:**", ""]
        lines += ["- " + m for m in mismatches] + [""]
    else:
        lines += ["The result lines are identical for every thread count.", ""]
    head = ["command", "numVars", "numBlocks", "threads", "checkTimeF", "transferTimeFtoQ",
            "checkTimeQ", "wall", "float pivots", "exact pivots", "load"]
    table = []
    for solver, v, b in jobs:
        for t in args.threads:
            key = (solver, v, b, t)
            if key not in results:
                continue
            status, done, _, loaded = results[key]
            cells = [LABELS[solver], str(v), str(b), str(t)]
            if status != "ok":
                cells += [status] + ["-"] * 5 + [loaded and "**loaded**: " + loaded]
            else:
                cells += [benchlib.fmt_time(benchlib.median([getattr(pr, a) for pr in done]))
                          for a, _ in PHASES]
                cells += ["%g" % benchlib.median([pr.float_pivots for pr in done]),
                          "%g" % benchlib.median([pr.exact_pivots for pr in done]),
                          loaded and "**loaded**: " + loaded]
            table.append(cells)
        lo_r, hi_r = results.get((solver, v, b, lo)), results.get((solver, v, b, hi))
        if lo_r and hi_r and lo_r[0] == "ok" and hi_r[0] == "ok" and lo != hi:
            cells = [LABELS[solver], str(v), str(b), "speedup"]
            for a, _ in PHASES:
                t_lo = benchlib.median([getattr(pr, a) for pr in lo_r[1]])
                t_hi = benchlib.median([getattr(pr, a) for pr in hi_r[1]])
                cells.append("%.2fx" % (t_lo / t_hi) if t_hi and t_lo > 1e-4 else "-")
            cells += ["", "", ""]
            table.append(cells)
    lines += benchlib.markdown_table(head, table, "l" + "r" * (len(head) - 1)) + [""]
    with open(os.path.join(args.out, "threads.md"), "w") as f:
        f.write("\n".join(lines))
    print("threads: wrote threads.csv and threads.md in %s" % args.out, file=sys.stderr)
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
