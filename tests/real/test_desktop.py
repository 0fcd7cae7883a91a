"""The window as a desktop and its libraries meet it, under an Xvfb of its own:
its icon, the title naming the keys of the layout in use, standard error with
the game's own lines only, nothing written under HOME by the sound library,
and a window destroyed by another client ending the game as a close does."""
import os
import re
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

from Xlib import X

import harness as h
from harness.png import read_png

ID = "se.pengorm.pengorm"
HANG = 60.0  # a guard against a hang, not a bound on how long anything takes
NO_AUDIO = re.compile(r"^pengorm: no audio device \(.*\); playing silent$")
NO_WINDOW = re.compile(r"^pengorm: cannot open a window")


def title(at_q, right_of_p):
    return "Snake \u2014 %s turns left, %s turns right, Esc ends" % (at_q, right_of_p)


def dead_display():
    """A display number that nothing listens on, as a path or an abstract socket."""
    for n in range(500, 600):
        probe = socket.socket(socket.AF_UNIX)
        try:
            probe.bind("\0/tmp/.X11-unix/X%d" % n)
        except OSError:
            continue
        finally:
            probe.close()
        if not os.path.exists("/tmp/.X11-unix/X%d" % n):
            return ":%d" % n
    raise AssertionError("no free display number")


def tree(root):
    """Every path under root with its kind and contents (a file's bytes, a link's target)."""
    found = {}
    for where, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(where, name)
            rel = os.path.relpath(path, root)
            if os.path.islink(path):
                found[rel] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                found[rel] = ("dir",)
            else:
                with open(path, "rb") as f:
                    found[rel] = ("file", f.read())
    return found


