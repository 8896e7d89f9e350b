"""Shared pieces of the benchmark scripts: running a command with a per-problem timeout and
its own peak memory, reading lrabench's output run by run, small statistics helpers, the
note at the head of every report, markdown tables, and the load on the machine.

Every process is reaped with os.wait4, so the peak resident set size is that process's own
(ru_maxrss, in KiB on Linux), never the maximum over earlier children.
"""

import os
import re
import signal
import statistics
import subprocess
import tempfile
import sys
import threading
import time

TIMES_RE = re.compile(
    r"Times: checkTimeF=(\S+), transferTimeFtoQ=(\S+), checkTimeQ=(\S+)")
PIVOTS_RE = re.compile(r"(FLOAT|EXACT) SIMPLEX: pivot: (\d+), pivot\+update: (\d+)")


class ProcessResult:
    """What one process did: its lines (each with the time it arrived, in seconds since
    the start), how it ended, its wall time and its peak resident memory."""

    def __init__(self):
        self.lines = []          # (seconds since start, text without newline)
        self.timed_out = False   # killed by the watchdog
        self.exit_code = None    # exit status, or minus the signal number
        self.wall = 0.0          # seconds from start to reaped
        self.max_rss_kb = 0      # peak resident set size of this process


GNU_TIME = "/usr/bin/time"


