#!/usr/bin/python3
"""The web page in real time in headless chromium: what it loads, how soon
its first picture stands, how much of one core its main thread takes and
whether a refresh was dropped over a long run.

    /usr/bin/python3 bench/web_page.py --page build-web [--seconds 60]

Load: the bytes of every file the page, its worker and its worklet load. First frame: from the navigation's start to the prompt, plus
from the gesture to the first picture on the canvas (the wait for the user
is not the page's). Main thread: DevTools' Performance.getMetrics
TaskDuration over the run, as a share of the wall time. Dropped: refreshes
the page skipped after a stall (it makes up at most a few); and the
refreshes run against the 70.086 Hz grid of the elapsed time.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402

REFRESH_HZ = 25175000 / (800 * 449)
PAGE_FILES = ["index.html", "vexil-page.js", "vexil-worker.js", "vexil.js", "vexil.wasm", "music-worklet.js",
              "music.wasm"]


def metrics(page):
    return {m["name"]: m["value"] for m in page.send("Performance.getMetrics")["metrics"]}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    args = parser.parse_args()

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

        # Everything the page, its worker and its worklet load (the server
        # sends the files as they are).
        files = {f: os.path.getsize(os.path.join(args.page, f)) for f in PAGE_FILES}
        file_bytes = sum(files.values())

        timing = page.evaluate("vexil.timing")
        before = metrics(page)
        wall0 = time.monotonic()
        start = page.evaluate("({refreshes: vexil.refreshes, now: performance.now()})")
        time.sleep(args.seconds)
        end = page.evaluate("({refreshes: vexil.refreshes, dropped: vexil.dropped, draws: vexil.draws,"
                            " now: performance.now(), level: vexil.audioLevel()})")
        after = metrics(page)
        wall = time.monotonic() - wall0
        page.key()
        page.wait_for("vexil.mode === 'graphics' && vexil.refreshes > 0", 5)

        task = after["TaskDuration"] - before["TaskDuration"]
        script = after["ScriptDuration"] - before["ScriptDuration"]
        ran = end["refreshes"] - start["refreshes"]
        grid = (end["now"] - start["now"]) / 1000 * REFRESH_HZ
        print("loaded: %d files, %d bytes (%.2f MB): %s" % (
            len(files), file_bytes, file_bytes / 1e6, ", ".join("%s %d" % (f, n) for f, n in sorted(files.items()))))
        print("first frame: prompt %.0f ms after navigation start, first picture %.0f ms after the gesture: %.0f ms" % (
            timing["prompt"], timing["firstFrame"] - timing["gesture"],
            timing["prompt"] + timing["firstFrame"] - timing["gesture"]))
        thread = after["ThreadTime"] - before["ThreadTime"]
        process = after["ProcessTime"] - before["ProcessTime"]
        print("main thread over %.1f s: CPU %.2f%% of one core (ThreadTime); its tasks %.2f%% of the wall time,"
              " script %.2f%%; the whole renderer process %.2f%%" % (
                  wall, 100 * thread / wall, 100 * task / wall, 100 * script / wall, 100 * process / wall))
        for name in sorted(after):
            if name.endswith("Duration") or name.endswith("Count"):
                print("  %s %+.4f" % (name, after[name] - before.get(name, 0)))
        print("refreshes: %d run against %.1f on the grid, %d dropped; %d pictures drawn (%.1f a second)" % (
            ran, grid, end["dropped"], end["draws"], end["draws"] / (end["now"] / 1000)))
        print("audio RMS at the end: %.4f" % end["level"])
        # The page hears of the refreshes every 16 of them.
        ok = end["dropped"] == 0 and abs(ran - grid) < 18
        print("web page bench: %s" % ("no dropped refresh" if ok else "REFRESHES WERE DROPPED"))
        sys.exit(0 if ok else 1)
    finally:
        browser.close()
        server.stop()


if __name__ == "__main__":
    main()
