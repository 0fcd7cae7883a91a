"""The game's window on an X server: found by its title, typed on, shot,
closed as a window manager closes it; a window manager when a test needs
one; and pictures left for a person to look at."""
import os
import subprocess
import tempfile
import time

import Xlib.error
from Xlib import X, XK, display as xdisplay, protocol
from Xlib.ext import xtest

from harness.process import Failed, isolated_env, popen, run, stop, wait_for_exit

ORANGE = (255, 125, 0)  # the score line's last colour: register 7 at the end of the last fade, DAC (63, 31, 0)


def viewable_windows(d, titled, pid=None):
    """The viewable windows anywhere in the tree (a window manager reparents them) whose title
    passes `titled` (and, given a pid, that process's by their _NET_WM_PID); windows that go
    while we look are left out."""
    found, stack = [], list(d.screen().root.query_tree().children)
    pid_atom = d.intern_atom("_NET_WM_PID") if pid is not None else None
    while stack:
        w = stack.pop()
        try:
            title = window_title(w)
            viewable = w.get_attributes().map_state == X.IsViewable
            owner = w.get_full_property(pid_atom, X.AnyPropertyType) if pid_atom else None
            stack.extend(w.query_tree().children)
        except Exception:
            continue
        if title is not None and titled(title) and viewable and (pid is None or (owner and owner.value[0] == pid)):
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
        manager = popen(["openbox", "--sm-disable"], env=dict(isolated_env(), DISPLAY=self.name),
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

    def windows(self, count=1, title="Snake", proc=None, timeout=15.0):
        """The game's viewable windows (titles beginning with title; given proc, that
        process's), once there are count of them."""
        end = time.monotonic() + timeout
        while True:
            found = viewable_windows(self.d, lambda name: name.startswith(title), proc and proc.pid)
            if len(found) >= count:
                return found
            if proc and proc.poll() is not None:
                raise Failed("the game ended before its window showed")
            if time.monotonic() > end:
                raise Failed("%d window(s) titled %s did not appear within %.0f s" % (count, title, timeout))
            time.sleep(0.005)

    def find_window(self, title="Snake", timeout=10.0, drawn=True):
        """The game's window once it is shown and (with drawn) something other
        than black is drawn in it: SDL may replace the first window it maps while
        it picks a renderer, and only the last one is ever drawn in."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for w in viewable_windows(self.d, lambda name: name.startswith(title)):
                try:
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
        run(["xdotool", "key", "--delay", "30"] + list(names), env=self._env(), check=True)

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

    def finish_game(self, game, window, timeout=15.0, poll=2.0, wait=10):
        """The game's end as a player ends it: the score line in its final orange, then a key
        ends the final screen; the exit status. The key is typed again while the game runs
        on, as the fade's last step may show a moment before the final wait looks; a window
        already gone is a game ending (Wine takes its time)."""
        self.wait_for_colour(window, ORANGE, timeout=timeout)
        for _ in range(5):
            try:
                self.keys(window, "space")
            except Xlib.error.XError:
                break
            if wait_for_exit(game.proc, poll) is not None:
                break
        return game.wait(wait)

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
        return dict(isolated_env(), DISPLAY=self.name)


def output_path(name):
    """Where a test leaves a picture for a person to look at: the build tree's
    folder for this test (PENGORM_TEST_OUTPUT), else a new temporary directory."""
    folder = os.environ.get("PENGORM_TEST_OUTPUT") or tempfile.mkdtemp(prefix="pengorm-test-")
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


def write_ppm(path, width, height, rows):
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (width, height))
        for row in rows:
            f.write(bytes(c for px in row for c in px))