class Desktop(unittest.TestCase):
    def start(self, files, display, **env):
        """The built game in a directory of its own with these files; the
        environment's display, session, sound and XDG variables are only those
        given (None: not set), but that the best scores are kept in that
        directory, and the settings too unless the case gives a HOME of its own."""
        d = tempfile.mkdtemp(prefix="pengorm-desktop-")
        self.addCleanup(shutil.rmtree, d, True)
        for name, data in files.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)
        e = {k: v for k, v in os.environ.items()
             if not k.startswith(("SDL_", "XDG_", "PULSE_", "WAYLAND_")) and k not in ("DISPLAY", "AUDIODEV")}
        e["DISPLAY"] = display
        e["SDL_AUDIODRIVER"] = "dummy"
        h.with_leak_detection(e)
        h.own_home(e, d)
        if "HOME" in env:  # its .config, .cache and .local/state are the case's to watch
            for var in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
                del e[var]
        e.update(env)
        e = {k: v for k, v in e.items() if v is not None}
        proc = h.popen([os.path.abspath(h.pengorm_binary())], cwd=d, env=e,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: (h.stop(proc), proc.communicate()))
        return proc

    def finish(self, proc):
        """(status, stdout, stderr's lines) once it has ended."""
        out, err = proc.communicate(timeout=HANG)
        return proc.returncode, out.decode(errors="replace"), err.decode(errors="replace").splitlines()

    def test_the_window_has_the_desktop_icon_drawn_from_the_sprites(self):
        icon = os.path.join(os.path.dirname(h.pengorm_binary()), "dist/icons/64x64/apps/%s.png" % ID)
        width, height, rows = read_png(icon)
        wanted = [width, height] + [a << 24 | r << 16 | g << 8 | b for row in rows for r, g, b, a in row]
        with h.Xvfb() as x:
            screen = h.Screen(x.name)
            self.start(h.long_board(), x.name)
            w = screen.find_window()
            prop = w.get_full_property(screen.d.get_atom("_NET_WM_ICON"), X.AnyPropertyType)
            self.assertIsNotNone(prop, "no _NET_WM_ICON")
            self.assertEqual(prop.format, 32)
            self.assertEqual(list(prop.value), wanted)

    def test_the_title_names_the_keys_as_the_layout_has_them(self):
        with h.Xvfb() as x:
            for layout, wanted in [
                ("us", title("Q", "[ (right of P)")),
                ("de", title("Q", "\u00fc (right of P)")),
                ("se", title("Q", "\u00e5 (right of P)")),
                ("no", title("Q", "\u00e5 (right of P)")),
                # A at Q, and right of P a dead key (^), which types nothing by itself: said as the place.
                ("fr", title("A (at Q)", "the key right of P")),
            ]:
                with self.subTest(layout=layout):
                    h.run(["setxkbmap", "-display", x.name, layout], check=True)
                    screen = h.Screen(x.name)
                    proc = self.start(h.long_board(), x.name)
                    w = screen.find_window()
                    self.assertEqual(h.window_title(w), wanted)
                    h.stop(proc)
                    proc.communicate()
                    screen.d.close()

    def test_standard_error_holds_only_the_games_own_line(self):
        # A host with a sound card of its own would not show the first case.
        if os.path.exists("/dev/snd"):
            self.skipTest("this host has a sound card")
        runtime = tempfile.mkdtemp(prefix="pengorm-runtime-")
        self.addCleanup(shutil.rmtree, runtime, True)
        with h.Xvfb() as x:
            cases = [
                # SDL tries PulseAudio (no server there), then ALSA (no card).
                ("no sound card", x.name, {"SDL_AUDIODRIVER": None, "PULSE_SERVER": "unix:" + runtime + "/none"},
                 0, NO_AUDIO),
                # SDL tries X11 (no server there), then Wayland (no runtime directory to look in).
                ("a dead display", dead_display(), {"XDG_RUNTIME_DIR": None}, 1, NO_WINDOW),
            ]
            for name, display, env, status, line in cases:
                with self.subTest(name):
                    proc = self.start(h.long_board(), display, **env)
                    if status == 0:
                        screen = h.Screen(x.name)
                        screen.close_window(screen.find_window())
                        screen.d.close()
                    got, _, err = self.finish(proc)
                    self.assertEqual(got, status, err)
                    self.assertEqual(len(err), 1, err)
                    self.assertRegex(err[0], line)

    def test_no_file_is_left_under_home_without_a_runtime_directory(self):
        # The sound library's client keeps its runtime files under
        # XDG_RUNTIME_DIR; without one it would make them under HOME and TMPDIR.
        home, tmp = tempfile.mkdtemp(prefix="pengorm-home-"), tempfile.mkdtemp(prefix="pengorm-tmp-")
        for d in (home, tmp):
            self.addCleanup(shutil.rmtree, d, True)
        os.makedirs(os.path.join(home, ".config"))
        with open(os.path.join(home, ".profile"), "w") as f:
            f.write("# a player's own\n")  # what HOME holds stays as it is
        before = tree(home)
        with h.Xvfb() as x:
            screen = h.Screen(x.name)
            proc = self.start(h.long_board(), x.name, HOME=home, TMPDIR=tmp, SDL_AUDIODRIVER=None)
            w = screen.find_window()
            screen.keys(w, "Escape")  # ends the game; then the score screen
            out = b""
            while b"Your Score" not in out and proc.poll() is None:
                out += proc.stdout.read1(256)
            screen.close_window(w)
            status, _, err = self.finish(proc)
        self.assertEqual(status, 0, err)
        self.assertEqual(tree(home), before)
        self.assertEqual(os.listdir(tmp), [])

    def test_a_window_destroyed_by_another_client_ends_the_game_as_a_close(self):
        with h.Xvfb() as x:
            screen = h.Screen(x.name)
            game = h.Game(h.long_board(), display=x.name, log_frames=True)
            self.addCleanup(game.close)
            w = screen.find_window()
            game.wait_for_frames(3)  # in play
            h.run(["xdotool", "windowclose", str(w.id)], env=dict(h.isolated_env(), DISPLAY=x.name), check=True)
            status = game.wait(HANG)
        self.assertEqual(status, 0, game.stderr)
        self.assertEqual(game.stdout, "")  # at once, as a close: no score line
        self.assertEqual([line for line in game.stderr.splitlines() if not NO_AUDIO.match(line)], [])


if __name__ == "__main__":
    unittest.main()
