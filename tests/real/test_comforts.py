"""The player's comforts on the desktop, for real under Xvfb: extra keys and the
volume from the settings file, Pause, Alt+M, Print and Ctrl+F5, and the best scores."""
import os
import shutil
import tempfile
import time
import unittest

import harness as h
from harness import png


def coins_board(coins):
    """`coins` coins in a row ahead of the head, then a wall: a score of `coins`
    whatever the random numbers do."""
    b = h.Board()
    x, y = h.START
    for i in range(coins):
        b.cell(x + 8 * (8 + 4 * i), y, h.MONEY)
    b.cell(x + 8 * (10 + 4 * coins), y, h.DEADLY)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": h.level()}


def with_settings(files, text):
    """The board's files, and `text` as the player's settings file (None: none)."""
    files = dict(files)
    if text is not None:
        files["config/"] = b""
        files["config/pengorm/"] = b""
        files["config/pengorm/pengorm.conf"] = text.encode()
    return files


def read_png(path):
    """(width, height, rows of RGB tuples) of a PNG file."""
    return png.read_png(path, "RGB")


def turning_up():
    return h.turn_board("up")


class InAWindow(h.OnXvfb):
    """What the cases share: a game in a window of the class's Xvfb, played to
    its end, its title watched."""

    def start(self, files, **kw):
        game = h.Game(files, display=self.x.name, **kw)
        self.addCleanup(game.close)
        return game, self.screen.find_window()
    def wait_for_title(self, window, part, present=True, timeout=5.0):
        end = time.monotonic() + timeout
        while (part in (h.window_title(window) or "")) != present:
            self.assertLess(time.monotonic(), end, "title %r %s %r" % (h.window_title(window),
                                                                     "lacks" if present else "has", part))
            time.sleep(0.01)

    def steered_in_the_fade(self, files, key):
        def start():
            return self.start(files, log_frames=True)

        def send(game, window):
            self.screen.focus(window)
            self.screen.press(key)

        return h.played_in_the_fade(start, send, key)

    def whole_game(self, pause_at=None, resume_key="q"):
        """coins_board(1) to its score screen: (the score line, frames in all,
        frames shown while paused)."""
        game, window = self.start(coins_board(1), log_frames=True)
        while_paused = None
        if pause_at:
            self.screen.focus(window)
            game.wait_for_frames(pause_at)
            self.screen.press("Pause")
            self.wait_for_title(window, "paused")
            at_pause = len(game.frames())
            self.assertIsNone(game.proc.poll())
            while_paused = len(game.frames()) - at_pause
            self.screen.press(resume_key)  # ends the pause, and does not steer
            self.wait_for_title(window, "paused", present=False)
        self.assertEqual(self.screen.finish_game(game, window), 0, game.stderr)
        return game.stdout, len(game.frames()), while_paused

    def recorded(self, settings, mute=()):
        """coins_board(1) played with SDL's disk audio: the samples, and the game.
        mute: the frames at which Alt+M is pressed."""
        recording = tempfile.NamedTemporaryFile(prefix="pengorm-real-", suffix=".raw", delete=False).name
        self.addCleanup(os.unlink, recording)
        game, window = self.start(with_settings(coins_board(1), settings), audio_file=recording, log_frames=True)
        for n, frame in enumerate(mute):
            game.wait_for_frames(frame)
            self.screen.keys(window, "alt+m")
            self.wait_for_title(window, "muted", present=n % 2 == 0)
        self.assertEqual(self.screen.finish_game(game, window), 0, game.stderr)
        self.assertEqual(game.stdout, h.SCORE + "1\n")
        return h.read_samples(recording), game


@h.table
class ExtraKeys(InAWindow):
    """A key of the settings file, typed in the fade, scores as its DOS key does
    on a board where only a turn in the first frame scores. (What an extra key
    types, and which keys may be one, is the core's: tests/test_realtime_pc.cpp.)"""
    # name, the settings file (None: none), the board, the key typed, the score
    cases = [
        ("no_settings_the_left_arrow_does_not_steer", None, turning_up, "Left", 0),
        ("left_arrow_bound_turns_left", "left = Left\n", turning_up, "Left", 1),
    ]

    def case(self, settings, board, key, score):
        game, window = self.steered_in_the_fade(with_settings(board(), settings), key)
        self.assertEqual(self.screen.finish_game(game, window), 0, game.stderr)
        self.assertEqual(game.stdout, h.SCORE + "%d\n" % score)
        self.assertNotIn("pengorm.conf", game.stderr)


