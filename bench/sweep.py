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
size, log-log). The report is bench/sweep_report.py's, which writes it again from a
finished sweep's CSV (as does --report).

Every solver's share of a rung records the load around it (the load average before and after,
the cores other processes kept busy meanwhile, the share of stolen time), and the CSV and the
table mark every rung measured under other load. The sweep does not start on a machine that
is already busy (--max-busy) unless --busy-ok is given.
"""

import argparse
import csv
import glob
import json
import os
import shutil
import subprocess
import sys
import time

import benchlib
import lp_solvers
from sweep_report import (DEFAULT_CONSTRAINT_FACTOR, DEFAULT_TIMEOUT, LABELS, LP_PEERS, RULES,
                          NOT_EXACT, SMT_PEERS, SOLVERS, agreement_lines, report_from_csv,
                          write_report)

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
    p.add_argument("--constraint-factor", type=float, default=DEFAULT_CONSTRAINT_FACTOR,
                   help="numConstraints = factor x numVars (default %g)"
                   % DEFAULT_CONSTRAINT_FACTOR)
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
                   help="pivot rules, some of %s: each adds two solvers, lrabench-run --rule R "
                   "(run-R) and lrabench-exact --rule R (exact-R)" % ",".join(RULES))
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
        args.timeout = 10.0 if args.quick else DEFAULT_TIMEOUT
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
        if r not in RULES:
            p.error("unknown rule %s" % r)
        args.solvers += ["run-" + r, "exact-" + r]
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
        # lrabench's own kind of command, each with its options before the five arguments.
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
        self.note = benchlib.started_note(self.env, busy, self.args.build)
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
        seconds = time.perf_counter() - self.started
        with open(os.path.join(self.args.out, "sweep-meta.json"), "w") as f:
            json.dump({"note": self.note, "seconds": seconds, "timeout": self.args.timeout,
                       "peer_timeout": self.args.peer_timeout,
                       "constraint_factor": self.args.constraint_factor}, f, indent=1)
        counts = write_report(self.args, self.rows, self.solvers, self.disagreements, seconds,
                              self.note)
        for line in agreement_lines(counts):
            print("sweep: %s" % line, file=sys.stderr)
        for d in self.disagreements:
            print("!!!!!!!! %s" % d, file=sys.stderr)
        print("sweep: wrote %s, summary.csv, table.md, sweep.png in %s" % (
            os.path.basename(self.csv_path), self.args.out), file=sys.stderr)
        return 1 if self.disagreements else 0


def main(argv):
    args = parse_args(argv)
    if args.report is None:
        return Sweep(args).run()
    return report_from_csv(args.report, args.out, args.timeout, args.constraint_factor)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
