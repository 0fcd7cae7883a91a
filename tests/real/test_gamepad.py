"""A gamepad on the desktop, and the window minimised: the game under an Xvfb of
its own. The pad is SDL's virtual joystick in the game's own process
(gamepad-player, which plays as pengorm does and presses the pad's buttons as
its standard input says); the minimised window is the real pengorm's."""
import os
import select
import shutil
import time
import unittest

import harness as h
from harness import coin_ahead_board, long_board, turn_board
from test_options import find_managed_window


def gamepad_player():
    return os.environ.get("PENGORM_GAMEPAD_PLAYER") or os.path.join(os.path.dirname(__file__),
                                                                    "../../build/tests/real/gamepad-player")


class VirtualGamepad(h.OnXvfb):
    def play(self, files):
        game = h.Game(files, display=self.x.name, binary=gamepad_player(), stdin=True, log_frames=True)
        self.addCleanup(game.close)
        game.said = b""
        window = self.screen.find_window()
        self.screen.focus(window)  # SDL passes a pad's buttons to the window that has the focus
        self.say(game, "open")
        return game, window

    def said(self, game, line, timeout=20.0):
        """Waits for the player's line on standard error."""
        end = time.monotonic() + timeout
        while (line + "\n").encode() not in game.said:
            left = end - time.monotonic()
            if left <= 0 or not select.select([game.proc.stderr], [], [], left)[0]:
                raise AssertionError("no %r in %.0f s: %r" % (line, timeout, game.said))
            chunk = os.read(game.proc.stderr.fileno(), 4096)
            if not chunk:
                raise AssertionError("the player ended without %r: %r" % (line, game.said))
            game.said += chunk

    def say(self, game, command, answered=True):
        game.proc.stdin.write((command + "\n").encode())
        game.proc.stdin.flush()
        if answered:
            self.said(game, command.replace("press", "pressed").replace("replug", "replugged"))

    def close_score_screen(self, game, window, button):
        self.screen.wait_for_colour(window, h.ORANGE)
        self.say(game, "press " + button, answered=False)  # the game may end before the release is seen
        self.said(game, "closed by a key")
        self.assertEqual(game.wait(10), 0)

    def test_the_pad_turns_to_the_coin_and_closes_the_score_screen(self):
        for turn, direction, close in [("dpleft", "up", "start"), ("leftshoulder", "up", "a"),
                                       ("dpright", "down", "start"), ("rightshoulder", "down", "a"),
                                       ("x", "up", "start")]:
            with self.subTest(turn=turn, direction=direction):
                game, window = h.played_in_the_fade(
                    lambda: self.play(turn_board(direction)),
                    lambda game, window: self.say(game, "press " + turn),  # the first frame's turn (X is no turn)
                    "the press")
                self.close_score_screen(game, window, close)
                self.assertEqual(game.stdout, h.SCORE + ("0" if turn == "x" else "1") + "\n")

    def test_back_ends_the_game_and_a_pad_plugged_in_anew_closes_the_score_screen(self):
        game, window = self.play(long_board())
        self.say(game, "press back")
        self.screen.wait_for_colour(window, h.ORANGE)
        self.say(game, "replug")
        self.say(game, "open")
        self.close_score_screen(game, window, "start")
        self.assertEqual(game.stdout, h.SCORE + "0\n")

    def test_a_press_ends_the_players_pause_and_does_not_steer(self):
        game, window = self.play(coin_ahead_board())
        game.wait_for_frames(3)
        self.screen.press("Pause")
        end = time.monotonic() + 10
        while "paused" not in (h.window_title(window) or ""):
            self.assertLess(time.monotonic(), end, "no pause in the title")
            time.sleep(0.01)
        self.say(game, "press dpleft")  # a turn here would miss the coin
        while "paused" in (h.window_title(window) or ""):
            self.assertLess(time.monotonic(), end, "the press did not end the pause")
            time.sleep(0.01)
        self.close_score_screen(game, window, "start")
        self.assertEqual(game.stdout, h.SCORE + "1\n")


@unittest.skipUnless(shutil.which("openbox") and shutil.which("xdotool"),
                     "minimising needs a window manager (openbox) and xdotool")
class Minimised(unittest.TestCase):
    def setUp(self):
        self.x = h.Xvfb(1920, 1440)  # room for openbox to place the second window wholly on the screen
        self.addCleanup(self.x.close)
        self.screen = h.Screen(self.x.name)
        self.env = dict(h.isolated_env(), DISPLAY=self.x.name)
        manager = self.screen.window_manager()
        self.addCleanup(lambda: (manager.terminate(), manager.wait()))

    def xdotool(self, *args):
        return h.run(["xdotool", *args], env=self.env, check=True, capture_output=True, text=True,
                     timeout=30).stdout.split()

    def whole_game(self, minimise_at=None):
        """coin_ahead_board to its score screen: (the score line, frames in all,
        frames shown while minimised, frames shown while another window had the focus)."""
        game = h.Game(coin_ahead_board(), display=self.x.name, log_frames=True)
        self.addCleanup(game.close)
        window = find_managed_window(self.screen.d)
        while_minimised = while_unfocused = None
        if minimise_at:
            shown = len(game.wait_for_frames(minimise_at))
            root = self.screen.d.screen().root
            root.set_input_focus(h.X.RevertToPointerRoot, h.X.CurrentTime)  # a mere loss of focus plays on
            self.screen.d.sync()
            while_unfocused = len(game.wait_for_frames(shown + 3)) - shown
            self.xdotool("windowminimize", "--sync", str(window.id))
            at_minimise = len(game.frames())
            time.sleep(2.5)  # the time itself is the case: the game had ended by now, were it playing on
            self.assertIsNone(game.proc.poll())
            while_minimised = len(game.frames()) - at_minimise
            self.xdotool("windowactivate", "--sync", str(window.id))
            game.wait_for_frames(at_minimise + while_minimised + 2)  # restored: it plays on
        self.screen.wait_for_colour(window, h.ORANGE)
        h.terminate(game.proc)
        game.wait(10)
        return game.stdout, len(game.frames()), while_minimised, while_unfocused

    def test_a_minimised_window_stops_the_game_and_it_ends_as_if_never_minimised(self):
        line, frames, _, _ = self.whole_game()
        self.assertEqual(line, h.SCORE + "1\n")
        minimised_line, minimised_frames, while_minimised, while_unfocused = self.whole_game(minimise_at=5)
        self.assertGreaterEqual(while_unfocused, 3)
        self.assertLessEqual(while_minimised, 1)  # at most the frame already due as it went
        self.assertEqual(minimised_line, line)
        # The log has each retrace the game saw begin. Its first retrace wait starts
        # at any moment of the VGA's frame, and one time in 225 finds a retrace
        # under way: it waits for that one's end and the next, as on a DOS PC, and
        # the log has one entry more. Beyond that, the counts are the same.
        self.assertLessEqual(abs(minimised_frames - frames), 1, (minimised_frames, frames))


if __name__ == "__main__":
    unittest.main()
