"""Debian's chromium, headless, driven over the DevTools protocol, and the
local HTTP server that serves the page to it: shared by the browser test and
the page's benchmark. Needs /usr/bin/python3 with Debian's python3-websocket."""

import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket

CHROMIUM = "/usr/bin/chromium"


class PageServer:
    """python3 -m http.server's handler on 127.0.0.1 and a free port, in a
    thread of this process, from start to stop."""

    def __init__(self, folder, bytes_per_second=None):
        handler = functools.partial(_QuietHandler, directory=folder)
        if bytes_per_second:
            handler = functools.partial(_SlowHandler, directory=folder, bytes_per_second=bytes_per_second)
        self.httpd = _Server(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join()


class _Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A tab closed in the middle of a file is no fault of the page's.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class _SlowHandler(_QuietHandler):
    """A slow link: every file comes at so many bytes a second (the
    browser's own throttling does not reach a page's workers)."""

    def __init__(self, *args, bytes_per_second, **kwargs):
        self.bytes_per_second = bytes_per_second
        super().__init__(*args, **kwargs)

    def copyfile(self, source, outputfile):
        chunk = max(1, self.bytes_per_second // 20)
        while True:
            data = source.read(chunk)
            if not data:
                return
            outputfile.write(data)
            time.sleep(len(data) / self.bytes_per_second)


class Browser:
    """One headless chromium with a profile of its own; --no-sandbox only as
    root, where chromium refuses to start without it."""

    def __init__(self, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="vexil-chromium-")
        args = [CHROMIUM, "--headless=new", "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
                "--no-first-run", "--no-default-browser-check", "--disable-extensions", "--mute-audio",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                # containers often give /dev/shm only 64 MB, too little for chromium
                "--disable-dev-shm-usage", *extra_args,
                "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.process.poll() is not None:
                raise RuntimeError("chromium ended at once: " + self.process.stderr.read().decode(errors="replace")[-500:])
            if time.monotonic() > deadline:
                raise RuntimeError("chromium did not open its DevTools port within 30 s")
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = int(f.readline())

    def new_page(self):
        request = urllib.request.Request("http://127.0.0.1:%d/json/new?about:blank" % self.port, method="PUT")
        with urllib.request.urlopen(request, timeout=10) as r:
            target = json.load(r)
        return Page(target["webSocketDebuggerUrl"], self.port, target["id"])

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stderr.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, ws_url, port, target_id):
        self.port = port
        self.target_id = target_id
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []

    def send(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.events.append(message)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout, what=None):
        """Polls until the expression is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError("waited %g s for %s" % (timeout, what or expression))
            time.sleep(0.05)

    def open(self, url, width=1280, height=960):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)
        self.send("Page.enable")
        self.send("Page.navigate", url=url)

    def key(self, code="Enter", key="Enter", key_code=13):
        for kind in ("keyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", type=kind, code=code, key=key, windowsVirtualKeyCode=key_code,
                      nativeVirtualKeyCode=key_code)

    def key_with(self, code, key, key_code, modifiers):
        """A key with modifiers held (1 Alt, 2 Ctrl, 4 Meta, 8 Shift)."""
        for kind in ("keyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", type=kind, code=code, key=key, windowsVirtualKeyCode=key_code,
                      nativeVirtualKeyCode=key_code, modifiers=modifiers)

    def tap(self, x, y):
        """A finger down and up again (touch emulation must be on)."""
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def screenshot(self):
        import base64
        return base64.b64decode(self.send("Page.captureScreenshot", format="png")["data"])

    def close(self):
        """Closes the tab itself, so that nothing of it (a lock, its music)
        outlives it."""
        self.ws.close()
        with urllib.request.urlopen("http://127.0.0.1:%d/json/close/%s" % (self.port, self.target_id), timeout=10):
            pass
