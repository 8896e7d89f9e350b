#!/usr/bin/env python3
"""The benchmark sweep: lrabench and lrabench-exact against two kinds of peer on the very
same problems: the SMT solvers z3 and cvc5, and the exact LP solvers esolver, glpsol --exact
and glpsol --xcheck (with glpsol in floating point beside them for reference, not exact).

For every rung of a ladder of sizes (numVars, numConstraints = 2 x numVars) and every block
count, lrabench-export writes the problems once as SMT-LIB 2 scripts and once per block K
as the LPs of blocks 1 to K (free MPS); lrabench and lrabench-exact generate the same
problems themselves from the same five arguments. An SMT solver answers every block of a
problem in one incremental process; an LP solver decides one set of constraints at a time,
so it solves a problem of k blocks as k LPs, one per block prefix, and its time on the
problem is the sum of the k solves (the last alone is in the CSV, as a lower bound). Every
answer of every exact solver is compared block by block; a disagreement is reported loudly
and makes the exit status 1. Agreement counts per peer end the report.

Run from the repository root with the release build in build/release:

    python3 bench/sweep.py --out bench/results          # the full ladder, 20-30 minutes
    python3 bench/sweep.py --quick --out bench/out      # a few minutes

Writes into --out: sweep.csv (every measurement), summary.csv and table.md (medians per
rung, ratios to lrabench, agreement counts), sweep.png (median time per problem against
size, log-log).

Every solver's share of a rung records the load around it (the load average before and after,
the cores other processes kept busy meanwhile, the share of stolen time), and the CSV and the
table mark every rung measured under other load. The sweep does not start on a machine that
is already busy (--max-busy) unless --busy-ok is given.
"""

import argparse
import csv
import glob
import json
import math
import os
import shutil
import subprocess
import sys
import time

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
DEFAULT_SIZES = "5,10,20,40,60,80,120,160,200,300,400"
QUICK_SIZES = "5,10,20,40,80"

CSV_FIELDS = [
    "solver", "numVars", "numConstraints", "numBlocks", "range", "run", "status", "agree",
    "wall_s", "checkTimeF_s", "transferTimeFtoQ_s", "checkTimeQ_s", "float_pivots",
    "exact_pivots", "peak_rss_kb", "process_wall_s", "last_block_s", "answers", "threads",
    "wait_policy", "note",
] + benchlib.LOAD_FIELDS


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--out", default="bench/out", help="directory for the reports")
    p.add_argument("--work", default="bench/out/work",
                   help="directory for the problem scripts (default bench/out/work)")
    p.add_argument("--build", default="build/release", help="build directory of lrabench")
    p.add_argument("--sizes", default=None, help="numVars per rung, comma separated "
                   "(default %s; --quick %s)" % (DEFAULT_SIZES, QUICK_SIZES))
    p.add_argument("--constraint-factor", type=float, default=2.0,
                   help="numConstraints = factor x numVars (default 2)")
    p.add_argument("--blocks", default="1,10", help="numBlocks values (default 1,10)")
    p.add_argument("--range", type=int, default=100, help="coefficient range (default 100)")
    p.add_argument("--runs", type=int, default=None,
                   help="problems per rung (default 3; --quick 2)")
    p.add_argument("--timeout", type=float, default=None,
                   help="seconds per problem before a solver is stopped (default 60; "
                   "--quick 10)")
    p.add_argument("--peer-timeout", type=float, default=None,
                   help="seconds per problem for the peers, SMT and LP solvers (default: "
                   "--timeout); an LP solver's problem is the sum of its block solves")
    p.add_argument("--solvers", default=",".join(SOLVERS),
                   help="subset of %s" % ",".join(SOLVERS))
    p.add_argument("--rules", default="",
                   help="pivot rules, e.g. bland,greedy,steepest: each adds two solvers, "
                   "lrabench-run --rule R (run-R) and lrabench-exact --rule R (exact-R)")
    p.add_argument("--threads", default=None,
                   help="OMP_NUM_THREADS for lrabench and lrabench-exact ('unset' removes "
                   "it; default: as in the environment)")
    p.add_argument("--wait-policy", default=None,
                   help="OMP_WAIT_POLICY for lrabench and lrabench-exact (active, passive "
                   "or unset; default: as in the environment)")
    p.add_argument("--report", default=None, metavar="CSV",
                   help="run nothing: write the summary, table and plot again from a "
                   "sweep.csv (and the sweep-meta.json beside it)")
    p.add_argument("--quick", action="store_true",
                   help="small ladder, 2 runs, 10 s timeout: a few minutes")
    benchlib.add_busy_arguments(p)
    args = p.parse_args(argv)
    if args.sizes is None:
        args.sizes = QUICK_SIZES if args.quick else DEFAULT_SIZES
    if args.runs is None:
        args.runs = 2 if args.quick else 3
    if args.timeout is None:
        args.timeout = 10.0 if args.quick else 60.0
    if args.peer_timeout is None:
        args.peer_timeout = args.timeout
    args.sizes = [int(s) for s in args.sizes.split(",") if s]
    args.blocks = [int(s) for s in args.blocks.split(",") if s]
    args.solvers = [s for s in args.solvers.split(",") if s]
    for s in args.solvers:
        if s not in SOLVERS:
            p.error("unknown solver %s" % s)
    args.rules = [r for r in args.rules.split(",") if r]
    for r in args.rules:
        for kind, command in (("run", "lrabench-run"), ("exact", "lrabench-exact")):
            args.solvers.append("%s-%s" % (kind, r))
            LABELS["%s-%s" % (kind, r)] = "%s --rule %s" % (command, r)
    return args


