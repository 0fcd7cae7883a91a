"""The built game for real: under an Xvfb of its own, with crafted data files in
a temporary directory and SDL's disk audio driver as the sound card. Each case
is a ctest entry of its own (tests/CMakeLists.txt, pengorm_python_cases)."""
import os
import signal
import tempfile
import unittest

import harness as h

FRAME = 5 * 14268123e-9  # five retrace periods, 71.34 ms


class RealGame(h.OnXvfb):
    def start(self, files, **kw):
        game = h.Game(files, display=self.x.name, **kw)
        self.addCleanup(game.close)
        return game

    def assertNoFrameAfter(self, game, asked):
        """At once: the game takes the halt at its next keyboard poll, so the frame
        under way is its last (the game's own clock, not how soon a busy host ran it)."""
        after = [t for t in game.frames() if t > asked * 1e9]
        self.assertLessEqual(len(after), 1, "frames shown after the halt was asked for: %d" % len(after))
    def test_keys_typed_during_the_fade_are_taken_from_the_first_frame(self):
        for key, direction, score in [("q", "up", 1), ("bracketleft", "up", 0), ("bracketleft", "down", 1),
                                      (None, "up", 0)]:
            with self.subTest(key=key, direction=direction):
                def start():
                    game = self.start(h.turn_board(direction), log_frames=True)
                    return game, self.screen.find_window()

                def send(game, window):
                    self.screen.focus(window)
                    self.screen.press(key)  # through XTEST here: no program to start in the fade's 640 ms

                if key:
                    game, window = h.played_in_the_fade(start, send, "the key")
                else:
                    game, window = start()
                self.assertEqual(self.screen.finish_game(game, window), 0, game.stderr)
                self.assertEqual(game.stdout, h.SCORE + "%d\n" % score)

    def test_the_window_is_4_by_3_and_shows_the_palettes_colours(self):
        game = self.start(h.long_board(), log_frames=True)
        window = self.screen.find_window()
        game.wait_for_frames(2)  # frame 1 handed to the window a whole frame ago
        self.screen.wait_for_colour(window, (202, 101, 49))  # and drawn: a loaded host draws it late
        width, height, rows = self.screen.shoot(window)
        h.write_ppm(h.output_path("shot.ppm"), width, height, rows)
        self.assertAlmostEqual(width / height, 4 / 3, delta=0.01)
        self.assertGreaterEqual(width, 640)
        # the patches' centres, through the DAC's 6-bit to 8-bit widening
        self.assertEqual(rows[height * 168 // 200][width * 80 // 320], (202, 101, 49))
        self.assertEqual(rows[height * 168 // 200][width * 240 // 320], (20, 255, 130))
        self.assertEqual(rows[height * 60 // 200][width * 40 // 320], (28, 28, 28))  # the grey 30: DAC 7
        h.terminate(game.proc)
        game.wait(5)

    def test_closing_the_window_mid_game_ends_it_at_once_without_the_end(self):
        game = self.start(h.long_board(), log_frames=True)
        window = self.screen.find_window()
        game.wait_for_frames(3)
        closed = self.screen.close_window(window)
        self.assertIsNotNone(h.wait_for_exit(game.proc, 10.0), "still running 10 s after the close")
        self.assertNoFrameAfter(game, closed)
        self.assertEqual(game.wait(5), 0)
        self.assertEqual(game.stdout, "")  # no end sequence, no score line

    def test_sigterm_mid_game_ends_it_at_once_without_the_end(self):
        game = self.start(h.long_board(), log_frames=True)
        self.screen.find_window()
        game.wait_for_frames(3)
        sent = h.terminate(game.proc)
        self.assertIsNotNone(h.wait_for_exit(game.proc, 10.0), "still running 10 s after SIGTERM")
        self.assertNoFrameAfter(game, sent)
        self.assertEqual(game.wait(5), 128 + signal.SIGTERM)
        self.assertEqual(game.stdout, "")

    def test_the_speaker_sounds_the_eat_tone_the_clicks_and_the_jingle(self):
        recording = tempfile.NamedTemporaryFile(prefix="pengorm-real-", suffix=".raw", delete=False).name
        self.addCleanup(os.unlink, recording)
        game = self.start(h.sound_board(), audio_file=recording, log_frames=True)
        window = self.screen.find_window()
        self.assertEqual(self.screen.finish_game(game, window), 0, game.stderr)
        self.assertEqual(game.stdout, h.SCORE + "1\n")
        samples = h.read_samples(recording)
        self.assertGreater(len(samples), h.RATE)

        h.check_speaker(self, samples, FRAME, [(ns / 1e9, retrace) for ns, retrace in game.logged_frames()])


class WithoutAWindow(unittest.TestCase):
    def test_a_missing_or_unreadable_data_file_stops_before_any_window(self):
        good = h.turn_board("up")
        cases = [
            ("tovkel02.dat", {"tovkel01.dat": good["tovkel01.dat"]}),
            ("tovkel01.dat", {"tovkel02.dat": good["tovkel02.dat"]}),
            ("tovkel02.dat", {"tovkel01.dat": good["tovkel01.dat"], "tovkel02.dat/": b""}),
        ]
        for missing, files in cases:
            with self.subTest(missing=missing, files=sorted(files)):
                game = h.Game(files)  # no DISPLAY: a window attempt would say so instead
                try:
                    self.assertEqual(game.wait(10), 1)
                    self.assertIn(missing, game.stderr)
                    self.assertIn(game.dir, game.stderr)
                    self.assertNotIn("window", game.stderr)
                    self.assertEqual(game.stdout, "")
                finally:
                    game.close()

    def test_no_display_is_a_clear_message_and_status_1(self):
        with h.Game(h.turn_board("up")) as game:
            self.assertEqual(game.wait(10), 1)
            self.assertIn("cannot open a window", game.stderr)


if __name__ == "__main__":
    unittest.main()
