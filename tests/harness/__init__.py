"""What the Python tests (tests/real, tests/env, tests/web, tests/package) and
the benchmarks share: an Xvfb server of their own, crafted data files (encoded
by the build's own snake-picture), the built game run in a temporary directory,
its window found, shot and closed through the X server, recorded audio read,
and one way to stop a process. Every wait is for something to be seen: a
window, a colour in it, a line in the game's frame log, the process's end;
never a fixed sleep. Each test module is a unittest module; tests/CMakeLists.txt
puts this package on PYTHONPATH and makes each case a ctest entry."""
import math
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import tempfile
import time
import unittest

import Xlib.error
from Xlib import X, XK, display as xdisplay, protocol
from Xlib.ext import xtest

# --- crafted boards ---------------------------------------------------------

NEUTRAL = 30   # passed by the head, but blocks every placement
DEADLY = 5     # 1..23 kills
MONEY = 50     # 48..54 is eaten
FREE = 0       # where the slimes and the money are placed

START = (8, 104)  # the head's cell; it heads right, 8 pixels a frame


class Board:
    """A 320x200 picture: neutral everywhere, a free area of cells for the
    slimes and the money (rows 1..5, columns 20..39), the sprite strip at the
    top left, and whatever a test sets at cell centres."""

    def __init__(self):
        self.pixels = bytearray([NEUTRAL]) * 64000
        self.palette = [(i, i, i) for i in range(256)]
        for y in range(8, 48):
            for x in range(160, 320):
                self.pixels[y * 320 + x] = FREE
        strip = [10] * 8 + [31] * 8 + [32] * 24 + [MONEY] * 24  # wall, segment, slime x3, money x3
        for y in range(8):
            for x, v in enumerate(strip):
                self.pixels[y * 320 + x] = v

    def cell(self, x, y, value):
        """Sets the centre pixel of the cell at (x, y), the one the head probes."""
        self.pixels[(y + 4) * 320 + x + 4] = value

    def fill(self, x0, y0, x1, y1, value):
        for y in range(y0, y1):
            self.pixels[y * 320 + x0:y * 320 + x1] = bytes([value]) * (x1 - x0)

    def pcx(self):
        """The picture file, from the build's one PCX encoder."""
        raw = bytes(self.pixels) + bytes(c for rgb in self.palette for c in rgb)
        return subprocess.run([picture_tool(), "--encode"], input=raw, capture_output=True, check=True).stdout


def picture_tool():
    return os.environ.get("PENGORM_PICTURE_TOOL") or os.path.join(os.path.dirname(__file__),
                                                                "../../build/tools/snake-picture")


def level(walls=()):
    """25 lines of 40 cells, CR LF after each; (column, row) pairs are walls."""
    rows = [bytearray(b"0" * 40) for _ in range(25)]
    for c, r in walls:
        rows[r][c] = ord("1")
    return b"".join(bytes(r) + b"\r\n" for r in rows)


PATCH_LEFT = (202, 101, 49)   # the long board's patches as shown: DAC (50, 25, 12) widened
PATCH_RIGHT = (20, 255, 130)  # DAC (5, 63, 32)


def long_board():
    """Nothing ahead of the head for minutes, and two big patches of known
    colour across the bottom (left and right halves of rows 136..199)."""
    b = Board()
    b.fill(0, 136, 160, 200, 40)
    b.fill(160, 136, 320, 200, 41)
    b.palette[40] = (200, 100, 48)
    b.palette[41] = (20, 252, 128)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": level()}


def turn_board(direction):
    """The head's first step decides: straight on or the other turn is death at
    once; the right turn (up for q, down for å) eats and dies one frame later.
    Score 1 only if the key typed during the start-up fade is taken in the
    first frame, whatever the random numbers do."""
    b = Board()
    x, y = START
    dy = -8 if direction == "up" else 8
    b.cell(x + 8, y, DEADLY)
    b.cell(x, y - dy, DEADLY)
    b.cell(x, y + dy, MONEY)
    b.cell(x, y + 2 * dy, DEADLY)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": level()}


FADE_S = 0.64  # the opening text screen's fade-out, from the window's opening: 64 steps of 10 ms
FADE_TRIES = 6


def in_the_fade(sent_s, frames_ns):
    """Whether an input handed on at sent_s (monotonic s, once the X server or
    SDL had it) came in the first half of the opening fade, by the first frame's
    time in the frame log: then it waits in the keyboard buffer at the first
    frame's look however slowly a loaded host passes it on (320 ms are left for
    that). One sent later is no evidence either way, and the game is played again
    (at most FADE_TRIES times)."""
    return bool(frames_ns) and sent_s < frames_ns[0] / 1e9 - FADE_S / 2


