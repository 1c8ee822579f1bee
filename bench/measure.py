"""Measures whole processes: wall time, CPU time and peak resident memory from the kernel's rusage."""

import ctypes
import os
import statistics
import subprocess
import tempfile
import time
from dataclasses import asdict, dataclass

PR_SET_CHILD_SUBREAPER = 36


class BenchError(Exception):
    """A step of the benchmark failed; the message names the command or file and the cause."""


@dataclass
class Sample:
    wall_s: float
    user_s: float
    sys_s: float
    max_rss_kb: int
    server_cpu_s: float = None  # CPU time the Wine server spent meanwhile, for programs under Wine

    @property
    def cpu_s(self):
        return self.user_s + self.sys_s

    def as_dict(self):
        return {**asdict(self), "cpu_s": round(self.cpu_s, 3)}


def median_of(samples):
    """The median of each figure over several runs, and the runs themselves."""
    return {
        "runs": len(samples),
        "wall_s": statistics.median(s.wall_s for s in samples),
        "user_s": statistics.median(s.user_s for s in samples),
        "sys_s": statistics.median(s.sys_s for s in samples),
        "cpu_s": statistics.median(s.cpu_s for s in samples),
        "max_rss_kb": statistics.median(s.max_rss_kb for s in samples),
        "server_cpu_s": (statistics.median(s.server_cpu_s for s in samples)
                         if all(s.server_cpu_s is not None for s in samples) else None),
        "each": [s.as_dict() for s in samples],
    }


def _parse_time_report(text, command, wall):
    fields = {}
    for line in text.splitlines():
        key, sep, value = line.strip().rpartition(": ")
        if sep:
            fields[key] = value
    try:
        return Sample(wall, float(fields["User time (seconds)"]), float(fields["System time (seconds)"]),
                      int(fields["Maximum resident set size (kbytes)"]))
    except (KeyError, ValueError) as e:
        raise BenchError(f"{command[0]}: /usr/bin/time gave no usable report ({e})") from None


def timed(command, log_path):
    """Runs the command under /usr/bin/time -v. Its output goes to log_path, a file rather than a pipe,
    since helper processes of Wine would hold a pipe open after the command ends. The wall time is
    taken here too: /usr/bin/time prints it in hundredths, too coarse for the fast copies."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report, open(log_path, "w") as log:
        started = time.perf_counter()
        result = subprocess.run(["/usr/bin/time", "-v", "-o", report.name, *command],
                                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        wall = time.perf_counter() - started
        text = report.read()
    if result.returncode != 0:
        with open(log_path, errors="replace") as f:
            tail = f.read()[-2000:]
        raise BenchError(f"{' '.join(command)} exited with {result.returncode}; its output ({log_path}) ends:\n{tail}")
    return _parse_time_report(text, command, wall)


def become_subreaper():
    """Wine starts a Windows program's child as a grandchild and lets the middle process end, so
    the child is orphaned. As a subreaper this process adopts such orphans and can wait4 for them,
    which gives the same rusage that /usr/bin/time reports."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise BenchError(f"prctl(PR_SET_CHILD_SUBREAPER) failed: {os.strerror(ctypes.get_errno())}")


def _proc_stat(pid):
    """(parent pid, start time in seconds since boot) of a process, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    fields = stat[stat.rindex(")") + 2:].split()
    return int(fields[1]), int(fields[19]) / os.sysconf("SC_CLK_TCK")


def _find_process(marker, still_waiting):
    """The pid of the live process whose command line holds marker."""
    while still_waiting():
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open(f"/proc/{name}/cmdline", "rb") as f:
                    if marker in f.read():
                        return int(name)
            except OSError:
                continue
        time.sleep(0.01)
    return None


def wait_for_adopted(marker, starter):
    """Finds the process that starter (a running subprocess.Popen) makes, by a marker in its command
    line, waits until it has been adopted by this subreaper, and waits for its end. Returns its
    Sample, with wall time from its creation to its end."""
    pid = _find_process(marker, lambda: starter.poll() is None)
    if pid is None:
        raise BenchError(f"no process with {marker!r} in its command line appeared (exit code {starter.returncode})")
    while True:
        stat = _proc_stat(pid)
        if stat is None:
            raise BenchError(f"process {pid} ({marker!r}) ended before it could be waited for")
        parent, started = stat
        if parent == os.getpid():
            break
        time.sleep(0.005)
    _, status, usage = os.wait4(pid, 0)
    ended = time.clock_gettime(time.CLOCK_BOOTTIME)
    if os.waitstatus_to_exitcode(status) != 0:
        raise BenchError(f"{marker!r} exited with {os.waitstatus_to_exitcode(status)}")
    return Sample(ended - started, usage.ru_utime, usage.ru_stime, usage.ru_maxrss)


def _wine_server_pid(prefix):
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/comm") as f:
                if not f.read().startswith("wineserver"):
                    continue
            with open(f"/proc/{name}/environ", "rb") as f:
                if f"WINEPREFIX={prefix}".encode() in f.read().split(b"\0"):
                    return int(name)
        except OSError:
            continue
    raise BenchError(f"no Wine server runs for {prefix}")


def with_server_cpu(prefix, action):
    """Runs action (which returns a Sample of a program under Wine) and adds to the Sample the CPU
    time that the prefix's Wine server spent meanwhile: much of Wine's file and window work happens
    there, outside the program's own rusage."""
    pid = _wine_server_pid(prefix)
    tick = os.sysconf("SC_CLK_TCK")

    def cpu():
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / tick
    before = cpu()
    sample = action()
    sample.server_cpu_s = cpu() - before
    return sample


def reap_orphans():
    """Collects the Wine processes adopted along the way that have ended since."""
    try:
        while os.waitpid(-1, os.WNOHANG)[0] > 0:
            pass
    except ChildProcessError:
        pass
