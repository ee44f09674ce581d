#!/usr/bin/env python3
"""What orvo view costs, measured from /proc over seconds on an X display (Xvfb in CI).

    view_cpu_e2e.py ORVO

At rest at the default size (a 1024 x 768 view where the screen holds its window) the viewer
uses at most a tenth of one core; its presents are paced to the display (at most one a
refresh) and go on at that rate while the view turns; turning continuously in a 1920 x 1080 window costs at most one core.
These are bounds with wide margins for a loaded machine, not timings: CPU time is what the
process used (all its threads), read from /proc/PID/stat. At rest the device has all its
workers (a frame that repeats the last one costs them nothing); turning, it draws on two, as
on the two-core machine the bound is set for. Exits 77 (skipped) without a display or
xdotool.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import view_e2e as e2e  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def share_of_a_core(pid, seconds, during=None):
    """The process's CPU time over `seconds` of wall time, as a share of one core."""
    start_cpu, start = cpu_seconds(pid), time.time()
    if during:
        during(seconds)
    else:
        time.sleep(seconds)
    return (cpu_seconds(pid) - start_cpu) / (time.time() - start)


def turn(seconds):
    """Moves the mouse steadily to the right, as a user turning round does."""
    end = time.time() + seconds
    while time.time() < end:
        e2e.xdotool("mousemove_relative", "--", 12, 0)
        time.sleep(0.02)


class StatsReader:
    """Collects orvo view's --stats lines as they come."""

    def __init__(self, process):
        self.lines = []
        threading.Thread(target=self._read, args=(process.stdout,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.lines.append(line)

    def presented_since(self, count):
        rates = []
        for line in self.lines[count:]:
            words = line.split()
            if "presented" in words:
                rates.append(int(words[words.index("presented") + 1]))
        return rates


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    orvo = os.path.abspath(sys.argv[1])
    if not os.environ.get("DISPLAY") or not all(shutil.which(t) for t in ("xdotool", "xwininfo", "xdpyinfo")):
        print("skipped: needs DISPLAY, xdotool, xwininfo and xdpyinfo")
        return 77
    folder = tempfile.mkdtemp(prefix="orvo-cpu-")
    # At rest the viewer runs as a user starts it, with a worker for every processor.
    env = dict(os.environ, ORVO_REGISTRY=os.path.join(folder, "registry"))
    env.pop("ORVO_RENDER_THREADS", None)
    # The bound while turning is that of the two-core machine CI runs on, so the device then
    # draws with two workers wherever this runs; what more workers cost is the device
    # benchmarks' to show.
    turning_env = dict(env, ORVO_RENDER_THREADS="2")

    print("== at rest: at most a tenth of a core, presents paced to the display")
    e2e.fit_default_view()
    v = e2e.Viewer(orvo, folder, env, ["--stats"])
    stats = StatsReader(v.process)
    e2e.wait_for("the pointer on the view's centre", v.held, 10)
    time.sleep(2)  # past the start and the first load
    seen = len(stats.lines)
    # The better of two five-second spans: a burst of other work on the machine (which makes
    # waiting threads cost more) spoils one span, not the viewer's figure.
    spans = [share_of_a_core(v.process.pid, 5) for _ in range(2)]
    idle = min(spans)
    print("   idle: %s %% of a core" % ", ".join("%.1f" % (100 * s) for s in spans))
    e2e.check(idle <= 0.10, "at rest the viewer used %.1f %% of a core (at most 10 %%)"
              % (100 * idle))
    rates = stats.presented_since(seen)
    e2e.check(rates and max(rates) <= 62, "presents not paced at rest: %s a second" % rates)

    print("== turning: still presenting at the display's rate")
    before = e2e.view_part(e2e.screenshot(v.window))
    seen = len(stats.lines)
    turn(3.5)
    rates = stats.presented_since(seen)
    turned = e2e.view_part(e2e.screenshot(v.window))
    # Sky and grass look alike from most headings: the hills and doors tell the views apart.
    share = e2e.same_share(before, turned)
    e2e.check(share < 0.98, "the view did not turn (%.4f of pixels equal)" % share)
    print("   presented a second while turning: %s" % rates)
    e2e.check(len(rates) >= 2 and all(r <= 62 for r in rates) and max(rates) >= 30,
              "while turning the viewer presented %s frames a second" % rates)
    e2e.xdotool("key", "ctrl+q")
    e2e.check(v.finish() == 0, "Ctrl+Q did not end the viewer")

    print("== turning continuously at 1920 x 1080: at most one core")
    v = e2e.Viewer(orvo, folder, turning_env, ["--size", "1920x%d" % (1080 - e2e.STRIP - e2e.STATUS)],
                   (240, e2e.STRIP, 1440, 1080 - e2e.STRIP - e2e.STATUS))
    e2e.wait_for("the pointer on the view's centre", v.held, 10)
    time.sleep(2)
    busy = share_of_a_core(v.process.pid, 4, turn)
    print("   turning: %.1f %% of a core" % (100 * busy))
    e2e.check(busy <= 1.0, "turning at 1920 x 1080 used %.1f %% of a core (at most 100 %%)"
              % (100 * busy))
    e2e.xdotool("key", "ctrl+q")
    e2e.check(v.finish() == 0, "Ctrl+Q did not end the viewer")
    shutil.rmtree(folder, ignore_errors=True)
    print("all good")
    return 0


if __name__ == "__main__":
    e2e.run_main(main)
