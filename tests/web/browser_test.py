#!/usr/bin/python3
"""The web page in Debian's headless chromium, against the native virtual
machine: the same key scripts give the same screens, CRC for CRC, and the
same trace and console; a bad query shows its line; in real time the page
asks for its gesture, plays audible music, shows the band, ends on a key (or
a tap, on a phone) and leaves the farewell; it asks for one animation frame
at a time; without sound it plays silently and says why, without what the
picture needs it says what is missing, and a file that does not come is
named with its status; one tab plays; a hidden tab holds the show; the live
region says each page; the page is readable before its scripts.

    /usr/bin/python3 tests/web/browser_test.py --page build-web --vexil build/src/vexil
"""

import argparse
import contextlib
import os
import re
import shutil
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


PROMPT = "click or press a key to start"
PAGE_FILES = ["index.html", "vexil-page.js", "vexil-worker.js", "vexil.js", "vexil.wasm", "music-worklet.js",
              "music.wasm", "manifest.webmanifest", "icon-192.png", "icon-512.png", "sw.js"]


def screen_text(text):
    """The text screen's rows, their trailing blanks and blank rows at the
    end left off, as the console's text."""
    rows = [r.rstrip() for r in text.split("\n")]
    while rows and not rows[-1]:
        rows.pop()
    return "".join(r + "\n" for r in rows)


