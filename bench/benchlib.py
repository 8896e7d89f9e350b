"""Shared pieces of the benchmark scripts: running a command with a per-problem timeout and
its own peak memory, reading lrabench's output run by run, and small statistics helpers.

Every process is reaped with os.wait4, so the peak resident set size is that process's own
(ru_maxrss, in KiB on Linux), never the maximum over earlier children.
"""

import os
import re
import signal
import statistics
import subprocess
import tempfile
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


def build_note(build):
    """When the benchmarked binaries were built, and the revision the checkout is at now."""
    path = os.path.join(build, "lrabench")
    try:
        built = time.strftime("%Y-%m-%d %H:%M", time.localtime(os.path.getmtime(path)))
    except OSError:
        built = "missing"
    try:
        head = subprocess.run(["git", "log", "-1", "--format=%h %cd", "--date=format:%Y-%m-%d %H:%M"],
                              capture_output=True, text=True, check=True,
                              cwd=os.path.dirname(os.path.abspath(build)) or ".").stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        head = "unknown"
    return "%s built %s, checkout now at %s" % (path, built, head)