class Sweep:
    def __init__(self, args):
        self.args = args
        self.rows = []           # every CSV row, as dicts
        self.disagreements = []  # text of every disagreement
        self.started = time.perf_counter()
        build = args.build
        self.commands = {
            "lrabench": os.path.join(build, "lrabench"),
            "exact": os.path.join(build, "lrabench-exact"),
            "export": os.path.join(build, "lrabench-export"),
            "z3": shutil.which("z3"),
            "cvc5": shutil.which("cvc5"),
        }
        for s in LP_PEERS:
            self.commands[s] = shutil.which(lp_solvers.command(s, "in", "out")[0])
        # The commands of lrabench's own kind, each with the options before its five arguments.
        self.options = {"lrabench": [], "exact": []}
        for r in args.rules:
            self.commands["run-" + r] = os.path.join(build, "lrabench-run")
            self.commands["exact-" + r] = os.path.join(build, "lrabench-exact")
            self.options["run-" + r] = self.options["exact-" + r] = ["--rule", r]
        self.solvers = []
        for s in args.solvers:
            cmd = self.commands[s]
            if cmd is None or not os.access(cmd, os.X_OK):
                print("sweep: %s not found, left out" % s, file=sys.stderr)
            else:
                self.solvers.append(s)
        if not os.access(self.commands["export"], os.X_OK):
            sys.exit("sweep: %s missing: build the release build first"
                     % self.commands["export"])
        self.env = benchlib.environment(args.threads, args.wait_policy)
        self.threads_text = self.env.get("OMP_NUM_THREADS", "unset")
        self.policy_text = self.env.get("OMP_WAIT_POLICY", "unset")
        os.makedirs(args.out, exist_ok=True)
        os.makedirs(args.work, exist_ok=True)
        self.csv_path = os.path.join(args.out, "sweep.csv")
        self.csv_file = open(self.csv_path, "w", newline="")
        self.csv = csv.DictWriter(self.csv_file, fieldnames=CSV_FIELDS)
        self.csv.writeheader()

    # ---- one rung -------------------------------------------------------------------

    def row(self, solver, v, c, b, run, **fields):
        r = {k: "" for k in CSV_FIELDS}
        r.update(solver=solver, numVars=v, numConstraints=c, numBlocks=b,
                 range=self.args.range, run=run)
        if solver in self.options:
            r.update(threads=self.threads_text, wait_policy=self.policy_text)
        r.update({k: ("" if x is None else x) for k, x in fields.items()})
        return r

    def run_lrabench(self, solver, v, c, b):
        """One process for the whole rung: the problems follow each other in the generator's
        sequence, so they cannot be started one by one. Per-problem times come from the
        time stamps of the Times lines."""
        runs = self.args.runs
        argv = [self.commands[solver]] + self.options[solver] + [
            str(runs), str(v), str(c), str(b), str(self.args.range)]
        res = benchlib.run_process(argv, env=self.env, timeout=self.args.timeout,
                                   progress_re=benchlib.TIMES_RE)
        done, partial = benchlib.split_lrabench(res)
        rows = []
        for i, pr in enumerate(done, 1):
            status = "ok" if len(pr.answers) == b else "error"
            rows.append(self.row(
                solver, v, c, b, i, status=status, wall_s="%.6f" % pr.wall,
                checkTimeF_s=pr.check_f, transferTimeFtoQ_s=pr.transfer,
                checkTimeQ_s=pr.check_q, float_pivots=pr.float_pivots,
                exact_pivots=pr.exact_pivots, peak_rss_kb=res.max_rss_kb,
                process_wall_s="%.6f" % res.wall,
                answers="".join("T" if a else "F" for a in pr.answers),
                note="" if status == "ok" else "%d answers" % len(pr.answers)))
        if len(done) < runs:
            if res.timed_out:
                status, note = "timeout", "no result within %gs" % self.args.timeout
            else:
                status = "error"
                tail = [t for _, t in res.lines[-3:]]
                note = "exit %s: %s" % (res.exit_code, " | ".join(tail))
            rows.append(self.row(solver, v, c, b, len(done) + 1, status=status,
                                 peak_rss_kb=res.max_rss_kb, process_wall_s="%.6f" % res.wall,
                                 answers="".join("T" if a else "F" for a in partial.answers),
                                 note=note))
            for i in range(len(done) + 2, runs + 1):
                rows.append(self.row(solver, v, c, b, i, status="skipped",
                                     note="after a %s on run %d" % (status, len(done) + 1)))
        elif res.exit_code != 0:
            for r in rows:
                r["status"] = "error"
                r["note"] = "exit %s" % res.exit_code
        return rows

    def run_peer(self, solver, v, c, b, scripts):
        rows = []
        stop = None
        for i, script in enumerate(scripts, 1):
            if stop is not None:
                rows.append(self.row(solver, v, c, b, i, status="skipped",
                                     note="after a %s on run %d" % stop))
                continue
            if solver == "z3":
                argv = [self.commands["z3"], script]
            else:
                argv = [self.commands["cvc5"], "--incremental", "--lang", "smt2", script]
            res = benchlib.run_process(argv, timeout=self.args.peer_timeout)
            answers, other = benchlib.peer_answers(res)
            text = "".join("T" if a else ("F" if a is False else "?") for a in answers)
            if res.timed_out:
                status, note = "timeout", "no result within %gs" % self.args.peer_timeout
                stop = ("timeout", i)
            elif res.exit_code != 0 or len(answers) != b or None in answers:
                status = "error"
                note = "exit %s, %d answers; %s" % (res.exit_code, len(answers),
                                                    " | ".join(other[:3]))
            else:
                status, note = "ok", ""
            rows.append(self.row(solver, v, c, b, i, status=status,
                                 wall_s="%.6f" % res.wall, peak_rss_kb=res.max_rss_kb,
                                 process_wall_s="%.6f" % res.wall, answers=text, note=note))
        return rows

    def run_lp(self, solver, v, c, b, lps):
        """One LP per block prefix: lps[k][i] is the file of blocks 1 to k + 1 of problem
        i + 1. The problem's time is the sum of its b solves, and the timeout holds for that
        sum: each solve gets what the earlier ones left."""
        rows = []
        stop = None
        limit_s = self.args.peer_timeout
        for i in range(1, self.args.runs + 1):
            if stop is not None:
                rows.append(self.row(solver, v, c, b, i, status="skipped",
                                     note="after a %s on run %d" % stop))
                continue
            total, last, rss, answers = 0.0, None, None, ""
            status, note = "ok", ""
            for k in range(b):
                mps = lps[k][i - 1]
                out = "%s.%s.out" % (mps, solver)
                if os.path.exists(out):
                    os.unlink(out)
                res = benchlib.run_process(lp_solvers.command(solver, mps, out),
                                           timeout=max(limit_s - total, 0.001))
                total += res.wall
                last = res.wall
                if res.max_rss_kb is not None:
                    rss = max(rss or 0, res.max_rss_kb)
                if res.timed_out:
                    status, note = "timeout", "no result within %gs (block %d)" % (limit_s, k + 1)
                    stop = ("timeout", i)
                    break
                kind, objective = (None, "no result file")
                if os.path.exists(out):
                    with open(out) as f:
                        kind, objective = lp_solvers.read_result(solver, f.read())
                got = lp_solvers.answer(kind, objective)
                if res.exit_code != 0 or got is None:
                    status = "error"
                    note = "block %d: exit %s, %s; %s" % (
                        k + 1, res.exit_code, objective,
                        " | ".join(t for _, t in res.lines[-2:]))
                    break
                answers += "T" if got else "F"
            rows.append(self.row(solver, v, c, b, i, status=status, wall_s="%.6f" % total,
                                 peak_rss_kb=rss, process_wall_s="%.6f" % total,
                                 last_block_s="" if last is None else "%.6f" % last,
                                 answers=answers, note=note))
        return rows

    def check_agreement(self, rung_rows, v, c, b):
        """Every finished answer line of a problem must be the same; the answers a stopped
        solver gave before its timeout must begin the finished ones."""
        by_run = {}
        for r in rung_rows:
            if r["status"] == "ok" or (r["status"] == "timeout" and r["answers"]):
                by_run.setdefault(r["run"], []).append(r)
        for run, all_rs in sorted(by_run.items()):
            # A solver that is not exact is compared with the exact ones, never judged with them.
            rs = [r for r in all_rs if r["solver"] not in NOT_EXACT]
            done = [r for r in rs if r["status"] == "ok"]
            partial = [r for r in rs if r["status"] != "ok"]
            agree = len({r["answers"] for r in done}) <= 1 and all(
                d["answers"].startswith(p["answers"]) for d in done for p in partial)
            for r in rs:
                r["agree"] = ("alone" if len(rs) == 1 else "yes") if agree else "NO"
            for r in all_rs:
                if r["solver"] in NOT_EXACT:
                    r["agree"] = ("alone" if not done or not agree else "yes" if all(
                        d["answers"].startswith(r["answers"]) for d in done)
                        else "differs")
            if not agree:
                text = "DISAGREEMENT numVars=%d numConstraints=%d numBlocks=%d run=%d: %s" % (
                    v, c, b, run, ", ".join("%s %s%s" % (
                        LABELS[r["solver"]], r["answers"],
                        "" if r["status"] == "ok" else " (before its timeout)") for r in rs))
                self.disagreements.append(text)
                print("\n!!!!!!!! %s !!!!!!!!\n" % text, file=sys.stderr)

    def rung(self, v, b, stopped):
        args = self.args
        c = int(round(args.constraint_factor * v))
        rung_started = time.perf_counter()
        folder = os.path.join(args.work, "b%d-v%d-c%d-r%d-n%d" % (b, v, c, args.range, args.runs))
        five = [str(args.runs), str(v), str(c), str(b), str(args.range)]
        # Written again on every sweep: files left by an older build could differ.
        shutil.rmtree(folder, ignore_errors=True)
        scripts, lps = [], []
        if any(s in SMT_PEERS and s not in stopped for s in self.solvers):
            subprocess.run([self.commands["export"], "-o", folder] + five, check=True)
            scripts = sorted(glob.glob(os.path.join(folder, "run-*.smt2")))
        if any(s in LP_PEERS and s not in stopped for s in self.solvers):
            for k in range(1, b + 1):
                lp_folder = os.path.join(folder, "mps-block-%d" % k)
                subprocess.run([self.commands["export"], "--format", "mps", "--block", str(k),
                                "-o", lp_folder] + five, check=True)
                lps.append(sorted(glob.glob(os.path.join(lp_folder, "run-*.mps"))))
        rung_rows = []
        for s in self.solvers:
            if s in stopped:
                rung_rows.extend(self.row(s, v, c, b, i, status="skipped",
                                          note="timed out at numVars=%d" % stopped[s])
                                 for i in range(1, args.runs + 1))
                continue
            before = benchlib.LoadSnapshot()
            if s in self.options:
                rows = self.run_lrabench(s, v, c, b)
            elif s in LP_PEERS:
                rows = self.run_lp(s, v, c, b, lps)
            else:
                rows = self.run_peer(s, v, c, b, scripts)
            load = benchlib.load_since(before)
            for r in rows:
                r.update(load)
            if any(r["status"] == "timeout" for r in rows):
                stopped[s] = v
            rung_rows.extend(rows)
        self.check_agreement(rung_rows, v, c, b)
        # The LPs are large on the upper rungs and are not read again.
        for k in range(1, b + 1):
            shutil.rmtree(os.path.join(folder, "mps-block-%d" % k), ignore_errors=True)
        for r in rung_rows:
            self.csv.writerow(r)
        self.csv_file.flush()
        self.rows.extend(rung_rows)
        self.progress(v, c, b, rung_rows, time.perf_counter() - rung_started)

    def progress(self, v, c, b, rung_rows, seconds):
        parts = []
        for s in self.solvers:
            rs = [r for r in rung_rows if r["solver"] == s]
            ok = [float(r["wall_s"]) for r in rs if r["status"] == "ok"]
            statuses = {r["status"] for r in rs}
            if "timeout" in statuses:
                parts.append("%s timeout" % s)
            elif statuses == {"skipped"}:
                parts.append("%s -" % s)
            elif "error" in statuses:
                parts.append("%s ERROR" % s)
            else:
                parts.append("%s %ss" % (s, benchlib.fmt_time(benchlib.median(ok))))
        bad = any(r["agree"] == "NO" for r in rung_rows)
        compared = {r["solver"] for r in rung_rows if r["agree"] == "yes"}
        verdict = ("DISAGREE" if bad else "answers agree" if len(compared) > 1
                   else "nothing to compare")
        elapsed = time.perf_counter() - self.started
        loaded = sorted({r["loaded"] for r in rung_rows if r.get("loaded")})
        print("[numBlocks=%d numVars=%d numConstraints=%d] %s; %s; rung %.0fs, total %dm%02ds%s"
              % (b, v, c, "  ".join(parts), verdict, seconds,
                 elapsed // 60, elapsed % 60,
                 "; UNDER LOAD: " + ", ".join(loaded) if loaded else ""),
              file=sys.stderr, flush=True)

    def run(self):
        busy = benchlib.refuse_if_busy(self.args, "sweep")
        self.note = "Started %s on %s (before the start %s); %s" % (
            time.strftime("%Y-%m-%d %H:%M"), benchlib.machine_note(self.env), busy,
            benchlib.build_note(self.args.build))
        print("sweep: %s; runs %d, timeout %gs (peers %gs), solvers %s" % (
            self.note, self.args.runs, self.args.timeout, self.args.peer_timeout,
            ",".join(self.solvers)), file=sys.stderr, flush=True)
        for b in self.args.blocks:
            stopped = {}
            for v in self.args.sizes:
                c = int(round(self.args.constraint_factor * v))
                if b > c:
                    continue
                if all(s in stopped for s in self.solvers):
                    print("[numBlocks=%d] every solver has timed out: ladder ends at numVars=%d"
                          % (b, max(stopped.values())), file=sys.stderr, flush=True)
                    break
                self.rung(v, b, stopped)
        self.csv_file.close()
        summary = summarize(self.rows, self.solvers)
        write_summary(self.args.out, summary, self.solvers)
        seconds = time.perf_counter() - self.started
        with open(os.path.join(self.args.out, "sweep-meta.json"), "w") as f:
            json.dump({"note": self.note, "seconds": seconds, "timeout": self.args.timeout,
                       "peer_timeout": self.args.peer_timeout,
                       "constraint_factor": self.args.constraint_factor}, f, indent=1)
        counts = agreement_counts(self.rows, self.solvers)
        write_table(self.args, summary, self.solvers, self.disagreements, seconds, self.note,
                    counts)
        plot(self.args, summary, self.solvers)
        for line in agreement_lines(counts):
            print("sweep: %s" % line, file=sys.stderr)
        for d in self.disagreements:
            print("!!!!!!!! %s" % d, file=sys.stderr)
        print("sweep: wrote %s, summary.csv, table.md, sweep.png in %s" % (
            os.path.basename(self.csv_path), self.args.out), file=sys.stderr)
        return 1 if self.disagreements else 0