def played_in_the_fade(start, send, what):
    """A game whose input came in the fade's first half (see in_the_fade):
    start() starts one and returns (game, window), send(game, window) hands the
    input on; a game it reached too late is closed and played again."""
    for _ in range(FADE_TRIES):
        game, window = start()
        send(game, window)
        if in_the_fade(time.monotonic(), game.wait_for_frames(1)):
            return game, window
        game.close()
    raise AssertionError("%s never came in the fade's first half in %d games" % (what, FADE_TRIES))


def sound_board():
    """Money in the first cell, then eleven free frames, then death: one eat tone,
    twelve clicks, the jingle."""
    b = Board()
    x, y = START
    b.cell(x + 8, y, MONEY)
    b.cell(x + 8 * 12, y, DEADLY)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": level()}


def coin_ahead_board():
    """Money 15 cells ahead, death 30 ahead: score 1 after a fixed count of
    frames, whatever the random numbers do."""
    b = Board()
    x, y = START
    b.cell(x + 8 * 15, y, MONEY)
    b.cell(x + 8 * 30, y, DEADLY)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": level()}


def stop(proc, grace=5.0):
    """SIGTERM, then SIGKILL if it has not ended within grace seconds; waits for it."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


# --- the X server -----------------------------------------------------------

class Xvfb:
    """An Xvfb of our own (1024x768), stopped on exit."""

    def __init__(self, width=1024, height=768):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        stop(self.proc)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class EachOnXvfb(unittest.TestCase):
    """Test cases that each get an Xvfb of their own (self.x) and a connection to it (self.screen)."""

    def setUp(self):
        self.x = Xvfb()
        self.addCleanup(self.x.close)
        self.screen = Screen(self.x.name)
        self.addCleanup(self.screen.d.close)


class OnXvfb(unittest.TestCase):
    """Test cases that share an Xvfb of their own (self.x) and a connection to it (self.screen)."""

    @classmethod
    def setUpClass(cls):
        cls.x = Xvfb()
        cls.screen = Screen(cls.x.name)

    @classmethod
    def tearDownClass(cls):
        cls.x.close()


# --- the game ---------------------------------------------------------------

LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lsan.supp")


def with_leak_detection(env):
    """In a sanitized build LeakSanitizer is on: tests/lsan.supp names what SDL,
    D-Bus and Xlib keep until exit, and nothing of the game's own."""
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=1"
    env["LSAN_OPTIONS"] = "suppressions=%s:print_suppressions=0" % LSAN_SUPPRESSIONS
    return env


def own_home(env, folder):
    """The player's settings and best scores in `folder`, never the tester's own."""
    env.setdefault("XDG_CONFIG_HOME", os.path.join(folder, "config"))
    env.setdefault("XDG_DATA_HOME", os.path.join(folder, "data"))
    env.pop("XDG_PICTURES_DIR", None)


def snake_binary():
    return os.environ.get("PENGORM_BIN") or os.path.join(os.path.dirname(__file__), "../../build/pengorm")


