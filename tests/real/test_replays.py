"""Replays from the command line: --verify of crafted replay files, every kind of
damage answered with status 1 and one line; then real games under Xvfb, steered
with keys and recorded, that verify to the score line they printed, play back in
the window, never leave a half-written file, and count when ended in their fade."""
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import harness as h
from harness import replay_file as rf

MAX_ANSWERS = (4 << 20) // 12 + (1 << 16)  # what a recorder writes at most: to its cap, then a frame's calls
ESC, Q, ARING = 27, 113, 134


def coin_board():
    """Coins in a row ahead of the head, and room to turn: a score that depends on the keys."""
    b = h.Board()
    x, y = h.START
    for i in range(1, 12):
        b.cell(x + 8 * i, y, h.MONEY)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": h.level()}


def binary():
    return os.path.abspath(h.pengorm_binary())


class Folder:
    """A temporary directory holding the given files."""

    def __init__(self, files):
        self.dir = tempfile.mkdtemp(prefix="pengorm-replays-")
        for name, data in files.items():
            self.write(name, data)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def verify(folder, name):
    return h.run([binary(), "--verify", name], cwd=folder.dir, capture_output=True, text=True, timeout=60,
                 env=h.with_leak_detection({k: v for k, v in h.isolated_env().items() if k != "DISPLAY"}))