# ---- reports, usable again on a CSV alone ---------------------------------------------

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
        lines.append("| " + " | ".join(head) + " |")
        lines.append("|" + "|".join("---:" for _ in head) + "|")
        for e in summary:
            if e["numBlocks"] != b:
                continue
            cells = [str(e["numVars"]), str(e["numConstraints"])]
            cells += [cell_time(e["solvers"][s], limit(args, s)) for s in solvers]
            cells += [cell(e) for _, cell in ratios]
            cells.append("**NO**" if e["agree"] == "NO" else e["agree"])
            cells.append("-" if e["other_cores"] is None else "%.2f%s" % (
                e["other_cores"], " **loaded**" if e["loaded"] else ""))
            lines.append("| " + " | ".join(cells) + " |")
        lines.append("")
        if "lrabench" in solvers:
            lines += ["lrabench phases (median seconds per problem) and peak RSS (MiB):", ""]
            head = ["numVars", "checkTimeF", "transferTimeFtoQ", "checkTimeQ"]
            head += ["RSS %s" % LABELS[s] for s in solvers]
            lines.append("| " + " | ".join(head) + " |")
            lines.append("|" + "|".join("---:" for _ in head) + "|")
            for e in summary:
                if e["numBlocks"] != b:
                    continue
                lr = e["solvers"]["lrabench"]
                cells = [str(e["numVars"])] + [benchlib.fmt_time(lr[k]) if lr["status"] == "ok"
                                               else "-" for k in
                                               ("checkTimeF", "transfer", "checkTimeQ")]
                for s in solvers:
                    kb = e["solvers"][s]["rss_kb"]
                    cells.append("-" if kb is None else "%.1f" % (kb / 1024))
                lines.append("| " + " | ".join(cells) + " |")
            lines.append("")
        # The rungs where the faster peer needs more than a second.
        if peers and "lrabench" in solvers:
            slow = []
            for e in summary:
                if e["numBlocks"] != b:
                    continue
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
    for s in solvers:  # the rules' runs: gnuplot's own colours
        styles.setdefault(s, "lw 1 pt %d" % (3 + 2 * len(styles)))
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


