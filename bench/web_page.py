#!/usr/bin/python3
"""The web page in real time in headless chromium: what it loads, how soon
its first picture stands, how much of one core it takes, and whether that
stays flat over a long run.

    /usr/bin/python3 bench/web_page.py --page build-web [--seconds 180] [--window 60]

Load: the bytes of every file the page, its worker and its worklet load, as
sent and gzipped. First paint: the page's own first bytes (the prompt is in
index.html). First frame: from the navigation's start to the prompt, plus
from the gesture to the first picture on the canvas (the wait for the user
is not the page's). CPU: DevTools' Performance.getMetrics, the main thread's
ThreadTime and the whole renderer process's ProcessTime (the worker, the
worklet and the compositor are in it), as shares of the wall time.

The run is cut into windows; in each, the worker's animation-frame
callbacks a second, the pictures drawn a second and the renderer's CPU. A
frame request that piles up on another grows all three within seconds, so
the run fails when a window has more callbacks than the display has frames,
or a later window's callbacks or CPU rise above the first window's, or its
pictures fall, by more than the noise of a shared machine;
and, as before, when a refresh was dropped or the refreshes left the grid.
"""

import argparse
import gzip
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402

REFRESH_HZ = 25175000 / (800 * 449)
PAGE_FILES = ["index.html", "vexil-page.js", "vexil-worker.js", "vexil.js", "vexil.wasm", "music-worklet.js",
              "music.wasm", "manifest.webmanifest", "icon-192.png", "icon-512.png", "sw.js"]
# How far a later window may stray from the first before it counts as growth.
CALLBACKS_GROWTH = 1.15   # and 2 a second
PICTURES_FALL = 0.90
CPU_GROWTH = 1.5          # and 3 points of one core


def metrics(page):
    return {m["name"]: m["value"] for m in page.send("Performance.getMetrics")["metrics"]}


def sample(page):
    values = page.evaluate("({refreshes: vexil.refreshes, dropped: vexil.dropped, draws: vexil.draws,"
                           " frames: vexil.frames, now: performance.now()})")
    values.update(metrics(page))
    values["wall"] = time.monotonic()
    return values


def window_rates(a, b):
    seconds = (b["now"] - a["now"]) / 1000
    wall = b["wall"] - a["wall"]
    return {
        "callbacks": (b["frames"] - a["frames"]) / seconds,
        "pictures": (b["draws"] - a["draws"]) / seconds,
        "process": 100 * (b["ProcessTime"] - a["ProcessTime"]) / wall,
        "main": 100 * (b["ThreadTime"] - a["ThreadTime"]) / wall,
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--seconds", type=float, default=180)
    parser.add_argument("--window", type=float, default=60)
    args = parser.parse_args()
    windows = max(2, round(args.seconds / args.window))

    server = cdp.PageServer(args.page)
    browser = cdp.Browser()
    try:
        page = browser.new_page()
        page.send("Performance.enable", timeDomain="timeTicks")
        page.open(server.url + "index.html")
        page.wait_for("window.vexil && vexil.state === 'prompt'", 10, "the prompt")
        page.key()
        page.wait_for("vexil.draws > 0", 10, "the first picture")
        time.sleep(1)  # past the flash, into the running phase

        files = {f: os.path.getsize(os.path.join(args.page, f)) for f in PAGE_FILES}
        gzipped = {}
        for f in PAGE_FILES:
            with open(os.path.join(args.page, f), "rb") as data:
                gzipped[f] = len(gzip.compress(data.read(), 9))
        file_bytes = sum(files.values())

        # The display's own rate: the worker may ask for no more frames.
        display = page.evaluate("""new Promise((resolve) => { let n = 0; const t0 = performance.now();
            const f = (t) => { n++; if (t - t0 < 2000) requestAnimationFrame(f); else resolve(n / ((t - t0) / 1000)); };
            requestAnimationFrame(f); })""")
        timing = page.evaluate("vexil.timing")
        paint = page.evaluate("(performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime")
        samples = [sample(page)]
        for _ in range(windows):
            time.sleep(args.seconds / windows)
            samples.append(sample(page))
        end = page.evaluate("({level: vexil.audioLevel()})")
        page.key()
        page.wait_for("vexil.mode === 'graphics' && vexil.refreshes > 0", 5)

        first, last = samples[0], samples[-1]
        wall = last["wall"] - first["wall"]
        print("loaded: %d files, %d bytes (%.2f MB), %d gzipped: %s" % (
            len(files), file_bytes, file_bytes / 1e6, sum(gzipped.values()),
            ", ".join("%s %d (%d)" % (f, files[f], gzipped[f]) for f in sorted(files))))
        print("first paint %.0f ms after navigation start (the prompt, before any script ran)" % (paint or -1))
        print("first frame: prompt %.0f ms after navigation start, first picture %.0f ms after the gesture: %.0f ms" % (
            timing["prompt"], timing["firstFrame"] - timing["gesture"],
            timing["prompt"] + timing["firstFrame"] - timing["gesture"]))
        overall = window_rates(first, last)
        print("over %.1f s: main thread CPU %.2f%% of one core (ThreadTime), the whole renderer process %.2f%%" % (
            wall, overall["main"], overall["process"]))
        for name in sorted(last):
            if name.endswith("Duration") or name.endswith("Count"):
                print("  %s %+.4f" % (name, last[name] - first.get(name, 0)))

        rates = [window_rates(a, b) for a, b in zip(samples, samples[1:])]
        print("window  callbacks/s  pictures/s  renderer CPU %  main thread CPU %")
        for i, r in enumerate(rates):
            print("%6d  %11.1f  %10.1f  %14.2f  %17.2f" % (i + 1, r["callbacks"], r["pictures"], r["process"], r["main"]))
        base = rates[0]
        growth = []
        print("the display's animation frames: %.1f a second" % display)
        for i, r in enumerate(rates, 1):
            if r["callbacks"] > display * CALLBACKS_GROWTH + 2:
                growth.append("window %d: %.1f callbacks/s for a display of %.1f frames/s" % (i, r["callbacks"], display))
        for i, r in enumerate(rates[1:], 2):
            if r["callbacks"] > base["callbacks"] * CALLBACKS_GROWTH + 2:
                growth.append("window %d: %.1f callbacks/s against %.1f" % (i, r["callbacks"], base["callbacks"]))
            if r["pictures"] < base["pictures"] * PICTURES_FALL:
                growth.append("window %d: %.1f pictures/s against %.1f" % (i, r["pictures"], base["pictures"]))
            if r["process"] > base["process"] * CPU_GROWTH + 3:
                growth.append("window %d: renderer CPU %.1f%% against %.1f%%" % (i, r["process"], base["process"]))

        ran = last["refreshes"] - first["refreshes"]
        grid = (last["now"] - first["now"]) / 1000 * REFRESH_HZ
        print("refreshes: %d run against %.1f on the grid, %d dropped; %d pictures drawn (%.1f a second)" % (
            ran, grid, last["dropped"], last["draws"], last["draws"] / (last["now"] / 1000)))
        print("audio RMS at the end: %.4f" % end["level"])
        # The page hears of the refreshes every 16 of them.
        paced = last["dropped"] == 0 and abs(ran - grid) < 18
        for line in growth:
            print("GROWTH: " + line)
        print("web page bench: %s, %s" % ("no dropped refresh" if paced else "REFRESHES WERE DROPPED",
                                          "flat" if not growth else "NOT FLAT"))
        sys.exit(0 if paced and not growth else 1)
    finally:
        browser.close()
        server.stop()


if __name__ == "__main__":
    main()