class Verify(unittest.TestCase):
    """--verify needs no display: the replay plays on the headless PC."""

    def setUp(self):
        self.data = h.quick_board()
        self.folder = Folder(self.data)
        self.addCleanup(self.folder.close)

    def replay(self, **fields):
        args = dict(seed=7, frames=1, score_line=(h.SCORE + "0\n").encode(), picture=self.data["tovkel01.dat"],
                    level=self.data["tovkel02.dat"])
        args.update(fields)
        return rf.encode(**args)

    def test_a_replay_that_ends_as_recorded_prints_its_score_line(self):
        cases = [
            ("death", {}, {}),
            ("esc", {"frames": 1, "keys": [(0, ESC)]}, {"tovkel01.dat": h.Board().pcx()}),
            ("keys, then esc", {"frames": 4, "keys": [(1, Q), (2, ARING), (3, ESC)]}, {"tovkel01.dat": h.Board().pcx()}),
        ]
        for name, fields, files in cases:
            with self.subTest(name):
                data = dict(self.data, **files)
                folder = Folder(data)
                self.addCleanup(folder.close)
                folder.write("game.pgr", self.replay(picture=data["tovkel01.dat"], **fields))
                run = verify(folder, "game.pgr")
                self.assertEqual((run.returncode, run.stdout, run.stderr), (0, h.SCORE + "0\n", ""))

    def test_embedded_data_plays_with_no_data_files_about(self):
        empty = Folder({})
        self.addCleanup(empty.close)
        empty.write("game.pgr", self.replay(embed=True))
        run = verify(empty, "game.pgr")
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, h.SCORE + "0\n", ""))
        # and the data beside it is not asked: other files there change nothing
        other = Folder({"tovkel01.dat": b"x", "tovkel02.dat": b"y"})
        self.addCleanup(other.close)
        other.write("game.pgr", self.replay(embed=True))
        self.assertEqual(verify(other, "game.pgr").returncode, 0)

    def test_each_fault_is_status_1_and_one_line_naming_it(self):
        good = self.replay()
        flipped = bytearray(good)
        flipped[12] ^= 0x01  # in the seed: only the checksum can tell
        # a key every frame for 2^24 frames: more answers than a recorder ever writes
        endless_keys = rf.encode(seed=1, frames=1 << 24, picture=self.data["tovkel01.dat"],
                                 level=self.data["tovkel02.dat"],
                                 entries=(1 << 24, b"\x02\x71" * (9 << 19)))
        cases = [
            ("empty", b"", None, "truncated replay file (it ends after 0 bytes)"),
            ("cut in half", good[:len(good) // 2], None, "truncated replay file"),
            ("cut in the checksum", good[:-5], None, "truncated replay file"),
            ("a byte changed", bytes(flipped), None, "corrupt replay file (its checksum does not match)"),
            ("a byte more", good + b"\0", None, "corrupt replay file (bytes after its end)"),
            ("a data file, not a replay", self.data["tovkel02.dat"], None, "not a replay file"),
            ("a newer version", self.replay(version=2), None, "replay format version 2; this pengorm reads version 1"),
            ("more answers than a recorder writes", endless_keys, None,
             "corrupt replay file (the count of answers out of range)"),
            ("more answers than a recorder writes, in keys", rf.encode(
                seed=1, frames=MAX_ANSWERS, picture=self.data["tovkel01.dat"], level=self.data["tovkel02.dat"],
                entries=(MAX_ANSWERS, b"\x02\x71" * MAX_ANSWERS)), None,
             "corrupt replay file (more answers than a recorder writes)"),
            ("over the cap", good + bytes(7 << 20), None, "replay file over 7 MiB"),
            ("other data", good, {"tovkel02.dat": h.level([(5, 5)])}, "played on other data: %s/tovkel02.dat (SHA-256 "),
            ("unfinished", self.replay(finished=False, frames=3, score_line=b"", picture=h.Board().pcx()),
             {"tovkel01.dat": h.Board().pcx()},
             "the replay is unfinished: its game was stopped at frame 3"),
            ("stopped in its end", self.replay(finished=False, score_line=b""), None,
             "the replay is unfinished: its game was stopped at frame 1"),
            ("another score", self.replay(score_line=(h.SCORE + "3\n").encode()), None,
             "the score differs: the game printed '%s0', the replay holds '%s3'" % (h.SCORE, h.SCORE)),
            ("more frames", self.replay(frames=9), None, "the game ended at frame 1, the replay at frame 9"),
            ("a key read where the game asks if one waits", self.replay(entries=(1, b"\x01\x00\x01\x71")), None,
             "the game went another way at frame 0 (it asked whether a key waits where the replay has a key read)"),
            ("a key where the game goes on", self.replay(keys=[(0, Q)]), None,
             "the game went on past the replay's end at frame 1"),
        ]
        for name, data, files, says in cases:
            with self.subTest(name):
                folder = Folder(dict(self.data, **(files or {})))
                self.addCleanup(folder.close)
                folder.write("game.pgr", data)
                run = verify(folder, "game.pgr")
                self.assertEqual((run.returncode, run.stdout), (1, ""), run.stdout + run.stderr)
                self.assertTrue(run.stderr.startswith("pengorm: game.pgr: "), run.stderr)
                self.assertIn(says.replace("%s", folder.dir), run.stderr)
                self.assertEqual(run.stderr.count("\n"), 1, run.stderr)

    def test_what_is_no_replay_file_is_named_without_reading_it(self):
        os.mkdir(self.folder.path("a directory"))
        os.mkfifo(self.folder.path("a fifo"))  # opened, it would wait for a writer for ever
        for name, says in [("missing", "no such file"), ("a directory", "it is a directory, not a regular file"),
                           ("a fifo", "it is a FIFO, not a regular file")]:
            with self.subTest(name):
                run = verify(self.folder, name)
                self.assertEqual((run.returncode, run.stderr), (1, "pengorm: %s: %s\n" % (name, says)))


class RecordRefused(unittest.TestCase):
    """A recording that could not be written is refused before the game: with no
    display, one that got past the check would fail on the window instead."""

    def test_a_place_no_file_can_be_made_in_is_refused_at_once(self):
        folder = Folder(h.quick_board())
        self.addCleanup(folder.close)
        cases = [
            ("/proc", "/proc/x.pgr", "cannot write beside /proc/x.pgr: "),
            ("no such directory", "nowhere/x.pgr", "cannot write beside nowhere/x.pgr: No such file or directory"),
            ("a directory", ".", ". is a directory"),
        ]
        env = {k: v for k, v in h.isolated_env().items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for name, target, says in cases:
            with self.subTest(name):
                run = h.run([binary(), "--record", target], cwd=folder.dir, capture_output=True, text=True,
                            timeout=30, env=h.with_leak_detection(env))
                self.assertEqual((run.returncode, run.stdout), (1, ""), run.stderr)
                self.assertTrue(run.stderr.startswith("pengorm: " + says), run.stderr)
                self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
        self.assertEqual(sorted(os.listdir(folder.dir)), ["tovkel01.dat", "tovkel02.dat"])  # nothing left behind


class Run(h.Game):
    """The harness's game, started with `args` in the folder's directory."""

    def __init__(self, folder, display, args):  # not super().__init__, which starts it bare, in a directory of its own
        self.dir = folder.dir
        self.frame_log = folder.path("frames.txt")
        if os.path.exists(self.frame_log):  # an earlier game's log would count as this one's frames
            os.remove(self.frame_log)
        env = {k: v for k, v in os.environ.items() if not k.startswith("SDL_")}
        env.update(DISPLAY=display, SDL_AUDIODRIVER="dummy", PENGORM_FRAME_LOG=self.frame_log)
        h.with_leak_detection(env)
        h.own_home(env, self.dir)
        self.started = time.monotonic()
        self.proc = h.popen([binary()] + list(args), cwd=self.dir, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)

    def close(self):
        self.kill()


def wait_for_file(path, proc, timeout=30.0):
    end = time.monotonic() + timeout
    while not os.path.exists(path):
        if proc.poll() is not None:
            raise AssertionError("the game ended (status %s) without writing %s" % (proc.returncode, path))
        if time.monotonic() > end:
            raise AssertionError("no %s in %.0f s" % (path, timeout))
        time.sleep(0.005)


class InAWindow(h.EachOnXvfb):
    def setUp(self):
        super().setUp()
        self.folder = Folder(coin_board())
        self.addCleanup(self.folder.close)

    def start(self, *args):
        game = Run(self.folder, self.x.name, args)
        self.addCleanup(game.close)
        return game

    def record_steered_game(self, name="game.pgr"):
        """A game steered with turns at frames of the game's own clock, ended with
        Esc; its score line."""
        game = self.start("--record", name)
        window = self.screen.find_window()
        self.screen.focus(window)
        for frames, key in [(4, "bracketleft"), (7, "q"), (9, "q"), (12, "bracketleft"), (15, "q"), (19, "Escape")]:
            game.wait_for_frames(frames)
            self.screen.press(key)
        wait_for_file(self.folder.path(name), game.proc)
        self.screen.press("space")  # the final screen waits for a key
        self.assertEqual(game.wait(15), 0, game.stderr)
        self.assertTrue(game.stdout.startswith(h.SCORE), game.stdout)
        return game.stdout

    def test_a_steered_and_recorded_game_verifies_to_the_score_line_it_printed(self):
        printed = self.record_steered_game()
        header = rf.decode(self.folder.read("game.pgr"))
        self.assertTrue(header["finished"])
        self.assertEqual(header["score_line"], printed)
        self.assertGreaterEqual(header["frames"], 19)
        run = verify(self.folder, "game.pgr")
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, printed, ""))

    def test_a_replay_plays_back_in_the_window_whatever_keys_are_pressed(self):
        printed = self.record_steered_game()
        os.remove(self.folder.path("frames.txt"))
        game = self.start("--replay", "game.pgr")
        window = self.screen.find_window()
        self.screen.focus(window)
        for frames in (3, 6, 8, 11, 14):
            game.wait_for_frames(frames)
            self.screen.press("q" if frames % 2 else "bracketleft")  # no key of the keyboard's steers it
        end = time.monotonic() + 30
        while not game.frames() or len(game.frames()) < 19:
            self.assertLess(time.monotonic(), end)
            time.sleep(0.01)
        h.wait_for_exit(game.proc, 12)  # the final screen: its 10 s
        self.assertEqual(game.wait(15), 0, game.stderr)
        self.assertEqual(game.stdout, printed)

    def test_esc_stops_a_replay_at_once(self):
        self.record_steered_game()
        game = self.start("--replay", "game.pgr")
        window = self.screen.find_window()
        self.screen.focus(window)
        game.wait_for_frames(3)
        self.screen.press("Escape")
        self.assertIsNotNone(h.wait_for_exit(game.proc, 2.0), "still running 2 s after Esc")
        self.assertEqual(game.wait(5), 0)
        self.assertEqual(game.stdout, "")  # stopped, not played to its end

    def test_a_game_ended_by_a_signal_or_a_close_is_written_unfinished(self):
        for how in ("SIGTERM", "SIGINT", "close"):
            with self.subTest(how):
                name = how + ".pgr"
                game = self.start("--record", name)
                window = self.screen.find_window()
                self.screen.focus(window)
                game.wait_for_frames(3)
                self.screen.press("q")
                game.wait_for_frames(6)
                if how == "close":
                    self.screen.close_window(window)
                else:
                    game.proc.send_signal(getattr(signal, how))
                status = game.wait(10)
                self.assertEqual(status, {"SIGTERM": 128 + 15, "SIGINT": 128 + 2, "close": 0}[how], game.stderr)
                header = rf.decode(self.folder.read(name))
                self.assertFalse(header["finished"])
                # the log's sixth frame, less the one retrace it counts when the game's first poll
                # begins inside one (which the game's own count does not)
                self.assertGreaterEqual(header["frames"], 5)
                run = verify(self.folder, name)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr, "pengorm: %s: the replay is unfinished: its game was stopped at frame %d\n"
                                 % (name, header["frames"]))

    def test_a_finished_game_stays_finished_whichever_way_its_score_screen_is_left(self):
        # The 10 s timeout is the game's own: one row pays for it.
        ways = [("death", "key", 0), ("death", "timeout", 0), ("death", "close", 0), ("death", "SIGTERM", 143),
                ("death", "SIGINT", 130), ("death", "ctrl+c", 130), ("esc", "key", 0), ("esc", "close", 0),
                ("esc", "SIGTERM", 143), ("esc", "SIGINT", 130), ("esc", "ctrl+c", 130)]
        deadly = Folder(h.quick_board())
        self.addCleanup(deadly.close)
        for end, way, status in ways:
            with self.subTest(end=end, way=way):
                folder = deadly if end == "death" else self.folder
                name = "%s-%s.pgr" % (end, way)
                game = Run(folder, self.x.name, ["--record", name])
                self.addCleanup(game.close)
                window = self.screen.find_window()
                self.screen.focus(window)
                if end == "esc":
                    game.wait_for_frames(3)
                    self.screen.press("Escape")
                wait_for_file(folder.path(name), game.proc)  # written once the game has ended
                if way == "key":
                    self.screen.press("space")
                elif way == "close":
                    self.screen.close_window(window)
                elif way == "ctrl+c":
                    self.screen.keys(window, "ctrl+c")
                elif way != "timeout":
                    game.proc.send_signal(getattr(signal, way))
                self.assertEqual(game.wait(15), status, game.stderr)
                self.assertTrue(game.stdout.startswith(h.SCORE), game.stdout)
                header = rf.decode(folder.read(name))
                self.assertEqual((header["finished"], header["score_line"]), (True, game.stdout))
                run = verify(folder, name)
                self.assertEqual((run.returncode, run.stdout, run.stderr), (0, game.stdout, ""))

    def test_a_killed_recording_leaves_the_file_before_it_whole(self):
        before = self.folder.write("game.pgr", b"the file before")
        game = self.start("--record", "game.pgr")
        game.wait_for_frames(5)
        game.proc.kill()
        game.wait(10)
        self.assertEqual(self.folder.read("game.pgr"), b"the file before")
        self.assertEqual(sorted(os.listdir(self.folder.dir)),
                         ["frames.txt", "game.pgr", "tovkel01.dat", "tovkel02.dat"])  # no temporary left
        # and a game that ends replaces it whole
        os.remove(self.folder.path("frames.txt"))
        printed = self.record_steered_game()
        self.assertEqual(verify(self.folder, before).stdout, printed)

    def test_a_replay_of_other_data_is_refused_before_any_window(self):
        self.folder.write("game.pgr", rf.encode(seed=1, frames=1, picture=b"another", level=b"board"))
        game = self.start("--replay", "game.pgr")
        self.assertEqual(game.wait(10), 1)
        self.assertIn("pengorm: game.pgr: played on other data: %s/tovkel01.dat" % self.folder.dir, game.stderr)