class PageFolder:
    """A copy of the page (links to its files) with some files left out or
    replaced, served on its own port."""

    def __init__(self, without=(), replace=None):
        self.folder = tempfile.mkdtemp(prefix="vexil-page-")
        for name in PAGE_FILES:
            if name in without:
                continue
            if replace and name in replace:
                with open(os.path.join(self.folder, name), "wb") as f:
                    f.write(replace[name])
            else:
                os.symlink(os.path.join(os.path.abspath(ARGS.page), name), os.path.join(self.folder, name))
        self.server = cdp.PageServer(self.folder)
        self.url = self.server.url

    def close(self):
        self.server.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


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
                self.assert_wrapped_line(web["text"], "vexil: " + message)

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

    def start_show(self, page, url, what="the show"):
        page.open(url)
        page.wait_for("window.vexil && vexil.state === 'prompt'", 10, "the prompt")
        page.key()
        page.wait_for("vexil.state === 'running'", 10, what)

    @contextlib.contextmanager
    def changed_page(self, taken, state, what):
        """The page served with the files `taken` leaves out or replaces, and
        any script of its run before the page's own, open until `state` holds."""
        folder = PageFolder(without=taken.get("without", ()), replace=taken.get("replace"))
        page = self.browser.new_page()
        try:
            if "script" in taken:
                page.send("Page.addScriptToEvaluateOnNewDocument", source=taken["script"])
            page.open(folder.url + "index.html")
            page.wait_for(state, 10, what)
            yield page
        finally:
            page.close()
            folder.close()

    def test_without_sound_the_show_plays_silently_and_says_why(self):
        # (what is taken away, the page's line)
        cases = [
            (dict(script="Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', {get: () => undefined})"),
             "no sound: this browser has no AudioWorklet"),
            (dict(script="delete window.AudioContext; delete window.webkitAudioContext"),
             "no sound: this browser has no Web Audio"),
            (dict(without=["music.wasm"]), "no sound: music.wasm: 404 File not found"),
            (dict(without=["music-worklet.js"]), "no sound: music-worklet.js: 404 File not found"),
            (dict(replace={"music.wasm": b"\0asm\1\0\0\0\1"}), None),  # a module that does not compile
            # No gesture: a key that is no user's, which the browser does not
            # take as leave to start the sound.
            (dict(untrusted_key=True), "no sound: the browser did not let the sound start"),
        ]
        for taken, line in cases:
            page_open = self.changed_page(taken, "window.vexil && vexil.state === 'prompt'", "the prompt")
            with self.subTest(taken=str(taken)[:60]), page_open as page:
                if taken.get("untrusted_key"):
                    page.evaluate("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', code: 'Enter'}))")
                else:
                    page.key()
                page.wait_for("vexil.state === 'running' && vexil.refreshes > 70", 15, "the silent show")
                state = page.evaluate("({audio: vexil.audio, notice: vexil.notice, mode: vexil.mode,"
                                      " shown: document.getElementById('notice').textContent})")
                self.assertEqual(state["audio"], "failed")
                self.assertEqual(state["mode"], "graphics")
                if line is None:
                    self.assertRegex(state["notice"], r"^no sound: the music could not start: \S")
                else:
                    self.assertEqual(state["notice"], line)
                self.assertEqual(state["shown"], state["notice"])
                self.assert_notice_inside_the_box(page)
                # and the show goes on to its farewell, not to the no-card message
                page.key()
                page.wait_for("vexil.waitingForKey", 10, "the end screen")
                page.key()
                page.wait_for("vexil.state === 'done'", 10, "the farewell")
                self.assertEqual(page.evaluate("vexil.exitCode"), 0)
                self.assertIn("Call Quenmordale BBS", page.evaluate("vexil.text"))

    def test_over_plain_http_from_another_name_the_show_plays_silently(self):
        # A phone on the LAN opening the page by the server's name: not a
        # secure context, so no AudioWorklet.
        browser = cdp.Browser(["--host-resolver-rules=MAP vexil.test 127.0.0.1"])
        page = browser.new_page()
        try:
            port = self.server.url.rsplit(":", 1)[1]
            page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
            page.open("http://vexil.test:%s" % port + "index.html", width=390, height=844)
            page.send("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=3, mobile=True)
            page.wait_for("window.vexil && vexil.state === 'prompt'", 10, "the prompt")
            page.tap(195, 400)
            page.wait_for("vexil.state === 'running' && vexil.draws > 10", 10, "the silent show")
            self.assertEqual(page.evaluate("[isSecureContext, vexil.audio, vexil.notice]"), [
                False, "failed", "no sound: the page is not a secure context (open it over https or from localhost)"])
            # On the phone's narrow box the line wraps inside it.
            self.assert_notice_inside_the_box(page)
            self.assertGreater(page.evaluate("document.getElementById('notice').getClientRects().length &&"
                                             " document.getElementById('notice').offsetHeight"), 30)
            page.tap(195, 400)
            page.wait_for("vexil.waitingForKey", 10, "the end screen")
        finally:
            page.close()
            browser.close()

    def test_what_the_picture_needs_and_each_file_is_named_when_missing(self):
        cases = [
            (dict(script="delete window.OffscreenCanvas; delete HTMLCanvasElement.prototype.transferControlToOffscreen"),
             "this browser cannot run the intro: it has no OffscreenCanvas"),
            (dict(script="delete window.WebAssembly"), "this browser cannot run the intro: it has no WebAssembly"),
            (dict(without=["vexil-worker.js"]), "vexil-worker.js: 404 File not found"),
            (dict(without=["vexil.js"]), "vexil.js: 404 File not found"),
            (dict(without=["vexil.wasm"]), "vexil.wasm: 404 File not found"),
            (dict(replace={"vexil.wasm": b"\0asm\1\0\0\0\1\2\3"}), None),  # cut short: it does not compile
        ]
        for taken, line in cases:
            page_open = self.changed_page(taken, "window.vexil && vexil.state === 'done'", "the failure's line")
            with self.subTest(taken=str(taken)[:60]), page_open as page:
                web = page.evaluate("({code: vexil.exitCode, error: vexil.error, text: vexil.text})")
                self.assertEqual(web["code"], 2)
                if line is None:
                    self.assertRegex(web["error"], r"^vexil\.wasm: \S")
                    self.assertGreater(len(web["error"]), 80 - len("vexil: "), "a long line, to wrap")
                else:
                    self.assertEqual(web["error"], line)
                self.assert_wrapped_line(web["text"], "vexil: " + web["error"])
        # Without the page's own script, index.html says so.
        folder = PageFolder(without=["vexil-page.js"])
        try:
            self.page.open(folder.url + "index.html")
            self.page.wait_for("document.getElementById('text') &&"
                               " document.getElementById('text').textContent.startsWith('vexil:')", 10, "the line")
            self.assertEqual(self.page.evaluate("document.getElementById('text').textContent"),
                             "vexil: vexil-page.js did not load")
        finally:
            folder.close()

    def test_a_browser_without_streaming_compiles_still_plays(self):
        with open(os.path.join(ARGS.page, "vexil-worker.js"), "rb") as f:
            worker = f.read()
        folder = PageFolder(replace={"vexil-worker.js": b"delete WebAssembly.instantiateStreaming;\n"
                                                        b"delete self.TransformStream;\n" + worker})
        try:
            self.start_show(self.page, folder.url + "index.html")
            self.page.wait_for("vexil.draws > 10", 10, "pictures")
            self.assertEqual(self.page.evaluate("[vexil.audio, vexil.error]"), ["running", None])
        finally:
            folder.close()

    def test_the_first_bytes_say_what_it_is_and_a_quiet_line_follows_the_loading(self):
        # Before any script: the prompt and the board's name are in the page.
        page = self.page
        page.send("Emulation.setScriptExecutionDisabled", value=True)
        page.open(self.server.url + "index.html")
        page.wait_for("document.readyState === 'complete'", 10, "the page")
        self.assertEqual(page.evaluate("document.title"), "VEXIL: an intro for Quenmordale BBS")
        rows = page.evaluate("document.getElementById('text').innerText").split("\n")
        self.assertEqual((rows[0], rows[-1]), (PROMPT, "VEXIL - an intro for Quenmordale BBS"))
        self.assertEqual(len(rows), 25)
        page.send("Emulation.setScriptExecutionDisabled", value=False)

        # On a slow link the module streams in with its size known.
        slow = cdp.PageServer(ARGS.page, bytes_per_second=200_000)
        self.addCleanup(slow.stop)
        page.send("Network.enable")
        page.send("Network.setCacheDisabled", cacheDisabled=True)
        page.open(slow.url + "index.html")
        size = os.path.getsize(os.path.join(ARGS.page, "vexil.wasm"))
        line = page.wait_for("window.vexil && vexil.text && vexil.text.split('\\n')[2].startsWith('loading')"
                             " && vexil.text.split('\\n')[2].trimEnd()", 10, "the loading line")
        self.assertRegex(line, r"^loading the intro: \d+ of %d KB$" % round(size / 1024))
        self.assertEqual(page.evaluate("vexil.text.split('\\n')[0].trimEnd()"), PROMPT)
        # A key while it loads is kept: the show starts once the module is in.
        page.key()
        page.wait_for("vexil.state === 'running' && vexil.draws > 0", 20, "the show")
        self.assertEqual(page.evaluate("vexil.audio"), "running")

    def test_pacing_asks_for_one_animation_frame_at_a_time(self):
        # Each wait of the intro once asked for one more frame, and the
        # callbacks grew by a chain a frame: thousands a second within
        # seconds. At most one frame pending keeps them at the display's rate.
        page = self.page
        page.send("Performance.enable", timeDomain="timeTicks")
        self.start_show(page, self.server.url + "index.html")
        page.wait_for("vexil.refreshes > 140", 10, "two seconds")

        def sample():
            values = page.evaluate("({frames: vexil.frames, draws: vexil.draws, now: performance.now()})")
            metrics = page.send("Performance.getMetrics")["metrics"]
            values["cpu"] = [m["value"] for m in metrics if m["name"] == "ProcessTime"][0]
            return values

        rates, cpu = [], []
        for _ in range(3):
            before = sample()
            time.sleep(2)
            after = sample()
            seconds = (after["now"] - before["now"]) / 1000
            rates.append(((after["frames"] - before["frames"]) / seconds, (after["draws"] - before["draws"]) / seconds))
            cpu.append(100 * (after["cpu"] - before["cpu"]) / seconds)  # the renderer process, worker and all
        display = page.evaluate("""new Promise((resolve) => { let n = 0; const t0 = performance.now();
            const f = (t) => { n++; if (t - t0 < 1000) requestAnimationFrame(f); else resolve(n / ((t - t0) / 1000)); };
            requestAnimationFrame(f); })""")
        for frames, draws in rates:
            self.assertLess(frames, display * 1.15 + 2, (rates, display))
            self.assertGreater(draws, display * 0.5, (rates, display))  # the show goes on, on a busy machine too
        self.assertLess(max(r[0] for r in rates) - min(r[0] for r in rates), display * 0.15 + 2, rates)
        # Loose, for a shared machine: the chains of callbacks took the
        # worker from 6 % to 53 % of a core in two minutes.
        self.assertLess(cpu[-1], cpu[0] * 2 + 5, cpu)

    def test_a_phone_starts_and_ends_the_show_by_touch(self):
        _, _, farewell, _ = native_run(["--keys=1,2"])
        page = self.page
        page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.open(self.server.url + "index.html", width=390, height=844)
        page.send("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=3, mobile=True)
        page.wait_for("window.vexil && vexil.state === 'prompt'", 10, "the prompt")
        # A phone is asked to tap, not to click or press a key.
        self.assertEqual(page.evaluate("vexil.text.split('\\n')[0].trimEnd()"), "tap the screen to start")
        page.tap(195, 400)
        page.wait_for("vexil.state === 'running' && vexil.draws > 0", 10, "the first picture")
        self.assertEqual(page.evaluate("vexil.audio"), "running")
        page.wait_for("vexil.refreshes > 200", 10, "200 refreshes")
        self.assertGreater(page.evaluate("vexil.audioLevel()"), 0.003, "the music is silent")
        box = page.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                            " return [r.left, r.top, r.width, r.height]; })()")
        self.assertAlmostEqual(box[2], 390, delta=0.05)
        self.assertAlmostEqual(box[3], 292.5, delta=0.05)
        page.tap(195, 400)
        page.wait_for("vexil.waitingForKey", 10, "the end screen to wait for its key")
        page.tap(195, 400)
        page.wait_for("vexil.state === 'done'", 10, "the farewell")
        self.assertEqual(page.evaluate("vexil.exitCode"), 0)
        self.assertEqual(screen_text(page.evaluate("vexil.text")), farewell)

    def test_one_tab_plays_and_a_hidden_tab_holds_the_show(self):
        first = self.page
        self.start_show(first, self.server.url + "index.html")
        first.wait_for("vexil.refreshes > 100", 10, "100 refreshes")
        second = self.browser.new_page()  # the first tab is hidden now
        try:
            first.wait_for("vexil.paused", 5, "the hidden tab to pause")
            self.assertEqual(first.evaluate("vexil.audioState()"), "suspended")
            held = first.evaluate("vexil.refreshes")
            second.open(self.server.url + "index.html")
            second.wait_for("window.vexil && vexil.state === 'prompt'", 10, "the second tab's prompt")
            second.key()
            second.wait_for("vexil.notice", 5, "the second tab's line")
            self.assertEqual(second.evaluate("[vexil.notice, vexil.state, vexil.audio, vexil.draws]"), [
                "VEXIL plays in another tab of this browser: close it to play here", "prompt", "none", 0])
            self.assertEqual(first.evaluate("vexil.refreshes"), held)

            first.send("Page.bringToFront")
            first.wait_for("!vexil.paused && vexil.refreshes > %d + 70" % held, 5, "the show to go on")
            self.assertEqual(first.evaluate("[vexil.audioState(), vexil.dropped]"), ["running", 0])
            self.assertGreater(first.evaluate("vexil.audioLevel()"), 0.003, "the music is silent")
            # Once the first tab's show has ended, the second plays.
            for _ in range(2):
                first.key()
                first.wait_for("vexil.waitingForKey || vexil.state === 'done'", 10, "the end screen")
            first.wait_for("vexil.state === 'done'", 10, "the farewell")
            second.send("Page.bringToFront")
            second.key()
            second.wait_for("vexil.state === 'running' && vexil.draws > 0", 10, "the second tab's show")
            self.assertEqual(second.evaluate("vexil.audio"), "running")
        finally:
            second.close()

    def test_once_played_it_plays_again_without_a_network_and_installs(self):
        folder = PageFolder()
        page = self.page
        try:
            self.start_show(page, folder.url + "index.html")
            page.wait_for("vexil.offline && navigator.serviceWorker.controller !== null", 20, "the files kept")
            self.assertEqual(page.send("Page.getInstallabilityErrors")["installabilityErrors"], [])
            manifest = page.send("Page.getAppManifest")
            self.assertEqual(manifest.get("errors"), [])
            folder.server.stop()  # no network from here on
            # The virtual machine gives the same screens, CRC for CRC.
            code, trace, _, _ = native_run(["--keys=700,900"])
            page.send("Page.navigate", url=folder.url + "index.html?headless&keys=700,900")
            page.wait_for("window.vexil && vexil.state === 'done'", 60, "the run from the cache")
            self.assertEqual(page.evaluate("[vexil.exitCode, vexil.screens]"), [code, presented_screens(trace)])
            # and the show plays, with its music.
            self.start_show(page, folder.url + "index.html", "the show from the cache")
            page.wait_for("vexil.draws > 10", 10, "pictures")
            page.wait_for("vexil.audioLevel && vexil.audioLevel() > 0.003", 5, "the music")
        finally:
            shutil.rmtree(folder.folder, ignore_errors=True)

    def test_a_new_build_reaches_a_kept_page_whole_once_its_tabs_have_closed(self):
        with open(os.path.join(ARGS.page, "index.html"), "rb") as f:
            html = f.read()
        with open(os.path.join(ARGS.page, "sw.js"), "rb") as f:
            worker = f.read()
        folder = PageFolder(replace={"index.html": html, "sw.js": worker})
        first = self.page
        built = "document.querySelector('meta[name=build]') !== null"
        try:
            first.open(folder.url + "index.html")
            first.wait_for("window.vexil && vexil.offline && navigator.serviceWorker.controller !== null", 20,
                           "the files kept")
            # A new build: another page and another cache name, at least a
            # second later (the server's dates are whole seconds).
            time.sleep(1.1)
            with open(os.path.join(folder.folder, "index.html"), "wb") as f:
                f.write(html.replace(b"<title>", b'<meta name="build" content="2">\n<title>'))
            with open(os.path.join(folder.folder, "sw.js"), "wb") as f:
                f.write(re.sub(rb"const VERSION = '[^']*'", b"const VERSION = 'second'", worker))
            first.send("Page.reload")
            first.wait_for("window.vexil && vexil.state === 'prompt'", 10, "the prompt again")
            self.assertFalse(first.evaluate(built), "the tab changed build while open")
            first.wait_for("navigator.serviceWorker.getRegistration().then((r) => r && r.waiting !== null)", 20,
                           "the new build fetched and waiting")
            kept = first.evaluate("caches.keys()")  # the old build's cache stays while its tab is open
            self.assertEqual((len(kept), "vexil-second" in kept), (2, True), kept)
            self.page = second = self.browser.new_page()
            second.send("ServiceWorker.enable")
            first.close()
            # The new worker takes over once the last tab has gone.
            deadline = time.monotonic() + 20
            while not self.new_worker_active(second.events):
                self.assertLess(time.monotonic(), deadline, "the new worker never took over")
                second.evaluate("0")  # lets the events in
                time.sleep(0.1)
            second.open(folder.url + "index.html")
            second.wait_for("window.vexil && vexil.state === 'prompt'", 10, "the prompt")
            self.assertTrue(second.evaluate(built), "the new build never came")
            self.assertEqual(second.evaluate("caches.keys()"), ["vexil-second"])
        finally:
            folder.close()

    @staticmethod
    def new_worker_active(events):
        """Whether, by DevTools' reports, the second version of the page's
        service worker has been activated."""
        status = {}
        for e in events:
            if e.get("method") == "ServiceWorker.workerVersionUpdated":
                for v in e["params"]["versions"]:
                    if v["scriptURL"].endswith("/sw.js"):
                        status[v["versionId"]] = v["status"]
        versions = sorted(status, key=int)
        return len(versions) >= 2 and status[versions[-1]] == "activated"

    def test_the_live_region_says_each_page_and_the_page_is_accessible(self):
        page = self.page
        self.start_show(page, self.server.url + "index.html")
        # The first page is typed within two seconds; the second follows its
        # hold of 90 ticks.
        page.wait_for("vexil.spoken.length >= 2", 25, "two pages said")
        spoken = page.evaluate("[vexil.spoken, document.getElementById('spoken').textContent]")
        self.assertEqual(spoken[0][:2], [
            "star quenmordale star\n031 555 0147\n24 hrs a day\n7 days a week",
            "star whq star\nstar tovarelli star"])
        self.assertEqual(spoken[1], spoken[0][-1])

        # Chromium's own accessibility tree: the live region and its words,
        # a name for the picture and for the one focusable element, a title.
        page.send("Accessibility.enable")
        nodes = page.send("Accessibility.getFullAXTree")["nodes"]

        def prop(node, name):
            for p in node.get("properties", []):
                if p["name"] == name:
                    return p["value"].get("value")
            return None

        def name(node):
            return node.get("name", {}).get("value", "")

        live = [n for n in nodes if prop(n, "live") == "polite" and prop(n, "atomic")]
        self.assertTrue(live, "no polite, atomic live region")
        texts = [name(n) for n in nodes if n.get("role", {}).get("value") == "StaticText"]
        self.assertIn(spoken[1], "\n".join(texts))
        roles = {n.get("role", {}).get("value") for n in nodes}
        self.assertIn("status", roles)  # the line that says why there is no sound
        root = [n for n in nodes if n.get("role", {}).get("value") == "RootWebArea"][0]
        self.assertEqual(name(root), "VEXIL: an intro for Quenmordale BBS")
        focusable = [n for n in nodes if prop(n, "focusable") and not n.get("ignored")]
        self.assertTrue(focusable)
        for n in focusable + [n for n in nodes if n.get("role", {}).get("value") == "image"]:
            self.assertTrue(name(n).strip(), "no name: %s" % n)

        # The focus shows where it is; Ctrl+M mutes the music and unmutes it.
        page.evaluate("document.getElementById('box').focus({focusVisible: true})")
        self.assertEqual(page.evaluate("(() => { const s = getComputedStyle(document.getElementById('box'));"
                                       " return [s.outlineStyle, s.outlineWidth]; })()"), ["solid", "3px"])
        page.key_with("KeyM", "m", 77, modifiers=2)
        page.wait_for("vexil.muted && vexil.audioLevel() === 0", 3, "silence")
        page.key_with("KeyM", "m", 77, modifiers=2)
        page.wait_for("!vexil.muted && vexil.audioLevel() > 0.003", 3, "the music again")
        self.assertEqual(page.evaluate("vexil.waitingForKey || vexil.state"), "running")

    def assert_wrapped_line(self, text, line):
        """The line stands at the top of the text screen, broken between
        words into rows of the screen's 80 columns, and nothing after it."""
        rows = [r.rstrip() for r in screen_text(text).splitlines()]
        self.assertEqual(" ".join(rows), line)
        self.assertTrue(all(len(r) <= 80 for r in rows), rows)
        self.assertEqual(len(rows), (len(line) + 79) // 80 if len(line) > 80 else 1, rows)

    def assert_notice_inside_the_box(self, page):
        inside = page.evaluate("""(() => {
            const n = document.getElementById('notice').getBoundingClientRect();
            const b = document.getElementById('box').getBoundingClientRect();
            return n.width > 0 && n.left >= b.left && n.right <= b.right && n.top >= b.top && n.bottom <= b.bottom;
        })()""")
        self.assertTrue(inside, "the line stands outside the box")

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
