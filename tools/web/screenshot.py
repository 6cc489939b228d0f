#!/usr/bin/python3
"""A screenshot of the web page in real time, in headless chromium: the
page in a window of the given size, a key for its prompt, and the picture
once the given refresh has passed.

    /usr/bin/python3 tools/web/screenshot.py build-web docs/web.png [--size 1280x800] [--refresh 300]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import cdp  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("output")
    parser.add_argument("--size", default="1280x800")
    parser.add_argument("--refresh", type=int, default=300)
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    server = cdp.PageServer(args.page)
    browser = cdp.Browser()
    try:
        page = browser.new_page()
        page.open(server.url + "index.html", width, height)
        page.wait_for("window.vexil && vexil.state === 'prompt'", 10, "the prompt")
        page.key()
        page.wait_for("vexil.refreshes >= %d" % args.refresh, 30, "refresh %d" % args.refresh)
        with open(args.output, "wb") as f:
            f.write(page.screenshot())
    finally:
        browser.close()
        server.stop()


if __name__ == "__main__":
    main()
