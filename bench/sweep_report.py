#!/usr/bin/env python3
"""The report of a benchmark sweep, from its rows alone: medians per rung and solver
(summary.csv), the markdown tables with ratios to lrabench and agreement counts (table.md),
and the plot of median time per problem against size (sweep.png, drawn by gnuplot from
sweep.gp and one sweep-b<numBlocks>.dat per block count).

bench/sweep.py writes it at the end of every sweep; this writes it again from a finished
sweep's CSV, with the settings of the sweep-meta.json beside it, without running anything:

    python3 bench/sweep_report.py bench/results/sweep.csv --out bench/out
"""

import argparse
import csv
import json
import math
import os
import shutil
import subprocess
import sys
import types

import benchlib
import lp_solvers

SMT_PEERS = ("z3", "cvc5")
LP_PEERS = tuple(lp_solvers.SOLVERS)
EXACT_LP_PEERS = tuple(s for s in LP_PEERS if lp_solvers.SOLVERS[s][1])
PEERS = SMT_PEERS + LP_PEERS
SOLVERS = ("lrabench", "exact") + PEERS
LABELS = {"lrabench": "lrabench", "exact": "lrabench-exact", "z3": "z3", "cvc5": "cvc5"}
LABELS.update((s, lp_solvers.SOLVERS[s][0]) for s in LP_PEERS)
NOT_EXACT = tuple(s for s in LP_PEERS if s not in EXACT_LP_PEERS)
# Every pivot rule R as two solvers of their own (bench/sweep.py --rules): run-R, the hybrid
# lrabench-run --rule R, and exact-R, the exact-only baseline lrabench-exact --rule R.
RULES = ("bland", "greedy", "steepest")
RULE_SOLVERS = tuple("%s-%s" % (kind, r) for r in RULES for kind in ("run", "exact"))
LABELS.update(("%s-%s" % (kind, r), "%s --rule %s" % (command, r)) for r in RULES
              for kind, command in (("run", "lrabench-run"), ("exact", "lrabench-exact")))
DEFAULT_TIMEOUT = 60.0
DEFAULT_CONSTRAINT_FACTOR = 2.0


def summarize(rows, solvers):
    """Medians per rung and solver, with the rung's status: ok, timeout, skipped or error."""
    rungs = {}
    for r in rows:
        key = (int(r["numBlocks"]), int(r["numVars"]), int(r["numConstraints"]))
        rungs.setdefault(key, {}).setdefault(r["solver"], []).append(r)
    summary = []
    for key in sorted(rungs):
        b, v, c = key
        entry = {"numBlocks": b, "numVars": v, "numConstraints": c, "solvers": {}}
        agree = "-"  # "-" when no problem was answered by two solvers
        for s in solvers:
            rs = rungs[key].get(s, [])
            statuses = {r["status"] for r in rs}
            ok = [r for r in rs if r["status"] == "ok"]
            if not rs or statuses == {"skipped"}:
                status = "skipped"
            elif "timeout" in statuses:
                status = "timeout"
            elif statuses != {"ok"}:
                status = "error"
            else:
                status = "ok"
            if any(r["agree"] == "NO" for r in rs):
                agree = "NO"
            elif agree != "NO" and any(r["agree"] == "yes" for r in rs):
                agree = "yes"

            def med(field, source=ok):
                return benchlib.median([float(r[field]) for r in source if r[field] != ""])

            entry["solvers"][s] = {
                "status": status,
                "wall": med("wall_s") if status == "ok" else None,
                "done": med("wall_s"),
                "checkTimeF": med("checkTimeF_s"),
                "transfer": med("transferTimeFtoQ_s"),
                "checkTimeQ": med("checkTimeQ_s"),
                "rss_kb": med("peak_rss_kb", [r for r in rs if r["peak_rss_kb"] != ""]),
                "problems": len(ok),
            }
        entry["agree"] = agree
        others = [float(r["other_cores"]) for rs in rungs[key].values() for r in rs
                  if r.get("other_cores")]
        entry["other_cores"] = max(others) if others else None
        entry["loaded"] = "; ".join(sorted({r["loaded"] for rs in rungs[key].values()
                                            for r in rs if r.get("loaded")}))
        base = entry["solvers"].get("lrabench", {}).get("wall")
        for s in solvers:
            w = entry["solvers"][s]["wall"]
            entry["solvers"][s]["ratio"] = (w / base) if (w and base) else None
        entry["fastest"] = {group: fastest(entry, members)
                            for group, members in (("lp", EXACT_LP_PEERS), ("smt", SMT_PEERS))}
        summary.append(entry)
    return summary


