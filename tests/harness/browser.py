"""Headless Chromium driven over the DevTools protocol (Debian's python3-websocket),
and the built site served by Python's http.server from a temporary copy that holds
crafted data files."""
import base64
import io
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

import PIL.Image
import websocket

from harness import RATE, SCORE, popen, stop

CHROMIUM = os.environ.get("PENGORM_CHROMIUM", "/usr/bin/chromium")
HOOKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../web/page_hooks.js")  # window.snake


def site_dir():
    return os.environ.get("PENGORM_SITE") or os.path.join(os.path.dirname(__file__), "../../build-web/site")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def site_copy(files=None):
    """A temporary copy of the built site, with these data files in place of its own."""
    copy = tempfile.mkdtemp(prefix="pengorm-web-site-")
    for name in os.listdir(site_dir()):
        if not name.endswith(".dat") or files is None:
            shutil.copy(os.path.join(site_dir(), name), copy)
    for name, data in (files or {}).items():
        with open(os.path.join(copy, name), "wb") as f:
            f.write(data)
    return copy


class Site:
    """A copy of the built site with the given data files, served on 127.0.0.1."""

    def __init__(self, files=None):
        self.dir = site_copy(files)
        # A free port can be taken before the server binds it, and a crowded host can take many
        # seconds to start Python: up to three servers, each given a minute to answer.
        for attempt in range(3):
            self.port = free_port()
            self.proc = popen([sys.executable, "-m", "http.server", str(self.port), "--bind",
                               "127.0.0.1"], cwd=self.dir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.url = "http://127.0.0.1:%d/" % self.port
            if self._answers(60):
                return
            stop(self.proc)
        raise RuntimeError("the web server did not start")

    def _answers(self, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end and self.proc.poll() is None:
            try:
                urllib.request.urlopen(self.url + "index.html", timeout=5).read()
                return True
            except OSError:
                time.sleep(0.05)
        return False

    def close(self):
        stop(self.proc)
        shutil.rmtree(self.dir, ignore_errors=True)


class Browser:
    """Headless Chromium with a fresh profile and one page, spoken to over its socket; every
    document it loads gets the test hooks (page_hooks.js) before its own scripts."""

    def __init__(self, width=1024, height=768):
        # A browser that starts but never answers its first calls (as one may on two loaded
        # cores) is the host's, not the page's: start a fresh one, up to three times in all.
        for attempt in range(3):
            try:
                self._start(width, height)
                return
            except (AssertionError, RuntimeError, OSError, StopIteration):
                self.close()
                if attempt == 2:
                    raise

    def _start(self, width, height):
        self.ws, self.proc = None, None
        self.profile = tempfile.mkdtemp(prefix="pengorm-web-profile-")
        args = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-quic", "--mute-audio",
                # a player's tab is in front: no background throttling of its timers
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--window-size=%d,%d" % (width, height), "about:blank"]
        if os.getuid() == 0:
            args.insert(1, "--no-sandbox")
        self.proc = popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)  # its own HOME: certificates, caches
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        end = time.monotonic() + 60
        while not (os.path.exists(port_file) and os.path.getsize(port_file) > 0):
            if time.monotonic() > end or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("Chromium did not start")
            time.sleep(0.02)
        with open(port_file) as f:
            port = int(f.read().split()[0])
        pages = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port))
        page = next(p for p in pages if p["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.origin = None
        for domain in ("Runtime", "Log", "Page"):
            self.call(domain + ".enable")
        with open(HOOKS) as f:
            self.call("Page.addScriptToEvaluateOnNewDocument", source=f.read())

    def call(self, method, timeout=30, **params):
        """A protocol call's result; its events meanwhile are kept. Fails after `timeout` seconds."""
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        end = time.monotonic() + timeout
        try:
            while True:
                self.ws.settimeout(max(0.01, end - time.monotonic()))
                try:
                    message = json.loads(self.ws.recv())
                except websocket.WebSocketTimeoutException:
                    raise AssertionError("%s %s: no answer in %.0f s" % (method, params, timeout)) from None
                if message.get("id") == self.next_id:
                    if "error" in message:
                        raise RuntimeError("%s: %s" % (method, message["error"]))
                    return message["result"]
                if "method" in message:
                    self.events.append(message)
        finally:
            self.ws.settimeout(None)

    def open(self, url, timeout=30):
        """Loads the page and waits for its load event."""
        self.events = []
        self.origin = "/".join(url.split("/")[:3]) + "/"
        self.call("Page.navigate", url=url)
        self.wait_for(lambda e: e["method"] == "Page.loadEventFired", timeout)

    def evaluate(self, expression, timeout=30):
        """The value of a JavaScript expression; a promise is waited for."""
        result = self.call("Runtime.evaluate", timeout=timeout, expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, predicate, timeout):
        """The first event so far or to come that the predicate accepts."""
        for event in self.events:
            if predicate(event):
                return event
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.ws.settimeout(max(0.01, end - time.monotonic()))
            try:
                message = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                break
            finally:
                self.ws.settimeout(None)
            if "method" in message:
                self.events.append(message)
                if predicate(message):
                    return message
        raise AssertionError("nothing came in %.0f s" % timeout)

    def console(self):
        """The console's lines so far: (type, text)."""
        return [(e["params"]["type"], console_text(e)) for e in self.events if e["method"] == "Runtime.consoleAPICalled"]

    def errors(self):
        """Console errors, uncaught exceptions and the browser's own error entries about the
        site open now (a site closed before, whose service worker was still fetching, is not its).
        The world board's failures to load are none: a static host or an offline page has no board,
        and the page says so in its panel (world.js)."""
        found = [text for kind, text in self.console() if kind in ("error", "assert")]
        for e in self.events:
            if e["method"] == "Runtime.exceptionThrown":
                found.append(json.dumps(e["params"]["exceptionDetails"]))
            elif e["method"] == "Log.entryAdded" and e["params"]["entry"]["level"] == "error":
                url = e["params"]["entry"].get("url", "")
                no_board = url.startswith(self.origin + "api/")
                if not no_board and not (url and self.origin and url.startswith("http")
                                         and not url.startswith(self.origin)):
                    found.append(e["params"]["entry"]["text"])
        return found

    def wait_for_console(self, prefix, timeout, take=False):
        """The first console line so far or to come that begins with prefix; taken,
        it is gone from the console, so the next call waits for the next one."""
        event = self.wait_for(lambda e: e["method"] == "Runtime.consoleAPICalled"
                              and console_text(e).startswith(prefix), timeout)
        if take:
            self.events.remove(event)
        return console_text(event)

    def key(self, code, key, text=None, vk=0):
        """One press and release of the key at `code` (a KeyboardEvent.code)."""
        down = dict(type="keyDown", code=code, key=key, windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)
        if text:
            down["text"] = down["unmodifiedText"] = text
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", type="keyUp", code=code, key=key, windowsVirtualKeyCode=vk,
                  nativeVirtualKeyCode=vk)

    def screenshot(self, selector="#screen"):
        """A PNG of the element's box on the page."""
        box = self.evaluate("(() => { const r = document.querySelector(%r).getBoundingClientRect();"
                            " return [r.x, r.y, r.width, r.height]; })()" % selector)
        shot = self.call("Page.captureScreenshot", format="png",
                         clip=dict(x=box[0], y=box[1], width=box[2], height=box[3], scale=1))
        return base64.b64decode(shot["data"])

    def close(self):
        try:
            if self.ws:
                self.ws.close()
        except Exception:
            pass
        if self.proc:
            stop(self.proc, 10)
        shutil.rmtree(self.profile, ignore_errors=True)


class BrowserTest(unittest.TestCase):
    """Tests that share one browser across the class."""

    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def load_site(self, files):
        """The page opened on a site of these data files, once it says it is ready; the site."""
        site = Site(files)
        self.addCleanup(site.close)
        self.browser.open(site.url)
        self.assertEqual(self.browser.evaluate("snake.when('ready')"), "ready")
        return site

    def overlay(self):
        return self.browser.evaluate("document.getElementById('overlay').textContent")

    def end(self, timeout=20):
        """The game's score line, once the page is on its play-again screen."""
        line = self.browser.wait_for_console(SCORE, timeout, take=True)
        self.assertEqual(self.browser.evaluate("snake.when('over')"), "over")
        return line

    SOUND_TRIES = 4

    def sound_of_a_game(self, play, line, check):
        """check(16-bit samples) on a game as the speaker's worklet played it, and
        what check returned. play() starts the game from the start or play-again
        screen; it ends with the score line `line`. The worklet counts the changes
        it was handed after it had rendered their frame, which it sounds at once: a
        host that starves the audio thread for as little as 100 ms runs the jingle's
        tones together, and a loaded one is a little late with a change in most
        games. A game whose check fails is played again only when that count rose
        in it (the host's sound, not the page's), at most SOUND_TRIES games; with
        none late it fails the case at once."""
        missed = []
        for _ in range(self.SOUND_TRIES):
            play()
            self.browser.evaluate("snake.audio.record(true)")  # the fade is silent: nothing is missed
            before = self.browser.evaluate("snake.audio.late()")
            self.assertEqual(self.end(), line)
            self.browser.evaluate("snake.audio.settled(0.2)")
            late = self.browser.evaluate("snake.audio.late()") - before
            recording = self.browser.evaluate("snake.audio.played()")
            self.assertEqual(recording["rate"], RATE)
            pcm = base64.b64decode(recording["pcm"])
            try:
                return check(list(struct.unpack("<%dh" % (len(pcm) // 2), pcm)))
            except AssertionError as e:
                if not late:
                    raise
                missed.append("%d late: %s" % (late, e))
        self.fail("the worklet got changes after their frame in each of %d games, and:\n%s"
                  % (len(missed), "\n".join(missed)))


def console_text(event):
    return " ".join(str(a.get("value", a.get("description", ""))) for a in event["params"]["args"])


# The keys the tests type: KeyboardEvent.code, key, text, Windows virtual key.
def animation_frames(n):
    """A promise of the page's next n animation frames: time counted in frames the
    page could draw, whatever the host's load, never in milliseconds."""
    return ("new Promise((resolve) => { let left = %d; const tick = () => --left > 0 ?"
            " requestAnimationFrame(tick) : resolve(); requestAnimationFrame(tick); })" % n)


KEYS = {
    "q": ("KeyQ", "q", "q", 81),
    "å": ("BracketLeft", "å", "å", 219),
    "esc": ("Escape", "Escape", None, 27),
    "space": ("Space", " ", " ", 32),
    "f": ("KeyF", "f", "f", 70),
}


def read_png(data):
    """(width, height, rows of (r, g, b)) of a PNG, as Chromium writes them."""
    with PIL.Image.open(io.BytesIO(data)) as image:
        rgb = image.convert("RGB")
    width, height = rgb.size
    pixels = list(rgb.getdata())
    return width, height, [pixels[y * width:(y + 1) * width] for y in range(height)]