class Game:
    """The built game started in a temporary directory holding the given files.
    With log_frames, the game writes the time of each frame it shows (at the
    retrace that ends it, CLOCK_MONOTONIC ns, as time.monotonic_ns) to a log."""

    def __init__(self, files, display=None, audio_file=None, extra_env=None, log_frames=False, binary=None,
                 stdin=False):
        self.dir = tempfile.mkdtemp(prefix="snake-real-")
        self.frame_log = os.path.join(self.dir, "frames.txt") if log_frames else None
        for name, data in files.items():
            if name.endswith("/"):  # a directory where a file is looked for
                os.mkdir(os.path.join(self.dir, name))
                continue
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SDL_AUDIODRIVER")}
        if display:
            env["DISPLAY"] = display
        if audio_file:
            env["SDL_AUDIODRIVER"] = "disk"
            env["SDL_DISKAUDIOFILE"] = audio_file
        else:
            env["SDL_AUDIODRIVER"] = "dummy"
        with_leak_detection(env)
        own_home(env, self.dir)
        if self.frame_log:
            env["PENGORM_FRAME_LOG"] = self.frame_log
        env.update(extra_env or {})
        self.started = time.monotonic()
        self.proc = subprocess.Popen([os.path.abspath(binary or snake_binary())], cwd=self.dir, env=env,
                                     stdin=subprocess.PIPE if stdin else None,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def wait(self, timeout=30):
        out, err = self.proc.communicate(timeout=timeout)
        self.stdout, self.stderr = out.decode(errors="replace"), err.decode(errors="replace")
        return self.proc.returncode

    def frames(self):
        """The times (ns) of the frames shown so far, from the frame log."""
        try:
            with open(self.frame_log) as f:
                lines = f.read().split("\n")
        except FileNotFoundError:
            return []
        return [int(line) for line in lines[:-1] if line and not line.startswith("#")]  # whole lines only

    def wait_for_frames(self, n, timeout=15.0):
        """Waits until the game has shown n frames; their times (ns)."""
        end = time.monotonic() + timeout
        while True:
            times = self.frames()
            if len(times) >= n:
                return times
            if self.proc.poll() is not None:
                raise AssertionError("the game ended after %d frames, before %d" % (len(times), n))
            if time.monotonic() > end:
                raise AssertionError("%d frames in %.0f s, not %d" % (len(times), timeout, n))
            time.sleep(0.002)

    def kill(self):
        if self.proc.poll() is None:
            stop(self.proc)
            self.proc.communicate()

    def close(self):
        self.kill()
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# --- the window -------------------------------------------------------------

def viewable_windows(d, titled):
    """The viewable windows anywhere in the tree (a window manager reparents them) whose title
    passes `titled`; windows that go while we look are left out."""
    found, stack = [], list(d.screen().root.query_tree().children)
    while stack:
        w = stack.pop()
        try:
            title = window_title(w)
            viewable = w.get_attributes().map_state == X.IsViewable
            stack.extend(w.query_tree().children)
        except Exception:
            continue
        if title is not None and titled(title) and viewable:
            found.append(w)
    return found


def window_title(window):
    """The title a window manager shows: _NET_WM_NAME (UTF-8), else WM_NAME; None if it has neither."""
    for name in ("_NET_WM_NAME", "WM_NAME"):
        prop = window.get_full_property(window.display.get_atom(name), X.AnyPropertyType)
        if prop is not None and prop.format == 8 and prop.value:
            value = prop.value
            return value.decode("latin-1" if prop.property_type == 31 else "utf-8", errors="replace")  # 31: STRING
    return None


class Screen:
    """A connection to the X server: find the game's window, type on it, shoot it, close it."""

    def __init__(self, name):
        self.name = name
        self.d = xdisplay.Display(name)
        self.d.set_error_handler(lambda *args: None)  # a window may vanish while we look at it

    def window_manager(self, timeout=30.0):
        """openbox on this screen, once it frames a new window; stop it with terminate()
        and wait(). It names itself on the root before it takes map requests, and one
        made in between is lost for good (the window is never shown, and SDL waits for
        it for ever), so a probe window is mapped until openbox frames one."""
        manager = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=self.name),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        root = self.d.screen().root
        end = time.monotonic() + timeout
        while True:
            probe = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
            probe.map()
            self.d.sync()
            look_until = time.monotonic() + 0.5
            while probe.query_tree().parent == root and time.monotonic() < look_until:
                time.sleep(0.01)
            framed = probe.query_tree().parent != root
            probe.destroy()
            self.d.sync()
            if framed:
                return manager
            if manager.poll() is not None or time.monotonic() > end:
                status = manager.poll()
                stop(manager)
                raise AssertionError("openbox framed no window in %.0f s (status %r)" % (timeout, status))

    def find_window(self, title="Snake", timeout=10.0, drawn=True):
        """The game's window once it is shown and (with drawn) something other
        than black is drawn in it: SDL may replace the first window it maps while
        it picks a renderer, and only the last one is ever drawn in."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for w in self.d.screen().root.query_tree().children:
                try:
                    wm = window_title(w)
                    attrs = w.get_attributes()
                    if wm and wm.startswith(title) and attrs.map_state == X.IsViewable:
                        if not drawn or self._drawn(w):
                            return w
                except Exception:
                    continue  # gone while we looked
            time.sleep(0.005)
        raise AssertionError("no window titled %r appeared%s" % (title, " with anything drawn" if drawn else ""))

    @staticmethod
    def _drawn(window):
        g = window.get_geometry()
        raw = window.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
        return any(raw[i::4].strip(b"\0") for i in range(3))  # blue, green, red; the fourth byte is padding

    def focus(self, window):
        # No window manager here: give the window the focus ourselves, and put the
        # pointer over it so a focus that reverts to the pointer stays on it too.
        window.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
        g = window.get_geometry()
        window.warp_pointer(g.width // 2, g.height // 2)
        self.d.sync()

    def keys(self, window, *names):
        """Types X key names (by the US layout's keysyms: the physical keys) on the window."""
        self.focus(window)
        subprocess.run(["xdotool", "key", "--delay", "30"] + list(names), env=self._env(), check=True)

    def press(self, name):
        """One key down and up through XTEST on the focused window (see focus); the
        time (monotonic s) just before the server was given the press."""
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise ValueError("no key for %r" % name)
        t = time.monotonic()
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()
        return t

    def has_colour(self, window, rgb, x=0, y=0, width=None, height=None):
        """Whether any pixel of the window (or of the given part) is rgb."""
        g = window.get_geometry()
        width = g.width - x if width is None else width
        height = g.height - y if height is None else height
        raw = window.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data
        want = bytes([rgb[2], rgb[1], rgb[0]])
        at = raw.find(want)
        while at >= 0:
            if at % 4 == 0:
                return True
            at = raw.find(want, at + 1)
        return False

    def wait_for_colour(self, window, rgb, timeout=15.0):
        """Waits until the window shows a pixel of colour rgb; the time (monotonic s)."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                if self.has_colour(window, rgb):
                    return time.monotonic()
            except Xlib.error.BadMatch:
                pass  # not viewable this moment: a window manager is mapping it again
            time.sleep(0.005)
        raise AssertionError("the window showed no pixel of colour %r in %.0f s" % (rgb, timeout))

    def shoot(self, window):
        """The window's pixels: (width, height, rows of (r, g, b))."""
        g = window.get_geometry()
        raw = window.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
        rows = []
        for y in range(g.height):
            line = raw[y * g.width * 4:(y + 1) * g.width * 4]
            rows.append([(line[x * 4 + 2], line[x * 4 + 1], line[x * 4]) for x in range(g.width)])
        return g.width, g.height, rows

    def close_window(self, window):
        """What a window manager sends when its close button is pressed; the time
        (monotonic s) the server had taken it, so had it on its way to the game."""
        protocols = self.d.intern_atom("WM_PROTOCOLS")
        delete = self.d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        self.d.sync()
        return time.monotonic()

    def _env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        return env


def output_path(name):
    """Where a test leaves a picture for a person to look at: the build tree's
    folder for this test (PENGORM_TEST_OUTPUT), else a new temporary directory."""
    folder = os.environ.get("PENGORM_TEST_OUTPUT") or tempfile.mkdtemp(prefix="snake-test-")
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


def write_ppm(path, width, height, rows):
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (width, height))
        for row in rows:
            f.write(bytes(c for px in row for c in px))