def fastest(entry, group):
    """(solver, median) of the fastest solver of the group on a rung, ("timeout", None) when
    none finished and one timed out here, or None."""
    members = [s for s in group if s in entry["solvers"]]
    done = [(entry["solvers"][s]["wall"], s) for s in members
            if entry["solvers"][s]["status"] == "ok"]
    if done:
        wall, solver = min(done)
        return solver, wall
    if any(entry["solvers"][s]["status"] == "timeout" for s in members):
        return "timeout", None
    return None


def fastest_ratio_cell(e, group, seconds):
    """The fastest solver of the group over lrabench, with its name, or a lower bound when
    the whole group timed out and lrabench finished."""
    best, lr = e["fastest"][group], e["solvers"].get("lrabench", {}).get("wall")
    if best is None or not lr:
        return "-"
    if best[0] == "timeout":
        return "> %s" % floor_ratio(seconds / lr)
    return "%s (%s)" % (benchlib.fmt_ratio(best[1] / lr), LABELS[best[0]])


def agreement_counts(rows, solvers):
    """Per solver other than lrabench: (problems, blocks) it and lrabench both finished, and
    how many of them it answered as lrabench did."""
    mine = {(r["numBlocks"], r["numVars"], r["run"]): r["answers"] for r in rows
            if r["solver"] == "lrabench" and r["status"] == "ok"}
    counts = {}
    for s in solvers:
        if s == "lrabench":
            continue
        problems = same = blocks = same_blocks = 0
        for r in rows:
            key = (r["numBlocks"], r["numVars"], r["run"])
            if r["solver"] != s or r["status"] != "ok" or key not in mine:
                continue
            problems += 1
            same += r["answers"] == mine[key]
            blocks += len(mine[key])
            same_blocks += sum(a == b for a, b in zip(r["answers"], mine[key]))
        counts[s] = (problems, same, blocks, same_blocks)
    return counts


def agreement_lines(counts):
    return ["%s: %d of %d problems, %d of %d blocks answered as lrabench answered%s" % (
        LABELS[s], same, problems, same_blocks, blocks,
        " (not exact, not judged)" if s in NOT_EXACT else "")
        for s, (problems, same, blocks, same_blocks) in counts.items()]


