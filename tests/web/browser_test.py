#!/usr/bin/python3
"""The web page in Debian's headless chromium, against the native virtual
machine: the same key scripts give the same screens, CRC for CRC, and the
same trace and console; a bad query shows one line; in real time the page
asks for its gesture, plays audible music, shows the band, ends on a key and
leaves the farewell.

    /usr/bin/python3 tests/web/browser_test.py --page build-web --vexil build/src/vexil
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ARGS = None


def native_run(args):
    """vexil --headless with a trace: (exit code, trace, console, stderr)."""
    with tempfile.TemporaryDirectory() as folder:
        trace = os.path.join(folder, "run.trace")
        run = subprocess.run([ARGS.vexil, "--headless", "--trace=" + trace, *args], capture_output=True, timeout=120)
        text = None
        if os.path.exists(trace):
            with open(trace) as f:
                text = f.read()
        return run.returncode, text, run.stdout.decode(), run.stderr.decode()


def presented_screens(trace):
    """[refresh, crc] of every present, as the page lists them."""
    screens, refresh = [], 0
    for line in trace.splitlines():
        if line.startswith("MachineServices::waitRetraceEnd "):
            refresh = int(line.split()[1])
        elif line.startswith("MachineServices::present crc="):
            screens.append([refresh, line.split("=")[1]])
    return screens


class WebPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = cdp.PageServer(ARGS.page)
        cls.browser = cdp.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()

    def setUp(self):
        self.page = self.browser.new_page()

    def tearDown(self):
        self.page.close()

    def finished_page(self, query, timeout=60):
        self.page.open(self.server.url + "index.html?" + query)
        self.page.wait_for("window.vexil && vexil.state === 'done'", timeout, "the page's run of ?" + query)
        return self.page.evaluate("({exitCode: vexil.exitCode, error: vexil.error, console: vexil.console,"
                                  " trace: vexil.trace, screens: vexil.screens, text: vexil.text})")

    def test_virtual_time_matches_the_native_machine(self):
        cases = [
            ("headless&keys=700,900", ["--keys=700,900"]),
            ("headless&keys=0,0", ["--keys=0,0"]),  # typed ahead: one running frame
            ("headless&keys=300,300,300", ["--keys=300,300,300"]),  # a key during the closing phase
            ("headless&keys=1500,1600&start-tick=65000", ["--keys=1500,1600", "--start-tick=65000"]),  # clock wraps
            ("headless&keys=200,250&tail=+N", ["--keys=200,250", "N"]),  # no detection
            ("headless&no-card", ["--no-card"]),
            ("headless&quit-at=100", ["--quit-at=100"]),
            ("headless", []),  # the default script: every page once
        ]
        for query, args in cases:
            with self.subTest(query=query):
                code, trace, console, _ = native_run(args)
                web = self.finished_page(query)
                self.assertIsNone(web["error"])
                self.assertEqual(web["exitCode"], code)
                self.assertEqual(web["screens"], presented_screens(trace))
                self.assertEqual(web["trace"], trace)
                self.assertEqual(web["console"], console)

    def test_a_failing_script_fails_as_natively(self):
        cases = [
            ("headless&keys=200", ["--keys=200"]),  # runs out while the farewell waits
        ]
        for query, args in cases:
            with self.subTest(query=query):
                code, _, _, stderr = native_run(args)
                web = self.finished_page(query)
                self.assertEqual(code, 2)
                self.assertEqual((web["exitCode"], "vexil: " + web["error"] + "\n"), (code, stderr))

    def test_a_bad_query_shows_one_line(self):
        cases = [
            ("headless&keys=900,700", "bad value for --keys: refresh 700 comes after 900 (the list must not decrease)"),
            ("headless&keys=7x", "bad value for --keys: '7x' (a whole number from 0 to 4294967295)"),
            ("headless&keys", "option '--keys' needs a value (--keys=...)"),
            # No key for the running phase, which would never end.
            ("headless&keys=", "bad value for --keys: no refresh numbers (at least one, such as --keys=300,400)"),
            ("headless&start-tick=70000", "bad value for --start-tick: '70000' (a whole number from 0 to 65535)"),
            ("headless&trace=run.trace",
             "'trace' is not a setting of the page (headless, keys, start-tick, no-card, quit-at, tail)"),
            ("keys=700", "option '--keys' works only with --headless or --record"),
        ]
        for query, message in cases:
            with self.subTest(query=query):
                web = self.finished_page(query, timeout=10)
                self.assertEqual((web["exitCode"], web["error"]), (2, message))
                rows = web["text"].split("\n")
                self.assertEqual(rows[0].rstrip(), "vexil: " + message[:73])
                self.assertEqual([r for r in rows[1:] if r.strip()], [])

    def test_real_time_plays_and_ends_on_a_key(self):
        _, _, farewell, _ = native_run(["--keys=1,2"])
        page = self.page
        page.open(self.server.url + "index.html")
        page.wait_for("window.vexil && vexil.state === 'prompt'", 10, "the prompt")
        self.assertEqual(page.evaluate("vexil.text.split('\\n')[0].trimEnd()"), "click or press a key to start")
        self.assertEqual(page.evaluate("vexil.mode"), "text")
        page.key()
        page.wait_for("vexil.state === 'running' && vexil.draws > 0", 10, "the first picture")
        self.assertEqual(page.evaluate("vexil.audio"), "running")

        # Into the running phase: the band stands, the music plays.
        page.wait_for("vexil.refreshes > 200", 10, "200 refreshes")
        level = page.evaluate("vexil.audioLevel()")
        self.assertGreater(level, 0.003, "the music is silent")
        band = self.band_in_screenshot()
        self.assertGreater(band["bottom"], 0.4, band)  # the ramps run through black
        self.assertLess(band["top"], 0.05, band)

        # F12: a 1600 x 1200 picture of the screen, and no keystroke.
        with tempfile.TemporaryDirectory() as folder:
            page.send("Page.setDownloadBehavior", behavior="allow", downloadPath=folder)
            page.key("F12", "F12", 123)
            deadline = time.monotonic() + 10
            while not [f for f in os.listdir(folder) if f.endswith(".png")] and time.monotonic() < deadline:
                time.sleep(0.1)
            names = [f for f in os.listdir(folder) if f.endswith(".png")]
            self.assertEqual(len(names), 1, os.listdir(folder))
            self.assertRegex(names[0], r"^vexil-\d{8}-\d{6}\.png$")
            with open(os.path.join(folder, names[0]), "rb") as f:
                header = f.read(24)
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(struct.unpack(">II", header[16:24]), (1600, 1200))
        time.sleep(1.3)  # longer than a closing phase: a keystroke would have the end screen wait by now
        self.assertFalse(page.evaluate("vexil.waitingForKey"))

        # A key: the closing phase, then the end screen waits for one more.
        page.key()
        page.wait_for("vexil.waitingForKey", 10, "the end screen to wait for its key")
        self.assertEqual(page.evaluate("vexil.mode"), "graphics")
        self.assertLess(self.band_in_screenshot()["bottom"], 0.01)
        page.key()
        page.wait_for("vexil.state === 'done'", 10, "the farewell")
        self.assertEqual(page.evaluate("vexil.exitCode"), 0)
        self.assertEqual(page.evaluate("vexil.mode"), "text")
        text = page.evaluate("vexil.text")
        rows = [r.rstrip() for r in text.split("\n")]
        while rows and not rows[-1]:
            rows.pop()
        self.assertEqual("".join(r + "\n" for r in rows), farewell)

    def test_with_the_option_letter_the_song_plays_all_the_same(self):
        page = self.page
        page.open(self.server.url + "index.html?tail=N")
        page.wait_for("window.vexil && vexil.state === 'prompt'", 10, "the prompt")
        page.key()
        page.wait_for("vexil.refreshes > 100", 10, "100 refreshes")
        self.assertEqual(page.evaluate("vexil.audio"), "running")
        self.assertGreater(page.evaluate("vexil.audioLevel()"), 0.003, "the music is silent")

    def test_the_screen_is_a_4_3_box_centred_in_any_window_and_goes_full_screen(self):
        page = self.page
        page.open(self.server.url + "index.html")
        page.wait_for("window.vexil && vexil.state === 'prompt'", 10, "the prompt")
        page.key()
        page.wait_for("vexil.mode === 'graphics'", 10, "the graphics screen")
        for width, height in [(1280, 960), (1920, 1080), (800, 1000), (333, 200)]:
            with self.subTest(window="%dx%d" % (width, height)):
                page.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                          mobile=False)
                w = min(width, height * 4 / 3)
                expected = [(width - w) / 2, (height - w * 3 / 4) / 2, w, w * 3 / 4]
                # The box follows at the resize event; layout rounds to 1/64 px.
                page.wait_for("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                              " const want = %s; return [r.left, r.top, r.width, r.height]"
                              ".every((v, i) => Math.abs(v - want[i]) < 0.05); })()" % expected,
                              5, "the box %s" % expected)
        self.assertEqual(page.evaluate("getComputedStyle(document.getElementById('screen')).imageRendering"),
                         "pixelated")
        self.assertEqual(page.evaluate("getComputedStyle(document.body).backgroundColor"), "rgb(0, 0, 0)")
        # A double-click: full screen.
        for kind, count in (("mousePressed", 1), ("mouseReleased", 1), ("mousePressed", 2), ("mouseReleased", 2)):
            page.send("Input.dispatchMouseEvent", type=kind, x=100, y=100, button="left", clickCount=count)
        page.wait_for("document.fullscreenElement !== null", 5, "full screen")
        page.key("F11", "F11", 122)  # and back, as on the desktop
        page.wait_for("document.fullscreenElement === null", 5, "the window again")
        page.key("F11", "F11", 122)
        page.wait_for("document.fullscreenElement !== null", 5, "full screen from F11")

    def test_without_audio_the_page_shows_the_no_card_message(self):
        _, _, no_card, _ = native_run(["--no-card"])
        page = self.page
        page.send("Network.enable")
        page.send("Network.setBlockedURLs", urls=["*music.wasm"])  # the audio cannot start
        page.open(self.server.url + "index.html")
        page.wait_for("window.vexil && vexil.state === 'prompt'", 10, "the prompt")
        page.key()
        page.wait_for("vexil.state === 'done'", 10, "the end")
        self.assertEqual(page.evaluate("[vexil.audio, vexil.exitCode, vexil.mode, vexil.draws]"), ["failed", 0, "text", 0])
        rows = [r.rstrip() for r in page.evaluate("vexil.text").split("\n")]
        while rows and not rows[-1]:
            rows.pop()
        self.assertEqual("".join(r + "\n" for r in rows), no_card)

    def band_in_screenshot(self):
        """Shares of blue pixels in the top fifth and the bottom third of the
        page's screenshot, decoded by the browser itself."""
        import base64
        png = base64.b64encode(self.page.screenshot()).decode()
        return self.page.evaluate("""(async () => {
            const image = new Image();
            image.src = 'data:image/png;base64,%s';
            await image.decode();
            const c = document.createElement('canvas');
            c.width = image.width; c.height = image.height;
            const g = c.getContext('2d');
            g.drawImage(image, 0, 0);
            const share = (y0, y1) => {
                const d = g.getImageData(0, Math.floor(y0 * c.height), c.width, Math.floor((y1 - y0) * c.height)).data;
                let blue = 0;
                for (let i = 0; i < d.length; i += 4) if (d[i + 2] > 24 && d[i + 2] > 2 * (d[i] + d[i + 1])) blue++;
                return blue / (d.length / 4);
            };
            return {top: share(0, 0.2), bottom: share(0.67, 1)};
        })()""" % png)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True, help="the folder tools/web/build.sh wrote")
    parser.add_argument("--vexil", required=True, help="the native vexil to compare with")
    ARGS, rest = parser.parse_known_args()
    started = time.monotonic()
    result = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False).result
    print("web: browser test took %.1f s" % (time.monotonic() - started))
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