def kill_command(pid, wrapped, exited):
    """Kills a command started by run_process. Under GNU time the command itself is killed
    first, so that time still writes its peak memory; whatever is left of the process group
    (which holds only this command) follows a second later, unless it has ended. `exited`
    is the run's lock and flag: nothing is signalled once the process has been waited for,
    so no id can have been reused."""
    lock, flag = exited
    if wrapped:
        with lock:
            if flag[0]:
                return
            try:
                with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                    children = [int(c) for c in f.read().split()]
            except OSError:
                children = []
            for child in children:
                try:
                    os.kill(child, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        if children:
            deadline = time.perf_counter() + 1.0
            while time.perf_counter() < deadline and not flag[0]:
                time.sleep(0.05)
    with lock:
        if not flag[0]:
            try:
                os.killpg(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def run_process(argv, env=None, timeout=None, progress_re=None):
    """Runs argv with standard error merged into standard output and time-stamps every line.

    The watchdog kills the process when `timeout` seconds pass without progress: without
    `progress_re` from the start, with it since the last line matching it (lrabench prints
    one Times line per problem, so the limit is then per problem, not per process).

    The peak resident set size comes from GNU time, which runs the command as its own
    child: a process started from Python directly inherits the interpreter's high-water
    mark across exec, which would put a floor of some 16 MiB under every figure.
    """
    result = ProcessResult()
    rss_file = None
    command = list(argv)
    if os.access(GNU_TIME, os.X_OK):
        fd, rss_file = tempfile.mkstemp(prefix="rss-", suffix=".txt")
        os.close(fd)
        command = [GNU_TIME, "-f", "%M", "-o", rss_file, "--"] + command
    start = time.perf_counter()
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, env=env, start_new_session=True)
    last_progress = [start]
    finished = threading.Event()
    exited = (threading.Lock(), [False])

    def watchdog():
        while not finished.wait(0.05):
            if timeout is not None and time.perf_counter() - last_progress[0] > timeout:
                result.timed_out = True
                kill_command(proc.pid, rss_file is not None, exited)
                return

    guard = threading.Thread(target=watchdog, daemon=True)
    guard.start()
    for raw in iter(proc.stdout.readline, b""):
        now = time.perf_counter()
        text = raw.decode("utf-8", "replace").rstrip("\n")
        result.lines.append((now - start, text))
        if progress_re is not None and progress_re.match(text):
            last_progress[0] = now
    proc.stdout.close()
    os.waitid(os.P_PID, proc.pid, os.WEXITED | os.WNOWAIT)  # ended, not yet reaped
    with exited[0]:
        exited[1][0] = True
    _, status, usage = os.wait4(proc.pid, 0)
    result.wall = time.perf_counter() - start
    finished.set()
    guard.join()
    proc.returncode = os.waitstatus_to_exitcode(status)
    result.exit_code = proc.returncode
    result.max_rss_kb = None if rss_file is not None else usage.ru_maxrss
    if rss_file is not None:
        with open(rss_file) as f:
            report = f.read().split()
        os.unlink(rss_file)
        if report and report[-1].isdigit():
            result.max_rss_kb = int(report[-1])
        if "signal" in report:
            # GNU time exits with 128 + the signal number when its child was killed.
            sig = report[report.index("signal") + 1]
            if sig.isdigit():
                result.exit_code = -int(sig)
    return result


class LrabenchRun:
    """One problem as lrabench or lrabench-exact reported it."""

    def __init__(self):
        self.answers = []        # True / False per block
        self.wall = None         # seconds, from the previous problem's end to this one's
        self.check_f = None      # the three phase timers of the Times line
        self.transfer = None
        self.check_q = None
        self.float_pivots = None
        self.exact_pivots = None


def split_lrabench(result):
    """The problems of one lrabench process, in order, each ended by its Times line.

    A problem's wall time runs from the previous problem's Times line (or the process
    start) to its own: generation, rows, every block, the statistics, and the previous
    problem's teardown. The first problem also carries the process start-up, a few ms.
    """
    runs = []
    current = LrabenchRun()
    previous = 0.0
    for stamp, text in result.lines:
        if text in ("true", "false"):
            current.answers.append(text == "true")
            continue
        m = PIVOTS_RE.match(text)
        if m:
            if m.group(1) == "FLOAT":
                current.float_pivots = int(m.group(2))
            else:
                current.exact_pivots = int(m.group(2))
            continue
        m = TIMES_RE.match(text)
        if m:
            current.check_f, current.transfer, current.check_q = (
                float(m.group(i)) for i in (1, 2, 3))
            current.wall = stamp - previous
            previous = stamp
            runs.append(current)
            current = LrabenchRun()
    return runs, current


def peer_answers(result):
    """sat -> True, unsat -> False, unknown -> None, in order; other lines are returned
    apart as errors."""
    answers, other = [], []
    for _, text in result.lines:
        t = text.strip()
        if t == "sat":
            answers.append(True)
        elif t == "unsat":
            answers.append(False)
        elif t == "unknown":
            answers.append(None)
        elif t:
            other.append(t)
    return answers, other


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt_time(seconds):
    if seconds is None:
        return "-"
    if seconds >= 100:
        return "%.0f" % seconds
    if seconds >= 10:
        return "%.1f" % seconds
    if seconds >= 1:
        return "%.2f" % seconds
    if seconds >= 0.01:
        return "%.3f" % seconds
    return "%.2g" % seconds


def fmt_ratio(ratio):
    if ratio is None:
        return "-"
    if ratio >= 100:
        return "%.0f" % ratio
    if ratio >= 10:
        return "%.1f" % ratio
    return "%.2f" % ratio


def environment(threads=None, wait_policy=None):
    """A copy of the environment with the OpenMP settings given; None leaves a variable as
    the caller's environment has it, "unset" removes it."""
    env = dict(os.environ)
    for name, value in (("OMP_NUM_THREADS", threads), ("OMP_WAIT_POLICY", wait_policy)):
        if value is None:
            continue
        if str(value) == "unset":
            env.pop(name, None)
        else:
            env[name] = str(value)
    return env


def machine_note(env=None):
    """One line about the machine, its load and the OpenMP settings of env (default: this
    process's environment), for the head of every report."""
    env = os.environ if env is None else env
    try:
        load = os.getloadavg()
        load_text = "load average %.1f %.1f %.1f" % load
    except OSError:
        load_text = "load average unknown"
    return "%d cores, %s, OMP_NUM_THREADS=%s, OMP_WAIT_POLICY=%s" % (
        os.cpu_count(), load_text, env.get("OMP_NUM_THREADS", "unset"),
        env.get("OMP_WAIT_POLICY", "unset"))


def checkout_head(directory):
    """The commit the checkout holding directory is at: short hash and commit date."""
    try:
        return subprocess.run(["git", "log", "-1", "--format=%h %cd",
                               "--date=format:%Y-%m-%d %H:%M"],
                              capture_output=True, text=True, check=True,
                              cwd=directory or ".").stdout.strip() or "unknown"
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


VARIANTS = "lrabench-variants"


def variant_lines(build, env=None):
    """What lrabench-variants of the build prints: the vector variant each kernel runs and the
    ones this processor supports, one line each. None when the build has no such program."""
    path = os.path.join(build, VARIANTS)
    if not os.access(path, os.X_OK):
        return None
    try:
        done = subprocess.run([path], capture_output=True, text=True, env=env, timeout=30,
                              stdin=subprocess.DEVNULL)
    except (OSError, subprocess.TimeoutExpired) as e:
        return ["%s did not run: %s" % (VARIANTS, e)]
    lines = [t.strip() for t in done.stdout.splitlines() if t.strip()]
    if done.returncode != 0:
        lines.append("%s exited with %d" % (VARIANTS, done.returncode))
    return lines


def build_note(build, env=None):
    """When the benchmarked binaries were built, the revision the checkout is at now, and the
    vector variants the build picks on this machine (when it can tell)."""
    path = os.path.join(build, "lrabench")
    try:
        built = time.strftime("%Y-%m-%d %H:%M", time.localtime(os.path.getmtime(path)))
    except OSError:
        built = "missing"
    head = checkout_head(os.path.dirname(os.path.abspath(build)))
    note = "%s built %s, checkout now at %s" % (path, built, head)
    variants = variant_lines(build, env)
    if variants:
        note += "; " + "; ".join(variants)
    return note


def started_note(env=None, busy=None, build=None):
    """The first sentence of a report: when the script started, on which machine with which
    OpenMP settings (those of env), how busy the machine was before the start (the text of
    refuse_if_busy) and the build note, the last two where given."""
    note = "Started %s on %s" % (time.strftime("%Y-%m-%d %H:%M"), machine_note(env))
    if busy is not None:
        note += " (before the start %s)" % busy
    if build is not None:
        note += "; " + build_note(build, env)
    return note


def markdown_row(cells):
    return "| " + " | ".join(cells) + " |"


def markdown_rule(align):
    """The line under a table's head: "l" for a left-aligned column, "r" for a right-aligned
    one, one letter per column."""
    return "|" + "|".join({"l": "---", "r": "---:"}[a] for a in align) + "|"


def markdown_table(head, rows, align=None):
    """The lines of a markdown table; align as in markdown_rule, right-aligned by default."""
    return ([markdown_row(head), markdown_rule(align or "r" * len(head))]
            + [markdown_row(r) for r in rows])


# ---- load on the machine ---------------------------------------------------------------
#
# lrabench opens one parallel region per pivot with a thread per core and waits for the
# slowest thread, so any other process on any core can stretch its times a hundredfold. Every
# measurement records the load around it: the 1-minute load average before and after, the
# cores that other processes kept busy meanwhile (all busy CPU time of the machine less this
# script's own and its children's), and the share of time the hypervisor stole.

OTHER_LOAD_MARK = 0.2   # other processes' busy cores at which a measurement is marked
STEAL_MARK = 1.0        # percent of stolen time at which a measurement is marked
LOAD_FIELDS = ["load_before", "load_after", "other_cores", "steal_pct", "loaded"]


class LoadSnapshot:
    def __init__(self):
        self.time = time.perf_counter()
        try:
            self.load = os.getloadavg()[0]
        except OSError:
            self.load = None
        self.busy = self.steal = self.total = None
        try:
            with open("/proc/stat") as f:
                fields = [int(x) for x in f.readline().split()[1:]]
            # user nice system idle iowait irq softirq steal (guest is inside user)
            user, nice, system, idle, iowait, irq, softirq, steal = (fields + [0] * 8)[:8]
            tick = os.sysconf("SC_CLK_TCK")
            self.busy = (user + nice + system + irq + softirq) / tick
            self.steal = steal / tick
            self.total = sum(fields[:8]) / tick
        except (OSError, ValueError):
            pass
        own = os.times()
        self.own = own.user + own.system + own.children_user + own.children_system


def load_since(before, least=1.0):
    """The load fields of a measurement that started at the snapshot before; the window is
    held open for at least `least` seconds, since the kernel counts CPU time in ticks."""
    rest = least - (time.perf_counter() - before.time)
    if rest > 0:
        time.sleep(rest)
    return load_between(before, LoadSnapshot())


def load_between(before, after):
    """The load fields of one measurement from the snapshots taken around it."""
    fields = {"load_before": "" if before.load is None else "%.2f" % before.load,
              "load_after": "" if after.load is None else "%.2f" % after.load,
              "other_cores": "", "steal_pct": "", "loaded": ""}
    wall = after.time - before.time
    marks = []
    if before.busy is not None and after.busy is not None and wall > 0:
        others = max(0.0, (after.busy - before.busy) - (after.own - before.own)) / wall
        fields["other_cores"] = "%.2f" % others
        if others >= OTHER_LOAD_MARK:
            marks.append("other load %.2f cores" % others)
        total = after.total - before.total
        if total > 0:
            steal = 100.0 * (after.steal - before.steal) / total
            fields["steal_pct"] = "%.1f" % steal
            if steal >= STEAL_MARK:
                marks.append("steal %.1f%%" % steal)
    fields["loaded"] = "; ".join(marks)
    return fields


def busy_now(seconds=2.0):
    """Other processes' busy cores over a short quiet sample, the load average and the
    steal share, before anything of ours runs."""
    before = LoadSnapshot()
    time.sleep(seconds)
    return load_between(before, LoadSnapshot())


def add_busy_arguments(parser):
    parser.add_argument("--max-busy", type=float, default=0.5, metavar="CORES",
                        help="refuse to start when other processes keep more than this many "
                        "cores busy (default 0.5); the load average, which trails by a "
                        "minute and counts this script's own runs, is only reported")
    parser.add_argument("--busy-ok", action="store_true",
                        help="start on a busy machine all the same; the measurements taken "
                        "under load are still marked")


def refuse_if_busy(args, program):
    """Ends the script on a machine busier than --max-busy unless --busy-ok; returns the
    sample either way, for the report's head."""
    sample = busy_now()
    others = float(sample["other_cores"] or 0)
    load = float(sample["load_before"] or 0)  # reported, not judged
    # The load average trails by a minute and counts this script's own last runs, so only
    # the cores that other processes keep busy now decide; the load is reported beside it.
    busy = others > args.max_busy
    text = "other processes keep %.2f cores busy, load average %.2f, steal %s%%" % (
        others, load, sample["steal_pct"] or "?")
    if busy and not args.busy_ok:
        raise SystemExit(
            "%s: the machine is busy (%s; the limit is %.2f cores): the times would measure "
            "the other load, not lrabench. Wait for a quiet machine, or give --busy-ok to "
            "measure anyway (rungs under load are marked)." % (program, text, args.max_busy))
    if busy:
        print("%s: busy machine (%s); going on as --busy-ok asks" % (program, text),
              file=sys.stderr)
    return text