@h.table
class BadSettings(InAWindow):
    """A wrong line of the settings file is one line on stderr naming the file
    and the line, and the DOS keys play."""
    # name, the settings file, the line said, what it says (each complaint of
    # the reader: its table in tests/app/test_settings.cpp)
    cases = [
        ("a_key_bound_twice", "right = D\nleft = D\n", 2, "'D' is already bound to right"),
    ]

    def case(self, settings, line, says):
        game, window = self.steered_in_the_fade(with_settings(h.turn_board("up"), settings), "q")
        self.assertEqual(self.screen.finish_game(game, window), 0, game.stderr)
        self.assertEqual(game.stdout, h.SCORE + "1\n")
        conf = os.path.join(game.dir, "config/pengorm/pengorm.conf")
        said = [s for s in game.stderr.splitlines() if "pengorm.conf" in s]
        self.assertEqual(len(said), 1, game.stderr)
        self.assertTrue(said[0].startswith("pengorm: %s:%d: " % (conf, line)), said)
        self.assertIn(says, said[0])


@h.table
class Pause(InAWindow):
    """Pause stops the game's frames until the next key, which does not steer
    (a turn would miss the coin), and the game ends as one never paused. (Its
    frames counted, the keys that end it and those that do not: the core's, in
    tests/test_realtime_pc.cpp.)"""
    # name, the X key that ends the pause
    cases = [
        ("ended_by_the_key_at_q", "q"),
    ]

    def case(self, resume_key):
        line, frames, _ = self.whole_game()
        self.assertEqual(line, h.SCORE + "1\n")
        paused_line, paused_frames, while_paused = self.whole_game(pause_at=3, resume_key=resume_key)
        self.assertLessEqual(while_paused, 1)  # at most the frame already due as it went
        self.assertEqual(paused_line, line)
        # one more at most: the first retrace wait may start inside a retrace (see test_gamepad)
        self.assertLessEqual(abs(paused_frames - frames), 1, (paused_frames, frames))