def main(argv):
    args = parse_args(argv)
    if args.report is None:
        return Sweep(args).run()
    rows = list(csv.DictReader(open(args.report)))
    solvers = [s for s in SOLVERS if any(r["solver"] == s for r in rows)]
    args.runs = max(int(r["run"]) for r in rows)
    args.range = int(rows[0]["range"])
    disagreements = sorted({"DISAGREEMENT numVars=%s numConstraints=%s numBlocks=%s run=%s" % (
        r["numVars"], r["numConstraints"], r["numBlocks"], r["run"])
        for r in rows if r["agree"] == "NO"})
    meta_path = os.path.join(os.path.dirname(args.report), "sweep-meta.json")
    meta = json.load(open(meta_path)) if os.path.exists(meta_path) else {}
    args.timeout = meta.get("timeout", args.timeout)
    args.peer_timeout = meta.get("peer_timeout", args.timeout)
    args.constraint_factor = meta.get("constraint_factor", args.constraint_factor)
    os.makedirs(args.out, exist_ok=True)
    summary = summarize(rows, solvers)
    write_summary(args.out, summary, solvers)
    write_table(args, summary, solvers, disagreements, meta.get("seconds"),
                meta.get("note", "Re-read from %s" % args.report), agreement_counts(rows, solvers))
    plot(args, summary, solvers)
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
