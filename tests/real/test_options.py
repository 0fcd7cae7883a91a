"""The executable as a player starts it: its options, the window shown once
(and nothing written under HOME), desktop full screen from the start, and
Ctrl+C or Ctrl+Break in the window. Each game runs under an Xvfb of its own."""
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import Xlib.error
from Xlib import X, display as xdisplay

import harness as h


def find_managed_window(d, title="Snake", timeout=10.0):
    """The game's window, viewable, wherever a window manager has put it in the tree."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = h.viewable_windows(d, lambda name: name.startswith(title))
        if found:
            return found[0]
        time.sleep(0.01)
    raise AssertionError("no window titled %r appeared" % title)


class Run(h.Game):
    """The harness's game, started with `args`: the same directory of crafted
    files, environment and ending."""

    def __init__(self, files, display, args=(), extra_env=None):  # not super().__init__, which starts it bare
        self.dir = tempfile.mkdtemp(prefix="pengorm-options-")
        self.frame_log = None
        for name, data in files.items():
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)
        env = {k: v for k, v in os.environ.items() if not k.startswith("SDL_")}
        env.update(DISPLAY=display, SDL_AUDIODRIVER="dummy")
        h.with_leak_detection(env)
        h.own_home(env, self.dir)
        env.update(extra_env or {})
        self.started = time.monotonic()
        self.proc = h.popen([os.path.abspath(h.pengorm_binary())] + list(args), cwd=self.dir, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def first_lit_colours(window, timeout=2.0):
    """The colours of the first picture of the window with anything lit in it,
    shot as fast as the server answers (the text screen fades out in 640 ms);
    None if the window is gone."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            g = window.get_geometry()
            raw = window.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
        except Xlib.error.XError:
            return None
        lit = {raw[i:i + 3] for i in range(0, len(raw), 4)} - {b"\0\0\0"}
        if lit:
            return {(p[2], p[1], p[0]) for p in lit}  # BGRX
    return set()