def wait_for_exit(proc, timeout, since=None):
    """Seconds from since (monotonic s; default now) until the process ended,
    woken by its end itself (a pidfd); None if it did not end within timeout."""
    start = time.monotonic() if since is None else since
    if proc.poll() is not None:
        return time.monotonic() - start
    fd = os.pidfd_open(proc.pid)
    try:
        poller = select.poll()
        poller.register(fd, select.POLLIN)
        left = start + timeout - time.monotonic()
        if not poller.poll(max(0, int(left * 1000))):
            return None
        ended = time.monotonic()
    finally:
        os.close(fd)
    proc.poll()
    return ended - start


# --- recorded audio ---------------------------------------------------------

RATE = 48000


def read_samples(path):
    with open(path, "rb") as f:
        data = f.read()
    return list(struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2]))


def tone_power(samples, start, n, hz):
    """The share of the window's energy at hz (Goertzel), 0..1."""
    w = 2 * math.pi * hz / RATE
    coeff = 2 * math.cos(w)
    s1 = s2 = 0.0
    energy = 0.0
    for i in range(start, start + n):
        x = samples[i]
        energy += x * x
        s0 = x + coeff * s1 - s2
        s2, s1 = s1, s0
    if energy == 0:
        return 0.0
    power = s1 * s1 + s2 * s2 - coeff * s1 * s2
    return 2 * power / (n * energy)


