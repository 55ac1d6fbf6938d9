#!/usr/bin/env python3
"""The solution viewer in a real browser.

Solves a few levels, writes the viewer's page for the report and opens it in
headless Chromium, driven over the DevTools protocol on a pipe (standard
library only). Case 1 plays a solution to its end through the page's own
controls and checks from the page's DOM that every box stands on a goal. Case
2 opens a page whose report holds a corrupted solution and checks that the
page shows it as failing and never plays past the bad move. A screenshot of
each case is kept in the build folder.

usage: view_browser_test.py BINARY_DIR SOURCE_DIR
Exit 0 passed, 1 failed, 77 skipped (no Chromium on this machine).
"""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """Headless Chromium with the DevTools protocol on fds 3 (in) and 4 (out)."""

    def __init__(self, chromium, profile_dir, log_path):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        # Python's own descriptors do not pass exec; the two dup2 copies do.
        def wire_pipes():
            # Through high numbers first, so that neither end overwrites the other.
            os.dup2(to_browser_r, 100)
            os.dup2(from_browser_w, 101)
            os.dup2(100, 3)
            os.dup2(101, 4)
            os.close(100)
            os.close(101)

        args = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--remote-debugging-pipe", "--user-data-dir=" + profile_dir,
                "--window-size=1280,800", "about:blank"]
        self.log = open(log_path, "wb")
        self.proc = subprocess.Popen(args, close_fds=False,
                                     preexec_fn=wire_pipes, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=self.log)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.session = None

    def send(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read_message()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})

    def _read_message(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("the browser closed its DevTools pipe")
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def open_page(self, url):
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)
        attached = self.send("Target.attachToTarget",
                             {"targetId": target["targetId"], "flatten": True}, session=False)
        self.session = attached["sessionId"]
        self.send("Page.enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False})
        self.send("Page.navigate", {"url": url})
        self.wait_for("document.readyState === 'complete' && !!document.getElementById('board')")

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def wait_for(self, expression, limit_s=60):
        end = time.time() + limit_s
        while time.time() < end:
            if self.evaluate(expression):
                return
            time.sleep(0.05)
        raise RuntimeError("timed out waiting for: " + expression)

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def close(self):
        try:
            self.send("Browser.close", session=False)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()


# Four small levels: the second needs pushes in two directions; the last can
# never be solved (its box stands in a corner).
LEVELS = """; view test 1
#####
#@$.#
#   #
#####

; view test 2
#######
#     #
# $$  #
#  @ .#
#   . #
#######

; view test 3
######
#.  @#
# $  #
#    #
######

; view test 4
#####
#@ .#
#$  #
#####
"""

# Everything the page shows of the board, read from its DOM: the cells with a
# box and those with a box on a goal.
BOARD_STATE = """(() => {
  const cells = document.querySelectorAll('#board > div');
  return {
    cells: cells.length,
    boxes: document.querySelectorAll('#board > .b').length,
    boxesOnGoals: document.querySelectorAll('#board > .b.g').length,
    goals: document.querySelectorAll('#board > .g').length,
    players: document.querySelectorAll('#board > .p').length,
    pos: +document.getElementById('counts').dataset.pos,
    total: +document.getElementById('counts').dataset.total,
    status: document.getElementById('status').textContent,
    statusClass: document.getElementById('status').className,
    title: document.getElementById('level-title').textContent,
  };
})()"""


def write_large_report(path, levels, walks):
    """A report of `levels` one-push levels; the last walks down and up
    `walks` times before its push."""
    with open(path, "wb") as f:
        f.write(b"boxsolver 0.1.0, box-pushing puzzle solver (December 2026)\r\n" + b"-" * 53 +
                b"\r\n-in large.txt\r\n\r\n")
        for n in range(1, levels + 1):
            moves = ("du" * walks + "R") if n == levels else "R"
            f.write(("Level %d\r\n#####\r\n#@$.#\r\n#   #\r\n#####\r\nTime 0sec\r\n"
                     "Solution\r\n%s\r\n\r\n" % (n, moves)).encode())


def click_level(browser, number):
    browser.evaluate("document.querySelector('#list .row[data-num=\"%d\"]').click()" % number)
    browser.wait_for("document.getElementById('level-title').textContent.startsWith('Level %d ')"
                     % number)


def play_to_end(browser):
    # The page's own controls: speed to the top of its range, then Play.
    browser.evaluate("""(() => {
      const speed = document.getElementById('speed');
      speed.value = speed.max;
      speed.dispatchEvent(new Event('input'));
      document.getElementById('first').click();
      document.getElementById('play').click();
    })()""")
    browser.wait_for("document.getElementById('play').dataset.state === 'paused'")
    return browser.evaluate(BOARD_STATE)


def run(binary_dir, source_dir, chromium):
    binary_dir = os.path.abspath(binary_dir)
    out_dir = os.path.join(binary_dir, "view-test")
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="boxsolver-view-")
    failures = []

    def check(condition, what):
        print(("ok      " if condition else "FAILED  ") + what)
        if not condition:
            failures.append(what)

    try:
        levels = os.path.join(work, "levels.txt")
        with open(levels, "w") as f:
            f.write(LEVELS)
        report = os.path.join(work, "report.txt")
        stats = os.path.join(work, "report.csv")
        subprocess.run([os.path.join(binary_dir, "boxsolver"), "-in", levels, "-out", report,
                        "-time", "20", "-stats", stats], check=True)
        good_page = os.path.join(out_dir, "solved.html")
        subprocess.run([os.path.join(binary_dir, "boxsolver-view"), report, "-stats", stats,
                        "-o", good_page], check=True)

        # The corrupted copy: level 2's solution loses its last push, so every
        # move is legal but one box stays off its goal; level 3's gets a push
        # into a wall at its fourth move.
        with open(report, "rb") as f:
            text = f.read().decode()
        entries = text.split("Level ")
        level2 = entries[2].split("\r\n")
        moves_at = level2.index("Solution") + 1
        last_push = max(i for i, c in enumerate(level2[moves_at]) if c.isupper())
        level2[moves_at] = level2[moves_at][:last_push]
        entries[2] = "\r\n".join(level2)
        level3 = entries[3].split("\r\n")
        moves_at = level3.index("Solution") + 1
        level3[moves_at] = level3[moves_at][:3] + "U" + level3[moves_at][3:]
        entries[3] = "\r\n".join(level3)
        bad_report = os.path.join(work, "corrupt.txt")
        with open(bad_report, "wb") as f:
            f.write("Level ".join(entries).encode())
        bad_page = os.path.join(out_dir, "corrupt.html")
        subprocess.run([os.path.join(binary_dir, "boxsolver-view"), bad_report, "-o", bad_page],
                       check=True)

        browser = Browser(chromium, os.path.join(work, "profile"),
                          os.path.join(out_dir, "chromium.log"))
        try:
            browser.open_page("file://" + good_page)
            check(browser.evaluate("document.querySelectorAll('#list .row').length") == 4,
                  "the level list shows the four levels")
            check(browser.evaluate(
                "document.querySelectorAll('#list .row.solved .bar span').length") == 3 and
                browser.evaluate(
                "document.querySelectorAll('#list .row.unsolved .bar span').length") == 1,
                "each level has a time bar: three solved, one unsolved")
            click_level(browser, 2)
            start = browser.evaluate(BOARD_STATE)
            check(start["boxes"] == 2 and start["boxesOnGoals"] == 0 and start["players"] == 1,
                  "level 2 starts with two boxes off their goals")
            end = play_to_end(browser)
            check(end["total"] > 0 and end["pos"] == end["total"],
                  "Play ran level 2's solution to its last move (%d of %d)" % (end["pos"], end["total"]))
            check(end["boxes"] == 2 and end["boxesOnGoals"] == end["boxes"],
                  "every box stands on a goal at the end (%d of %d)"
                  % (end["boxesOnGoals"], end["boxes"]))
            check(end["statusClass"] == "ok", "the page calls the solution good: " + end["status"])
            browser.screenshot(os.path.join(out_dir, "solved.png"))
            # Jump to a move number and compare with stepping there from the start.
            cells = "Array.from(document.querySelectorAll('#board > div'), d => d.className).join()"
            browser.evaluate("""(() => {
              document.getElementById('jump').value = 5;
              document.getElementById('go').click();
            })()""")
            jumped = (browser.evaluate(BOARD_STATE)["pos"], browser.evaluate(cells))
            browser.evaluate("""(() => {
              document.getElementById('first').click();
              for (let i = 0; i < 5; i++) document.getElementById('step').click();
            })()""")
            stepped = (browser.evaluate(BOARD_STATE)["pos"], browser.evaluate(cells))
            check(jumped[0] == 5 and jumped == stepped,
                  "a jump to move 5 shows the board of five steps")
            browser.evaluate("document.getElementById('last').click()")
            browser.evaluate("document.getElementById('back').click()")
            back = browser.evaluate(BOARD_STATE)
            check(back["pos"] == end["total"] - 1 and back["boxesOnGoals"] < back["boxes"],
                  "one step back takes the last push back")

            browser.open_page("file://" + bad_page)
            browser.wait_for("document.querySelectorAll('#list .row.fails').length === 2")
            check(True, "the list marks both corrupted levels as failing")
            click_level(browser, 2)
            end = play_to_end(browser)
            check(end["statusClass"] == "fails" and "does not solve" in end["status"],
                  "level 2 is shown as not solved: " + end["status"])
            check(end["boxesOnGoals"] < end["boxes"], "the board shows a box still off its goal")
            click_level(browser, 3)
            end = play_to_end(browser)
            check(end["statusClass"] == "fails" and "fails at move 4" in end["status"],
                  "level 3 is shown failing at its bad move: " + end["status"])
            check(end["pos"] == 3, "the player stops before the bad move (at %d)" % end["pos"])
            browser.screenshot(os.path.join(out_dir, "corrupt.png"))

            # A large report: 3,000 levels, the last with a solution of 100,001
            # moves. The list keeps only the rows in view; the end is one click.
            big_page = os.path.join(out_dir, "large.html")
            write_large_report(os.path.join(work, "large.txt"), 3000, 50000)
            subprocess.run([os.path.join(binary_dir, "boxsolver-view"),
                            os.path.join(work, "large.txt"), "-o", big_page], check=True)
            started = time.time()
            browser.open_page("file://" + big_page + "#3000")
            browser.wait_for("document.getElementById('summary').textContent"
                             ".includes('every solution replayed')", limit_s=120)
            rows = browser.evaluate("document.querySelectorAll('#list .row').length")
            check(rows < 100, "the list of 3,000 levels holds only the rows in view (%d)" % rows)
            browser.evaluate("document.getElementById('last').click()")
            end = browser.evaluate(BOARD_STATE)
            check(end["title"].startswith("Level 3000 ") and end["pos"] == 100001 and
                  end["boxesOnGoals"] == end["boxes"] == 1,
                  "level 3000's 100,001 moves play to the end (%d)" % end["pos"])
            print("large page: %d bytes, opened, replayed and played in %.1f s"
                  % (os.path.getsize(big_page), time.time() - started))
        finally:
            browser.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("screenshots in " + out_dir)
    return 1 if failures else 0


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    chromium = find_chromium()
    if not chromium and os.environ.get("CI") == "true":
        print("FAILED: no Chromium on the CI machine; .ci/run installs the Debian package chromium")
        return 1
    if not chromium:
        print("SKIPPED: no Chromium on this machine (install the Debian package chromium; "
              ".ci/run does so)")
        return SKIP
    return run(sys.argv[1], sys.argv[2], chromium)


if __name__ == "__main__":
    sys.exit(main())