def write_summary(out, summary, solvers):
    fields = ["numBlocks", "numVars", "numConstraints", "agree"]
    for s in solvers:
        fields += ["%s_status" % s, "%s_median_s" % s, "%s_over_lrabench" % s,
                   "%s_peak_rss_kb" % s]
    fields += ["lrabench_checkTimeF_s", "lrabench_transferTimeFtoQ_s", "lrabench_checkTimeQ_s"]
    fields += ["fastest_exact_lp", "fastest_exact_lp_over_lrabench", "fastest_smt",
               "fastest_smt_over_lrabench"]
    fields += ["max_other_cores", "loaded"]
    with open(os.path.join(out, "summary.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(fields)
        for e in summary:
            line = [e["numBlocks"], e["numVars"], e["numConstraints"], e["agree"]]
            for s in solvers:
                d = e["solvers"][s]
                line += [d["status"], "" if d["wall"] is None else "%.6g" % d["wall"],
                         "" if d["ratio"] is None else "%.4g" % d["ratio"],
                         "" if d["rss_kb"] is None else "%d" % d["rss_kb"]]
            lr = e["solvers"].get("lrabench")
            for k in ("checkTimeF", "transfer", "checkTimeQ"):
                line.append("" if not lr or lr[k] is None else "%.6g" % lr[k])
            for group in ("lp", "smt"):
                best = e["fastest"][group]
                ok = best is not None and best[1] is not None and lr and lr["wall"]
                line += ["" if best is None else best[0],
                         "%.4g" % (best[1] / lr["wall"]) if ok else ""]
            line += ["" if e["other_cores"] is None else "%.2f" % e["other_cores"], e["loaded"]]
            w.writerow(line)


def cell_time(d, timeout):
    if d["status"] == "ok":
        return benchlib.fmt_time(d["wall"])
    if d["status"] == "timeout":
        if d["problems"]:
            return "timeout (%d done, median %s)" % (d["problems"], benchlib.fmt_time(d["done"]))
        return "> %g (timeout)" % timeout
    if d["status"] == "error":
        return "ERROR"
    return "-"


def limit(args, solver):
    """The per-problem timeout of a solver."""
    return args.peer_timeout if solver in PEERS else args.timeout


def floor_ratio(ratio):
    """A lower bound, shown at the precision of fmt_ratio but never rounded up."""
    for limit, scale in ((100, 1), (10, 10), (0, 100)):
        if ratio >= limit:
            return benchlib.fmt_ratio(math.floor(ratio * scale) / scale)
    return benchlib.fmt_ratio(ratio)


def ratio_cell(e, s, seconds):
    """The solver's median over lrabench's, or a lower bound where the solver timed out
    and lrabench finished."""
    d, lr = e["solvers"][s], e["solvers"]["lrabench"]["wall"]
    if d["status"] == "timeout" and lr:
        return "> %s" % floor_ratio(seconds / lr)
    return benchlib.fmt_ratio(d["ratio"])


def write_table(args, summary, solvers, disagreements, seconds, note, counts):
    peers = [s for s in SMT_PEERS if s in solvers]
    lines = ["# Sweep: median seconds per problem", "",
             "%s. range %d, problems per rung: %d, timeout %g s per problem%s, numConstraints = "
             "%g x numVars%s." % (
                 note, args.range, args.runs, args.timeout,
                 "" if args.peer_timeout == args.timeout else
                 " (%g s for the peers)" % args.peer_timeout, args.constraint_factor,
                 "" if seconds is None else "; the sweep took %.0f min" % (seconds / 60)), "",
             "Ratios are the other solver's median over lrabench's median on the same rung "
             "(above 1: lrabench is faster); \"fastest exact LP\" is the fastest of %s, "
             "\"fastest SMT\" of %s, named beside the ratio. An LP solver's time on a problem "
             "of k blocks is the sum of k solves, one per block prefix. "
             "\"-\" means not run (the solver timed out on a lower rung), and in the agree "
             "column that no problem of the rung was answered by two solvers. "
             % (", ".join(LABELS[s] for s in EXACT_LP_PEERS),
                " and ".join(LABELS[s] for s in SMT_PEERS)) +
             "Peak RSS in MiB is per process (lrabench and lrabench-exact solve all problems "
             "of a rung in one process). The load column gives the most cores that other "
             "processes kept busy while a solver of the rung ran; **loaded** marks a rung "
             "measured under other load (%.1f cores or more) or with %.0f%% or more of the time "
             "stolen: its times are not the solvers' own." % (benchlib.OTHER_LOAD_MARK,
                                                             benchlib.STEAL_MARK), ""]
    if disagreements:
        lines += ["**ANSWERS DISAGREE:**", ""] + ["- " + d for d in disagreements] + [""]
    else:
        lines += ["All exact answers agree, block by block, on every problem that more than "
                  "one solver finished.", ""]
    lines += ["Answers as lrabench's, per solver, on the problems both finished:", ""]
    lines += ["- " + t for t in agreement_lines(counts)] + [""]
    for b in sorted({e["numBlocks"] for e in summary}):
        lines += ["## numBlocks = %d" % b, ""]
        head = ["numVars", "numCons"] + [LABELS[s] for s in solvers]
        ratios = [(name, cell) for name, present, cell in (
            ("lrabench-exact/lrabench", "exact" in solvers,
             lambda e: ratio_cell(e, "exact", limit(args, "exact"))),
            ("fastest exact LP/lrabench", any(s in solvers for s in EXACT_LP_PEERS),
             lambda e: fastest_ratio_cell(e, "lp", args.peer_timeout)),
            ("fastest SMT/lrabench", any(s in solvers for s in SMT_PEERS),
             lambda e: fastest_ratio_cell(e, "smt", args.peer_timeout)))
            if present and "lrabench" in solvers]
        head += [name for name, _ in ratios] + ["agree", "load"]
        rungs = [e for e in summary if e["numBlocks"] == b]
        table = []
        for e in rungs:
            cells = [str(e["numVars"]), str(e["numConstraints"])]
            cells += [cell_time(e["solvers"][s], limit(args, s)) for s in solvers]
            cells += [cell(e) for _, cell in ratios]
            cells.append("**NO**" if e["agree"] == "NO" else e["agree"])
            cells.append("-" if e["other_cores"] is None else "%.2f%s" % (
                e["other_cores"], " **loaded**" if e["loaded"] else ""))
            table.append(cells)
        lines += benchlib.markdown_table(head, table) + [""]
        if "lrabench" in solvers:
            lines += ["lrabench phases (median seconds per problem) and peak RSS (MiB):", ""]
            head = ["numVars", "checkTimeF", "transferTimeFtoQ", "checkTimeQ"]
            head += ["RSS %s" % LABELS[s] for s in solvers]
            table = []
            for e in rungs:
                lr = e["solvers"]["lrabench"]
                cells = [str(e["numVars"])] + [benchlib.fmt_time(lr[k]) if lr["status"] == "ok"
                                               else "-" for k in
                                               ("checkTimeF", "transfer", "checkTimeQ")]
                for s in solvers:
                    kb = e["solvers"][s]["rss_kb"]
                    cells.append("-" if kb is None else "%.1f" % (kb / 1024))
                table.append(cells)
            lines += benchlib.markdown_table(head, table) + [""]
        # The rungs where the faster peer needs more than a second.
        if peers and "lrabench" in solvers:
            slow = []
            for e in rungs:
                times = [e["solvers"][s]["wall"] for s in peers
                         if e["solvers"][s]["status"] == "ok"]
                timed_out = [s for s in peers if e["solvers"][s]["status"] == "timeout"]
                best = min(times) if times else None
                lr = e["solvers"]["lrabench"]["wall"]
                if not lr:
                    continue
                if best is not None and best > 1:
                    slow.append("numVars %d: faster peer %s s, lrabench %s s, ratio %s%s" % (
                        e["numVars"], benchlib.fmt_time(best), benchlib.fmt_time(lr),
                        benchlib.fmt_ratio(best / lr),
                        " (the other peer timed out)" if timed_out else ""))
                elif best is None and timed_out and all(
                        e["solvers"][s]["status"] in ("timeout", "skipped") for s in peers):
                    slow.append("numVars %d: no peer finished (each timed out, > %g s, here "
                                "or on a lower rung), lrabench %s s, ratio > %s" % (
                                    e["numVars"], args.peer_timeout,
                                                benchlib.fmt_time(lr),
                                                floor_ratio(args.peer_timeout / lr)))
            if slow:
                lines += ["Rungs where the faster peer needs more than 1 s per problem (as far "
                          "as the peers climbed):", ""]
                lines += ["- " + s for s in slow] + [""]
    with open(os.path.join(args.out, "table.md"), "w") as f:
        f.write("\n".join(lines))


def plot(args, summary, solvers):
    out = args.out
    gnuplot = shutil.which("gnuplot")
    if gnuplot is None:
        print("sweep: gnuplot not found, no plot", file=sys.stderr)
        return
    blocks = sorted({e["numBlocks"] for e in summary})
    data_files = []
    for b in blocks:
        path = os.path.join(out, "sweep-b%d.dat" % b)
        with open(path, "w") as f:
            f.write("# numVars, the median of each of %s, then where each timed out\n"
                    % " ".join(solvers))
            for e in summary:
                if e["numBlocks"] != b:
                    continue
                cells = [str(e["numVars"])]
                for s in solvers:
                    w = e["solvers"][s]["wall"]
                    cells.append("?" if w is None else "%.6g" % w)
                for i, s in enumerate(solvers):
                    # Markers of different solvers at one rung sit apart, not on each other.
                    cells.append("%g" % (limit(args, s) * 1.15 ** i)
                                 if e["solvers"][s]["status"] == "timeout" else "?")
                f.write(" ".join(cells) + "\n")
        data_files.append((b, path))
    styles = {"lrabench": "lw 2 pt 7 lc rgb '#1f77b4'", "exact": "lw 2 pt 5 lc rgb '#ff7f0e'",
              "z3": "lw 2 pt 9 lc rgb '#2ca02c'", "cvc5": "lw 2 pt 11 lc rgb '#d62728'",
              "esolver": "lw 2 pt 13 lc rgb '#9467bd'",
              "glpsol-exact": "lw 2 pt 4 lc rgb '#8c564b'",
              "glpsol-xcheck": "lw 2 pt 6 lc rgb '#e377c2'",
              "glpsol-float": "lw 1 dt 3 pt 1 lc rgb '#7f7f7f'"}
    for s in solvers:  # the rules' solvers: gnuplot's own colours
        styles.setdefault(s, "lw 1 pt %d lc %d" % (3 + 2 * len(styles), len(styles)))
    script = [
        "set terminal pngcairo size %d,520 font 'sans,10'" % (560 * len(blocks)),
        "set output '%s'" % os.path.join(out, "sweep.png"),
        "set datafile missing '?'",
        "set logscale xy", "set grid", "set key top left",
        "set yrange [*:%g]" % (max(args.timeout, args.peer_timeout) * 3),
        "set xrange [%g:%g]" % (min(e["numVars"] for e in summary) * 0.8,
                                max(e["numVars"] for e in summary) * 1.25),
        "set xlabel 'numVars (numConstraints = 2 x numVars)'",
        "set ylabel 'median wall time per problem (s)'",
        "set multiplot layout 1,%d" % len(blocks),
    ]
    for b, path in data_files:
        script.append("set title 'numBlocks = %d (x: timed out, %s per problem)'" % (
            b, "%g s" % args.timeout if args.timeout == args.peer_timeout else
            "%g s, peers %g s" % (args.timeout, args.peer_timeout)))
        for i, t in enumerate(sorted({args.timeout, args.peer_timeout}), 1):
            script.append("set arrow %d from graph 0, first %g to graph 1, first %g nohead "
                          "dt 2 lc rgb 'gray'" % (i, t, t))
        parts = ["'%s' using 1:%d with linespoints %s title '%s'" % (
            path, i + 2, styles[s], LABELS[s]) for i, s in enumerate(solvers)]
        parts += ["'%s' using 1:%d with points pt 2 ps 2 %s notitle" % (
            path, i + 2 + len(solvers), styles[s].split(" pt ")[0] + " lc" +
            styles[s].split(" lc")[1]) for i, s in enumerate(solvers)
            if any(e["numBlocks"] == b and e["solvers"][s]["status"] == "timeout"
                   for e in summary)]
        script.append("plot " + ", ".join(parts))
    script.append("unset multiplot")
    gp = os.path.join(out, "sweep.gp")
    with open(gp, "w") as f:
        f.write("\n".join(script) + "\n")
    subprocess.run([gnuplot, gp], check=False)


def write_report(settings, rows, solvers, disagreements, seconds, note):
    """summary.csv, table.md and the plot in settings.out; settings holds the sweep's out,
    range, runs, timeout, peer_timeout and constraint_factor. Returns the agreement counts."""
    summary = summarize(rows, solvers)
    write_summary(settings.out, summary, solvers)
    counts = agreement_counts(rows, solvers)
    write_table(settings, summary, solvers, disagreements, seconds, note, counts)
    plot(settings, summary, solvers)
    return counts


def report_from_csv(path, out, timeout=DEFAULT_TIMEOUT,
                    constraint_factor=DEFAULT_CONSTRAINT_FACTOR):
    """Writes the report of the sweep.csv at path into out. The timeouts, the constraint
    factor, the start note and the duration come from the sweep-meta.json beside it; without
    one, from the arguments. Returns 1 when the CSV records a disagreement, else 0."""
    rows = list(csv.DictReader(open(path)))
    solvers = [s for s in SOLVERS + RULE_SOLVERS if any(r["solver"] == s for r in rows)]
    disagreements = sorted({"DISAGREEMENT numVars=%s numConstraints=%s numBlocks=%s run=%s" % (
        r["numVars"], r["numConstraints"], r["numBlocks"], r["run"])
        for r in rows if r["agree"] == "NO"})
    meta_path = os.path.join(os.path.dirname(path), "sweep-meta.json")
    meta = json.load(open(meta_path)) if os.path.exists(meta_path) else {}
    timeout = meta.get("timeout", timeout)
    settings = types.SimpleNamespace(
        out=out, range=int(rows[0]["range"]), runs=max(int(r["run"]) for r in rows),
        timeout=timeout, peer_timeout=meta.get("peer_timeout", timeout),
        constraint_factor=meta.get("constraint_factor", constraint_factor))
    os.makedirs(out, exist_ok=True)
    write_report(settings, rows, solvers, disagreements, meta.get("seconds"),
                 meta.get("note", "Re-read from %s" % path))
    return 1 if disagreements else 0


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("csv", help="the sweep.csv of a finished sweep")
    p.add_argument("--out", default="bench/out", help="directory for the report")
    p.add_argument("--timeout", type=float, default=DEFAULT_TIMEOUT,
                   help="the sweep's seconds per problem, when no sweep-meta.json is beside "
                   "the CSV (default %g)" % DEFAULT_TIMEOUT)
    args = p.parse_args(argv)
    return report_from_csv(args.csv, args.out, args.timeout)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
