"""The game on Wayland, under Debian's weston with no GPU: the x11 backend on an
Xvfb, drawing with pixman, so GL runs on the CPU, natively and through XWayland;
and the headless backend, which offers no seat. Each case is a ctest entry of its own."""
import os
import unittest

from Xlib import X

import harness as h
from harness import weston

SILENT = "pengorm: no audio device (SDL's dummy driver); playing silent\n"  # the one line expected on stderr


def renderer(frame_log):
    with open(frame_log) as f:
        for line in f:
            if line.startswith("# renderer "):
                return line[len("# renderer "):].strip()
    return None


class OnWeston(unittest.TestCase):
    maxDiff = None
    def play(self, compositor, **env):
        """A whole game to its score line, then a key through weston's own window
        ends the final screen; (status, stdout, stderr, renderer)."""
        # In the sanitized build, no leak check here: Mesa and libdecor leave what they
        # keep in libraries SDL unloads at exit, so LeakSanitizer cannot name them to
        # suppress. The game's own code is the one the X11 cases check for leaks.
        env.setdefault("ASAN_OPTIONS", os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        game = h.Game(h.quick_board(), extra_env=compositor.client_env(**env), log_frames=True)
        self.addCleanup(game.close)
        line = game.proc.stdout.readline().decode(errors="replace")  # the score line, written as the final screen shows
        self.assertEqual(line, h.SCORE + "0\n", game.proc.stderr.read1(4096) if game.proc.poll() is not None else "")
        screen = h.Screen(compositor.xvfb.name)
        output = [w for w in screen.d.screen().root.query_tree().children
                  if w.get_attributes().map_state == X.IsViewable]
        self.assertEqual(len(output), 1, "weston's one window on the Xvfb")
        for _ in range(5):  # a key typed before the final wait looks is not its answer
            screen.focus(output[0])
            screen.press("space")
            if h.wait_for_exit(game.proc, 2.0) is not None:
                break
        status = game.wait(10)
        return status, line + game.stdout, game.stderr, renderer(game.frame_log)

    def test_a_whole_game_plays_on_wayland_without_a_gpu(self):
        # Native Wayland asked for, and left to SDL with no DISPLAY to find.
        for name, env in [("asked", {"SDL_VIDEODRIVER": "wayland"}), ("found", {})]:
            with self.subTest(driver=name), weston.Weston("x11") as compositor:
                status, out, err, drawn_by = self.play(compositor, **env)
                self.assertEqual((status, out, err), (0, h.SCORE + "0\n", SILENT), compositor.log()[-2000:])
                self.assertIsNotNone(drawn_by)
                self.assertNotIn("software", drawn_by)  # SDL's Wayland has no framebuffer for it
                self.assertIn("on the CPU", drawn_by)

    def test_a_whole_game_plays_through_xwayland(self):
        with weston.Weston("x11", xwayland=True) as compositor:
            status, out, err, drawn_by = self.play(compositor, DISPLAY=compositor.xwayland_display())
            self.assertEqual((status, out, err), (0, h.SCORE + "0\n", SILENT), compositor.log()[-2000:])
            self.assertEqual(drawn_by, "software")  # X11's own framebuffer, as on any X server without a GPU

    def test_a_compositor_with_no_seat_is_the_games_own_message_and_status_1(self):
        with weston.Weston("headless") as compositor:
            for name, env in [("asked", {"SDL_VIDEODRIVER": "wayland"}), ("found", {})]:
                with self.subTest(driver=name):
                    with h.Game(h.quick_board(), extra_env=compositor.client_env(**env)) as game:
                        self.assertEqual(game.wait(20), 1)
                        self.assertEqual(game.stdout, "")
                        self.assertRegex(game.stderr, r"\Apengorm: cannot open a window: [^\n]*no seat[^\n]*\n\Z")


if __name__ == "__main__":
    unittest.main()
