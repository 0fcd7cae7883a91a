"""The desktop and the world board, against the real pengorm-server on a port
and state of its own: a game played under Xvfb with `board` set is sent once
its window is gone (with its data in it, for the board keeps the shipped data
only) and `pengorm --world` lists it; a board that is down costs one line on
stderr and the game is still among the best scores; --submit of a damaged
file shows the board's refusal, the line --verify prints."""
import os
import shutil
import socket
import tempfile
import unittest

import harness as h
from harness import replay_file as rf
from server.board_process import Server
from real.test_comforts import InAWindow, coins_board, with_settings
from real.test_replays import Folder, verify

SILENT = "pengorm: no audio device (SDL's dummy driver); playing silent\n"  # the window's own line, always


def refusing_port(test):
    """A port of 127.0.0.1 that refuses connections: bound and never listened on,
    and held for the test, so no other server can take it meanwhile."""
    held = socket.socket()
    test.addCleanup(held.close)
    held.bind(("127.0.0.1", 0))
    return held.getsockname()[1]


def settings(board):
    return "board = %s\nplayer = Åsa\n" % board


def replay(folder, finished=True):
    """quick_board's one-frame game, its data carried in it."""
    return rf.encode(seed=7, frames=1, score_line=(h.SCORE + "0\n").encode() if finished else b"", finished=finished,
                     embed=True, picture=folder.read("tovkel01.dat"), level=folder.read("tovkel02.dat"))


def run(args, cwd, settings_dir):
    """The game's command line with the settings and best scores of settings_dir, as a game there had them."""
    env = h.with_leak_detection(h.own_home({k: v for k, v in os.environ.items() if k != "DISPLAY"}, settings_dir))
    return h.run([h.pengorm_binary()] + args, cwd=cwd, env=env, capture_output=True, text=True, timeout=60)


def board(cleanups, site=None):
    """The board's server (tests/server/board_process.py) on a free port and a folder of
    its own, with the shipped data; stopped by the cleanups (a test's addCleanup); its URL."""
    root = tempfile.mkdtemp(prefix="pengorm-board-")
    server = Server(root, args=["--site", site] if site else [])
    cleanups(shutil.rmtree, root, True)
    cleanups(server.stop)
    return server, "http://127.0.0.1:%d" % server.port


def by_a_key(test, game, window):
    return test.screen.finish_game(game, window)


def closed_on_its_score_screen(test, game, window):
    test.screen.wait_for_colour(window, h.ORANGE)
    test.screen.close_window(window)
    return game.wait(30)


@h.table
class FinishedGames(InAWindow):
    cases = [
        ("ended_by_a_key_it_is_sent_after_its_window_and_listed_by_world", by_a_key),
        ("closed_on_its_score_screen_it_is_sent_all_the_same", closed_on_its_score_screen),
    ]

    def setUp(self):
        _, self.url = board(self.addCleanup)

    def case(self, end):
        game, window = self.start(with_settings(coins_board(2), settings(self.url)))
        with open("/proc/%d/maps" % game.proc.pid) as maps:  # libcurl is loaded to send, not to play
            self.assertNotIn("libcurl", maps.read())
        self.assertEqual(end(self, game, window), 0, game.stderr)
        self.assertEqual((game.stdout, game.stderr), (h.SCORE + "2\nworld board: rank 1, score 2\n", SILENT))
        listed = run(["--world"], game.dir, game.dir)
        self.assertEqual((listed.returncode, listed.stderr), (0, ""))
        (line,) = listed.stdout.splitlines()
        rank, score, date, player = line.split()
        self.assertEqual((rank, score, player), ("1", "2", "Åsa"))
        self.assertRegex(date, r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        # the same game again is the one kept: sent before
        (kept,) = [f for f in os.listdir(os.path.join(game.dir, "data", "pengorm")) if f.endswith(".pgr")]
        again = run(["--submit", os.path.join(game.dir, "data", "pengorm", kept)], game.dir, game.dir)
        self.assertEqual((again.returncode, again.stdout, again.stderr),
                         (0, "world board: rank 1, score 2 (sent before)\n", ""))

    def test_a_board_that_is_down_costs_one_line_and_the_game_is_kept(self):
        board = "http://127.0.0.1:%d" % refusing_port(self)
        game, window = self.start(with_settings(coins_board(1), settings(board)))
        self.assertEqual(self.screen.finish_game(game, window), 0, game.stderr)
        self.assertEqual(game.stdout, h.SCORE + "1\n")
        self.assertTrue(game.stderr.startswith(SILENT), game.stderr)
        (line,) = game.stderr[len(SILENT):].splitlines()
        self.assertTrue(line.startswith("pengorm: not sent to the world board %s: cannot reach it: " % board), line)
        scores = run(["--scores"], game.dir, game.dir)
        self.assertEqual((scores.returncode, scores.stderr), (0, ""))
        self.assertEqual([row.split()[:2] for row in scores.stdout.splitlines()], [["1", "1"]])
        listed = run(["--world"], game.dir, game.dir)
        self.assertEqual(listed.returncode, 1)
        self.assertTrue(listed.stderr.startswith("pengorm: the world board %s: cannot reach it: " % board),
                        listed.stderr)


@h.table
class Submit(unittest.TestCase):
    """--submit sends the file's bytes as they are: the board's refusal is the
    line `pengorm --verify` prints of the same file."""

    cases = [
        ("truncated", lambda good: good[:len(good) // 2]),
        ("a_byte_changed", lambda good: good[:12] + bytes([good[12] ^ 1]) + good[13:]),
        ("not_a_replay", lambda good: h.quick_board()["tovkel02.dat"]),
        ("unfinished", lambda good: None),
    ]

    @classmethod
    def setUpClass(cls):
        _, cls.url = board(cls.addClassCleanup)

    def case(self, damage):
        folder = Folder(h.quick_board())
        self.addCleanup(folder.close)
        os.makedirs(folder.path("config/pengorm"))
        folder.write("config/pengorm/pengorm.conf", settings(self.url).encode())
        damaged = damage(replay(folder))
        folder.write("game.pgr", replay(folder, finished=False) if damaged is None else damaged)
        verdict = verify(folder, "game.pgr")
        self.assertEqual(verdict.returncode, 1)
        why = verdict.stderr.strip()[len("pengorm: game.pgr: "):]
        sent = run(["--submit", "game.pgr"], folder.dir, folder.dir)
        self.assertEqual((sent.returncode, sent.stdout, sent.stderr),
                         (1, "", "pengorm: not sent to the world board %s: %s\n" % (self.url, why)))

    def test_a_good_one_is_ranked_and_without_a_board_it_is_refused(self):
        folder = Folder(h.quick_board())
        self.addCleanup(folder.close)
        folder.write("game.pgr", replay(folder))
        nowhere = run(["--submit", "game.pgr"], folder.dir, folder.dir)
        self.assertEqual((nowhere.returncode, nowhere.stdout), (1, ""))
        self.assertRegex(nowhere.stderr, r"^pengorm: no world board: set board = URL in .*/config/pengorm/pengorm.conf\n$")
        os.makedirs(folder.path("config/pengorm"))
        folder.write("config/pengorm/pengorm.conf", settings(self.url).encode())
        sent = run(["--submit", "game.pgr"], folder.dir, folder.dir)
        self.assertEqual((sent.returncode, sent.stdout, sent.stderr), (0, "world board: rank 1, score 0\n", ""))


if __name__ == "__main__":
    unittest.main()