@h.table
class Volume(InAWindow):
    """The speaker's loudest sample, against a game with no settings file, at a
    volume of the file's or muted by Alt+M."""
    # name, the settings file (None: none), the frames Alt+M is pressed at, the
    # loudest sample as a share of the full one's
    cases = [
        ("volume_100", "volume = 100\n", (), 1),
        ("volume_50", "volume = 50\n", (), 0.5),
        ("volume_0", "volume = 0\n", (), 0),
        ("muted_on_the_text_screen", None, (0,), 0),
        ("muted_and_unmuted_before_the_coin", None, (0, 4), 1),
    ]

    def case(self, settings, mute, share):
        full, game = self.recorded(None)
        # no settings file: nothing new said (SDL's disk driver says where it writes)
        self.assertEqual([s for s in game.stderr.splitlines() if not s.startswith("CRITICAL: ")], [])
        loudest = max(abs(s) for s in full)
        self.assertGreater(loudest, 1000)
        samples, _ = self.recorded(settings, mute)
        # the speaker's edges fall where the game's real-time clock put them, a fraction of a
        # sample apart from run to run, and a band-limited edge's overshoot moves with that
        # fraction (about a tenth of the peak, seen on two loaded cores): a share within 15 %
        # still tells full, half and silent apart
        self.assertLessEqual(abs(max(abs(s) for s in samples) - int(loudest * share)), loudest * 15 // 100)


def unwritable_home(test):
    """sysfs takes no new directory, not even from root."""
    return {"HOME": "/sys", "XDG_DATA_HOME": "/sys/pengorm-data"}, "no best scores kept in /sys/pengorm-data/pengorm: "


def damaged_table(test):
    """A scores file with a line that does not read: that line alone set aside,
    never deleted, and the games that read kept beside this one."""
    damaged = tempfile.mkdtemp(prefix="pengorm-data-")
    test.addCleanup(shutil.rmtree, damaged, True)
    os.mkdir(os.path.join(damaged, "pengorm"))
    with open(os.path.join(damaged, "pengorm", "scores.txt"), "wb") as f:
        f.write(b"# pengorm's best scores: score, date, replay file (tab-separated), best first\n"
                b"7\t2026-01-02 03:04:05\ta.pgr\nmy own notes\n0\t2026-01-02 03:04:06\tb.pgr\n")
    for name in ("a.pgr", "b.pgr"):
        with open(os.path.join(damaged, "pengorm", name), "wb") as f:
            f.write(b"R")

    def after():
        kept = sorted(os.listdir(os.path.join(damaged, "pengorm")))
        aside = [f for f in kept if f.startswith("scores.txt.damaged-")]
        test.assertEqual(len(aside), 1, kept)
        with open(os.path.join(damaged, "pengorm", aside[0]), "rb") as f:
            test.assertEqual(f.read(), b"my own notes\n")
        listed = h.run([h.pengorm_binary(), "--scores"], env=dict(h.isolated_env(), XDG_DATA_HOME=damaged),
                       capture_output=True, text=True, timeout=30)
        test.assertEqual(listed.returncode, 0, listed.stderr)
        test.assertEqual(listed.stderr, "")
        test.assertEqual([line.split()[1] for line in listed.stdout.splitlines()], ["7", "1", "0"], listed.stdout)

    says = "pengorm: %s/pengorm/scores.txt: 1 line does not read: set aside in %s/pengorm/scores.txt.damaged-" % (
        damaged, damaged)
    return {"XDG_DATA_HOME": damaged}, says, after


@h.table
class ScoresNeverCostTheGame(InAWindow):
    """Where the best scores cannot be kept the game plays to its score, and
    says so in one line."""
    # name, what makes the place: (the environment, what the line says[, a check afterwards])
    cases = [
        ("a_home_that_cannot_be_written", unwritable_home),
        ("a_damaged_scores_file", damaged_table),
    ]

    def case(self, place):
        env, says, *after = place(self)
        game, window = self.start(coins_board(1), extra_env=env)
        self.assertEqual(self.screen.finish_game(game, window), 0, game.stderr)
        self.assertEqual(game.stdout, h.SCORE + "1\n")
        said = [s for s in game.stderr.splitlines() if "score" in s]
        self.assertEqual(len(said), 1, game.stderr)
        self.assertIn(says, said[0])
        for check in after:
            check()


class Comforts(InAWindow):
    def test_print_saves_the_frame_as_a_png_of_even_pixels(self):
        self.saves_a_picture(lambda window: self.screen.press("Print"))

    def test_ctrl_f5_saves_one_too_where_the_desktop_keeps_print(self):
        self.saves_a_picture(lambda window: self.screen.keys(window, "ctrl+F5"))

    def saves_a_picture(self, press):
        home = tempfile.mkdtemp(prefix="pengorm-home-")
        self.addCleanup(shutil.rmtree, home, True)
        game, window = self.start(h.long_board(), log_frames=True, extra_env={"HOME": home})
        self.screen.focus(window)
        game.wait_for_frames(3)
        press(window)
        deadline = time.monotonic() + 10
        shots = os.path.join(home, "Pictures")
        while not (os.path.isdir(shots) and [f for f in os.listdir(shots) if f.endswith(".png")]):
            self.assertLess(time.monotonic(), deadline, "no picture in %s" % shots)
            time.sleep(0.05)
        h.terminate(game.proc)
        game.wait(10)
        (name,) = os.listdir(shots)  # whole: no temporary beside it
        path = os.path.join(shots, name)
        self.assertEqual(game.stdout, "pengorm: picture saved: %s\n" % path)
        width, height, rows = read_png(path)
        self.assertEqual((width, height), (1600, 1200))
        uneven = [(x, y) for y in range(0, 1200, 6) for x in range(0, 1600, 5)
                  if any(rows[y + j][x + i] != rows[y][x] for j in range(6) for i in range(5))]
        self.assertEqual(uneven, [])
        # the board's patches and its grey, through the DAC's widening, where the window shows them
        self.assertEqual(rows[168 * 6][80 * 5], h.PATCH_LEFT)
        self.assertEqual(rows[168 * 6][240 * 5], h.PATCH_RIGHT)
        self.assertEqual(rows[60 * 6][40 * 5], (28, 28, 28))

    def test_the_best_games_are_listed_best_first_and_each_replay_verifies(self):
        data = tempfile.mkdtemp(prefix="pengorm-data-")
        self.addCleanup(shutil.rmtree, data, True)
        dirs = {}
        for coins in (1, 2, 0):
            game, window = self.start(coins_board(coins), extra_env={"XDG_DATA_HOME": data})
            self.assertEqual(self.screen.finish_game(game, window), 0, game.stderr)
            self.assertEqual(game.stdout, h.SCORE + "%d\n" % coins)
            dirs[coins] = game.dir
        env = dict(h.isolated_env(), XDG_DATA_HOME=data)
        listed = h.run([h.pengorm_binary(), "--scores"], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual((listed.returncode, listed.stderr), (0, ""))
        lines = listed.stdout.splitlines()
        self.assertEqual(len(lines), 3, listed.stdout)
        for rank, (line, score) in enumerate(zip(lines, (2, 1, 0)), 1):
            fields = line.split()
            self.assertEqual((int(fields[0]), int(fields[1])), (rank, score), line)
            time.strptime(fields[2] + " " + fields[3], "%Y-%m-%d %H:%M:%S")
            replay = fields[4]
            self.assertEqual(os.path.dirname(replay), os.path.join(data, "pengorm"))
            run = h.run([h.pengorm_binary(), "--verify", replay], cwd=dirs[score], capture_output=True,
                        text=True, timeout=60)
            self.assertEqual((run.returncode, run.stdout, run.stderr), (0, h.SCORE + "%d\n" % score, ""))


if __name__ == "__main__":
    unittest.main()