def segments(samples, hz, window=240, hop=48, share=0.5, level=300.0):
    """Stretches (start s, end s) where hz carries most of a loud enough signal."""
    out = []
    current = None
    for start in range(0, len(samples) - window, hop):
        chunk = samples[start:start + window]
        rms = math.sqrt(sum(x * x for x in chunk) / window)
        on = rms > level and tone_power(samples, start, window, hz) > share
        t = (start + window / 2) / RATE
        if on and current is None:
            current = [t, t]
        elif on:
            current[1] = t
        elif current is not None:
            out.append(tuple(current))
            current = None
    if current is not None:
        out.append(tuple(current))
    return out


def onsets(samples, window=48, level=400.0, quiet_before=0.02):
    """Times (s) where 1 ms windows turn loud after at least quiet_before of quiet."""
    out = []
    quiet_since = 0.0
    loud = False
    for start in range(0, len(samples) - window, window):
        chunk = samples[start:start + window]
        rms = math.sqrt(sum(x * x for x in chunk) / window)
        t = start / RATE
        if rms > level:
            if not loud and t - quiet_since >= quiet_before:
                out.append(t)
            loud = True
        else:
            if loud:
                quiet_since = t
            loud = False
    return out


def check_speaker(test, samples, frame_s, frame_times_s):
    """The sound of the sound board's game, on either PC: one eat tone, ended by
    the frame's click, the clicks a frame apart, then the 800/800/650 Hz jingle.
    Counts and orders within the one recording: a late frame on a busy host
    lengthens the tone and shifts the clicks, never the order. frame_times_s:
    when the PC's frames began on the host, from its own log."""
    eat = segments(samples, 2000)
    test.assertEqual(len(eat), 1, "eat tones (start, end s): %r" % eat)

    jingle = [(s, e, 800) for s, e in segments(samples, 800)] + [(s, e, 650) for s, e in segments(samples, 650)]
    jingle.sort()
    test.assertEqual([hz for _, _, hz in jingle], [800, 800, 650], jingle)

    clicks = [t for t in onsets(samples) if eat[0][1] < t < jingle[0][0] - 0.05]
    test.assertGreaterEqual(len(clicks), 10, clicks)
    period = statistics.median(b - a for a, b in zip(clicks, clicks[1:]))
    # Five retraces a frame, as a rounding rule on the typical frame period on
    # the host's clock: a loaded host's late frames move it by milliseconds; a
    # four- or six-retrace frame moves it by a whole retrace. (Not on the
    # clicks: a sound card that a loaded host runs behind real time plays the
    # same clicks closer together, 62 ms apart once, in a recording that is
    # slower throughout. What follows is measured on the recording's own clock.)
    frames = sorted(frame_times_s)
    test.assertGreaterEqual(len(frames), 10, "frames logged")
    gaps = [b - a for a, b in zip(frames, frames[1:])]
    frame_period = statistics.median(gaps)
    test.assertEqual(round(frame_period / (frame_s / 5)), 5, "frame period %.4f s on the host" % frame_period)
    # The jingle's tones are 100 ms and its gaps 20 ms; a late delay moves a
    # tone's end and the next delay makes the time up, so each is measured
    # against the clicks: 1.4 periods, give or take half a period.
    for s, e, _ in jingle:
        test.assertLess(abs((e - s) / period - 0.100 / frame_s), 0.5, "jingle %r, click period %.4f s" % (jingle, period))
    for (s0, e0, _), (s1, _, _) in zip(jingle, jingle[1:]):
        test.assertLess(s1 - e0, e0 - s0, "a gap as long as a tone: %r" % jingle)
    # The tone starts in a frame and lasts through its 69 ms delay; the next
    # frame's speaker change ends it, one click period before the first click.
    test.assertGreater((eat[0][1] - eat[0][0]) / period, 0.75, "eat tone %r, click period %.4f s" % (eat, period))
    # A host that ran that one frame late (it logged a longer frame) delays that
    # click by as much; the bound takes in its slowest frame's overrun, no more,
    # taken onto the recording's clock.
    gap = clicks[0] - eat[0][1]
    overrun = max(0.0, max(gaps) - frame_period) * period / frame_period
    test.assertGreater(gap, 0.5 * period, "the eat tone ends %.4f s before the first click, a period is %.4f s"
                       % (gap, period))
    test.assertLess(gap, 1.5 * period + overrun, "the eat tone ends %.4f s before the first click, a period is"
                    " %.4f s, the host's slowest frame overran it by %.4f s" % (gap, period, overrun))


def terminate(proc):
    """SIGTERM, if it still runs; the time (monotonic s) it was sent."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
    return time.monotonic()