class WithoutADisplay(unittest.TestCase):
    """The options are answered before any window: none of these needs a display."""

    def test_the_options_answer_before_any_window(self):
        cases = [
            (["--help"], 0, "Usage: pengorm [--fullscreen]", ""),
            (["--version"], 0, "pengorm 1.0\n", ""),
            (["--fullscreen", "--help"], 0, "Usage: pengorm", ""),
            (["--speed=9"], 2, "", "pengorm: unknown option '--speed=9'; 'pengorm --help' lists the options\n"),
            (["tovkel01.dat"], 2, "", "pengorm: unexpected argument 'tovkel01.dat'; 'pengorm --help' lists the options\n"),
        ]
        env = {k: v for k, v in h.isolated_env().items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for args, status, out, err in cases:
            with self.subTest(args=args):
                run = h.run([os.path.abspath(h.pengorm_binary())] + args, env=env, capture_output=True,
                            text=True, timeout=10, cwd=tempfile.gettempdir())
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertTrue(run.stdout.startswith(out) if out else run.stdout == "", run.stdout)
                self.assertEqual(run.stderr, err)


class InAWindow(h.EachOnXvfb):

    def start(self, files, args=(), extra_env=None):
        game = Run(files, self.x.name, args, extra_env)
        self.addCleanup(game.close)
        return game

    def test_the_window_appears_once_at_its_final_size_and_only_the_best_scores_are_written_under_home(self):
        home = tempfile.mkdtemp(prefix="pengorm-home-")
        self.addCleanup(shutil.rmtree, home, True)
        xdg = {"HOME": home, "XDG_CACHE_HOME": home + "/cache", "XDG_CONFIG_HOME": home + "/config",
               "XDG_DATA_HOME": home + "/data", "XDG_STATE_HOME": home + "/state"}
        watch = xdisplay.Display(self.x.name)
        self.addCleanup(watch.close)
        watch.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        watch.sync()

        game = self.start(h.quick_board(), extra_env=xdg)
        created, mapped, sizes = [], [], set()
        first_lit = None
        out = ""
        deadline = time.monotonic() + 30
        while h.SCORE not in out and time.monotonic() < deadline:
            ready, _, _ = select.select([game.proc.stdout, watch.fileno()], [], [], 1.0)
            if game.proc.stdout in ready:
                chunk = os.read(game.proc.stdout.fileno(), 256)
                if not chunk:
                    break
                out += chunk.decode(errors="replace")
            while watch.pending_events():
                e = watch.next_event()
                if e.type == X.CreateNotify:
                    created.append(e.window.id)
                    sizes.add((e.width, e.height))
                elif e.type == X.MapNotify:
                    mapped.append(e.window.id)
                elif e.type == X.ConfigureNotify:
                    sizes.add((e.width, e.height))
            if mapped and first_lit is None:
                first_lit = first_lit_colours(self.screen.d.create_resource_object("window", mapped[0]))
        kept = os.path.join(home, "data", "pengorm", "scores.txt")
        end = time.monotonic() + 10  # the best scores come just after the score line
        while not os.path.exists(kept) and time.monotonic() < end and game.proc.poll() is None:
            time.sleep(0.01)
        h.terminate(game.proc)
        game.wait(10)
        self.assertIn(h.SCORE, out)
        self.assertEqual(len(created), 1, "windows created: %r" % created)
        self.assertEqual(mapped, created)
        self.assertEqual(len(sizes), 1, sizes)  # made at its final size, never resized
        self.assertTrue(first_lit, "nothing was ever drawn")
        # its first picture is the text screen's grey command line, not yet the board's colours
        self.assertTrue(all(r == g == b for r, g, b in first_lit), sorted(first_lit)[:10])
        written = sorted(os.path.relpath(os.path.join(d, f), home) for d, _, files in os.walk(home) for f in files)
        # the finished game among the best scores, and nothing else
        self.assertEqual(len(written), 2, written)
        self.assertTrue(written[0].startswith("data/pengorm/") and written[0].endswith(".pgr"), written)
        self.assertEqual(written[1], "data/pengorm/scores.txt")

    @unittest.skipUnless(shutil.which("openbox"), "desktop full screen needs a window manager: openbox")
    def test_fullscreen_fills_the_screen_from_the_start(self):
        manager = self.screen.window_manager()
        self.addCleanup(h.stop, manager)
        root = self.screen.d.screen().root
        game = self.start(h.long_board(), args=["--fullscreen"])
        window = find_managed_window(self.screen.d)
        # The window manager applies full screen a moment after the window is
        # viewable: wait for the size, and say the last one seen if it never comes.
        full = root.get_geometry()
        end = time.monotonic() + 10
        while True:
            geometry = window.get_geometry()
            if (geometry.width, geometry.height) == (full.width, full.height) or time.monotonic() > end:
                break
            time.sleep(0.01)
        self.assertEqual((geometry.width, geometry.height), (full.width, full.height))
        width, height, rows = self.screen.shoot(window)
        h.write_ppm(h.output_path("fullscreen.ppm"), width, height, rows)
        h.terminate(game.proc)
        self.assertEqual(game.wait(10), 128 + signal.SIGTERM)

    def test_ctrl_c_and_ctrl_break_in_the_window_end_it_at_once(self):
        for keys in ("ctrl+c", "ctrl+Pause", "ctrl+Break"):
            with self.subTest(keys=keys):
                game = self.start(h.long_board())
                window = self.screen.find_window()
                self.screen.keys(window, keys)
                took = h.wait_for_exit(game.proc, 2.0)
                self.assertIsNotNone(took, "still running 2 s after %s" % keys)
                self.assertEqual(game.wait(5), 128 + signal.SIGINT)
                self.assertEqual(game.stdout, "")  # no end sequence, no score line


if __name__ == "__main__":
    unittest.main()
