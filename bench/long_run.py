#!/usr/bin/env python3
"""Hours of the running phase on the virtual machine, checked from the trace.

Runs `vexil --headless` for HOURS of running phase (refreshes at 70.086 Hz)
with the clock started a few ticks before it wraps, reads the trace as it is
written (under its temporary name until the run ends), and reports: the number of page holds and whether every
one lasted exactly 90 ticks, how often the tick count wrapped, the resident
memory after the first minute of intro time (lowest and highest), and the wall
time. Exits 1 when a check fails.

    bench/long_run.py build/src/vexil [HOURS]
"""
import os
import subprocess
import sys
import tempfile
import threading
import time

REFRESH_HZ = 25_175_000 / (800 * 449)


class follow:
    """The trace's lines as the run writes them. Outputs are written under a
    temporary name beside their own and renamed at the end; the file opened
    stays the same one across the rename."""

    def __init__(self, proc, folder, final):
        self.proc, self.folder, self.final = proc, folder, final
        self.file = None

    def __enter__(self):
        while self.file is None:
            parts = [n for n in os.listdir(self.folder) if n.endswith(".part")]
            if parts:
                self.file = open(os.path.join(self.folder, parts[0]))
            elif self.proc.poll() is not None:
                self.file = open(self.final) if os.path.exists(self.final) else open(os.devnull)
            else:
                time.sleep(0.01)
        return self

    def __exit__(self, *exc):
        self.file.close()

    def __iter__(self):
        pending = ""
        while True:
            ended = self.proc.poll() is not None  # before reading: then all is there
            chunk = self.file.readline()
            if chunk:
                pending += chunk
                if pending.endswith("\n"):
                    yield pending
                    pending = ""
            elif ended:
                if pending:
                    yield pending
                return
            else:
                time.sleep(0.02)


def main():
    binary = sys.argv[1]
    hours = float(sys.argv[2]) if len(sys.argv) > 2 else 3.0
    first_key = 64 + int(hours * 3600 * REFRESH_HZ)
    # The first page is typed about 39 ticks after the start, so the count
    # wraps in the middle of the first page hold, the one place a wrong
    # subtraction of tick counts would show.
    start_tick = 65536 - 84
    folder = tempfile.mkdtemp()
    trace_path = os.path.join(folder, "run.trace")
    started = time.monotonic()
    proc = subprocess.Popen(
        [binary, "--headless", f"--start-tick={start_tick}", f"--keys={first_key},{first_key + 1}",
         f"--trace={trace_path}"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    refresh = [0]
    rss = []  # (refresh, kB)

    def sample():
        while proc.poll() is None:
            try:
                with open(f"/proc/{proc.pid}/status") as status:
                    for line in status:
                        if line.startswith("VmRSS:"):
                            rss.append((refresh[0], int(line.split()[1])))
            except OSError:
                break
            time.sleep(0.1)

    sampler = threading.Thread(target=sample, daemon=True)
    sampler.start()

    holds = []  # ticks each hold lasted
    wraps = 0
    holds_across_wrap = 0
    last_tick = start_tick  # the clock's first reading comes later, maybe after the wrap
    ticks_this_frame = []
    hold_start = None
    hold_last = None
    with follow(proc, folder, trace_path) as trace:
        for line in trace:
            if line.startswith("MachineServices::tickCount "):
                value = int(line.split()[1])
                if value < last_tick:
                    wraps += 1
                last_tick = value
                ticks_this_frame.append(value)
            elif line.startswith("MachineServices::keyWaiting 1"):
                break  # the running phase ends here, maybe in the middle of a hold
            elif line.startswith("MachineServices::waitRetraceEnd "):
                refresh[0] = int(line.split()[1])
                if len(ticks_this_frame) == 2:  # a page completed: the hold starts
                    hold_start, hold_last = ticks_this_frame
                elif len(ticks_this_frame) == 1:
                    hold_last = ticks_this_frame[0]
                elif hold_start is not None:  # typing again: the hold has ended
                    holds.append((hold_last - hold_start) % 65536)
                    holds_across_wrap += hold_last < hold_start
                    hold_start = None
                ticks_this_frame = []
        for _ in trace:  # the rest of the run
            pass
    out, err = proc.communicate()
    wall = time.monotonic() - started
    if os.path.exists(trace_path):
        os.remove(trace_path)
    os.rmdir(folder)
    sampler.join(timeout=1)

    after_minute = [kb for r, kb in rss if r >= 64 + 60 * REFRESH_HZ]
    bad_holds = [h for h in holds if h != 90]
    print(f"running phase: {hours:g} h, {first_key - 64} refreshes; exit code {proc.returncode}")
    if holds:
        print(f"page holds: {len(holds)}, all 90 ticks: {not bad_holds} {bad_holds[:5]}")
    else:
        print("page holds: none completed, the run is too short to measure them")
    print(f"tick count wraps: {wraps}, page holds across a wrap: {holds_across_wrap}")
    if after_minute:
        print(f"resident memory after the first minute: {min(after_minute)} .. {max(after_minute)} kB "
              f"({len(after_minute)} samples, spread {max(after_minute) - min(after_minute)} kB)")
    else:
        print("resident memory after the first minute: not measured, the run is too short "
              "(it is sampled from one minute of intro time on)")
    print(f"wall time: {wall:.1f} s")
    ok = (proc.returncode == 0 and not bad_holds and holds and
          (not after_minute or max(after_minute) - min(after_minute) <= 1024))
    if not ok:
        sys.stderr.write(err.decode(errors="replace"))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