@h.table
class EndedInTheFade(h.EachOnXvfb):
    """The score line stands, and the text fades in for a third of a second: a
    close or a signal from the line on ends a game that is over. Its replay
    verifies to the line and the best scores keep it, as if the player had waited."""
    # name, how the game is ended, seconds after the score line was read, recorded
    cases = [
        ("close_at_the_score_line", "close", 0.0, True),
        ("sigterm_at_the_score_line", "SIGTERM", 0.0, False),
        ("sigint_at_the_score_line", "SIGINT", 0.0, True),
        ("close_100_ms_into_the_fade", "close", 0.1, False),
        ("sigterm_100_ms_into_the_fade", "SIGTERM", 0.1, True),
        ("sigint_100_ms_into_the_fade", "SIGINT", 0.1, False),
        ("close_200_ms_into_the_fade", "close", 0.2, True),
        ("sigterm_200_ms_into_the_fade", "SIGTERM", 0.2, False),
        ("sigint_200_ms_into_the_fade", "SIGINT", 0.2, True),
        ("close_after_the_fade", "close", 1.0, False),
        ("sigterm_after_the_fade", "SIGTERM", 1.0, True),
        ("sigint_after_the_fade", "SIGINT", 1.0, False),
    ]

    def case(self, how, after_s, recording):
        folder = Folder(h.sound_board())  # score 1 in twelve frames, whatever the seed
        self.addCleanup(folder.close)
        game = h.Game(None, display=self.x.name, cwd=folder.dir, args=["--record", "game.pgr"] if recording else [])
        self.addCleanup(game.close)
        window = self.screen.find_window()
        line = h.printed_line(game.proc)
        self.assertEqual(line, h.SCORE + "1\n")
        time.sleep(after_s)  # the moment itself
        if how == "close":
            self.screen.close_window(window)
        else:
            game.proc.send_signal(getattr(signal, how))
        status = game.wait(15)
        self.assertEqual(status, {"close": 0, "SIGTERM": 128 + 15, "SIGINT": 128 + 2}[how], game.stderr)
        self.assertEqual(game.stdout, "", game.stderr)  # nothing after the line
        self.assertNotIn("score", game.stderr)  # the best scores had no trouble
        if recording:
            header = rf.decode(folder.read("game.pgr"))
            self.assertEqual((header["finished"], header["score_line"]), (True, line))
            run = verify(folder, "game.pgr")
            self.assertEqual((run.returncode, run.stdout, run.stderr), (0, line, ""))
        home = h.isolated_env(folder=folder.dir)  # the game's own HOME and XDG directories
        listed = h.run([binary(), "--scores"], env=home, capture_output=True, text=True, timeout=30)
        self.assertEqual((listed.returncode, listed.stderr), (0, ""))
        kept = listed.stdout.splitlines()
        self.assertEqual(len(kept), 1, "the game is not among the best: %r" % listed.stdout)
        self.assertEqual(kept[0].split()[:2], ["1", "1"])
        run = h.run([binary(), "--verify", kept[0].split()[4]], cwd=folder.dir, env=home, capture_output=True,
                    text=True, timeout=60)
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, line, ""))


if __name__ == "__main__":
    unittest.main()
