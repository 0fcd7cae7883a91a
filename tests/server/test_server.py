"""The board's server as players and load balancers meet it: the round trip on
SQLite and on PostgreSQL, two servers on one database, the refusals with the
line --verify prints, nothing acknowledged lost to SIGKILL, SIGTERM finishing
what is in flight, and slow and hostile clients."""
import http.client
import os
import random
import re
import shutil
import signal
import socket
import tempfile
import threading
import unittest

import harness as h
from board_process import GAME, Postgres, Server, make_replays

REPLAYS = {}
REPLAY_DIR = None


def setUpModule():
    global REPLAY_DIR
    REPLAY_DIR = tempfile.mkdtemp(prefix="pengorm-replays-")
    REPLAYS.update(make_replays(REPLAY_DIR))


def tearDownModule():
    shutil.rmtree(REPLAY_DIR, ignore_errors=True)


class Case(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="pengorm-server-")
        self.servers = []
        self.addCleanup(shutil.rmtree, self.root, True)

    def server(self, postgres=None, args=()):
        s = Server(self.root, postgres, args)
        self.servers.append(s)
        self.addCleanup(s.close)
        return s

    def postgres(self):
        pg = Postgres()
        self.addCleanup(pg.remove)
        return pg


@h.table
class RoundTrip(Case):
    cases = [("sqlite", False), ("postgres", True)]

    def case(self, on_postgres):
        conninfo = self.postgres().conninfo if on_postgres else None
        s = self.server(conninfo)
        answers = [s.post(REPLAYS[n], p) for n, p in (("game_a", "ann"), ("game_b", "bo"), ("game_c", "cy"))]
        self.assertEqual([a.status for a in answers], [201, 201, 201], [a.body for a in answers])
        games = [a.json() for a in answers]
        self.assertEqual([g["score"] for g in games], [8, 5, 7])
        level = games[0]["level"]
        self.assertEqual([(e["player"], e["score"], e["rank"]) for e in s.best(level)],
                         [("ann", 8, 1), ("cy", 7, 2), ("bo", 5, 3)])

        fetched = s.request("GET", "/api/games/" + games[1]["id"])
        self.assertEqual(fetched.status, 200)
        self.assertEqual(fetched.body, REPLAYS["game_b"])
        self.assertIn("immutable", fetched.headers["cache-control"])

        # Other data, carried in the replay: a board of its own.
        other = s.post(REPLAYS["other_data_embedded"], "di")
        self.assertEqual(other.status, 201, other.body)
        self.assertNotEqual(other.json()["level"], level)
        self.assertEqual([e["player"] for e in s.best(other.json()["level"])], ["di"])

        again = s.post(REPLAYS["game_a"], "eve")
        self.assertEqual((again.status, again.json()["id"]), (200, games[0]["id"]))
        self.assertEqual(len(s.best(level)), 3)
        self.assertEqual(s.stop(), 0)

        # What was kept outlives the process, and the command line lists it and removes it.
        args = ["--postgres", conninfo] if conninfo else ["--state", os.path.join(self.root, "board")]
        listed = h.run([s.proc.args[0], "list"] + args, capture_output=True, text=True, check=True)
        players = [line.split("\t")[4] for line in listed.stdout.splitlines()]
        self.assertEqual(sorted(players), ["ann", "bo", "cy", "di"])
        self.assertEqual([p for p in players if p != "di"], ["ann", "cy", "bo"])  # by level, best first
        h.run([s.proc.args[0], "remove", games[2]["id"]] + args, check=True, capture_output=True)
        self.assertEqual([e["player"] for e in self.server(conninfo).best(level)], ["ann", "bo"])


class TwoServersOnOnePostgres(Case):
    def test_share_one_board_and_one_game_for_one_replay(self):
        pg = self.postgres()
        one, two = self.server(pg.conninfo), self.server(pg.conninfo)
        a = one.post(REPLAYS["game_a"], "ann")
        self.assertEqual(a.status, 201)
        self.assertEqual([e["id"] for e in two.best(a.json()["level"])], [a.json()["id"]])

        # The same replay sent to both at once, again and again: one game each time.
        for n in range(6):
            replay = REPLAYS["load_%d" % n]
            start = threading.Barrier(2)
            got = {}

            def send(server, name):
                start.wait()
                got[name] = server.post(replay, name)
            threads = [threading.Thread(target=send, args=(s, name)) for s, name in ((one, "one"), (two, "two"))]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            self.assertEqual(sorted(g.status for g in got.values()), [200, 201], n)
            self.assertEqual(got["one"].json()["id"], got["two"].json()["id"])
            winner = "one" if got["one"].status == 201 else "two"
            board = one.best(a.json()["level"], 100)
            self.assertEqual([e["player"] for e in board if e["id"] == got["one"].json()["id"]], [winner])
        self.assertEqual(len(one.best(a.json()["level"], 100)), 7)


def verify_line(replay):
    """What `pengorm --verify` says of a replay, less its program's and file's names."""
    path = os.path.join(tempfile.mkdtemp(prefix="pengorm-verify-"), "r.pgr")
    try:
        with open(path, "wb") as f:
            f.write(replay)
        r = h.run([GAME, "--verify", path], capture_output=True, text=True, timeout=120)
        return r.stderr.strip().removeprefix("pengorm: " + path + ": ")
    finally:
        shutil.rmtree(os.path.dirname(path))


@h.table
class Refusals(Case):
    """Each with its status and its line; the replays' lines are --verify's own."""
    cases = [
        ("score_changed", "score_changed", "ann", 422, None),
        ("key_moved_one_frame", "key_moved", "ann", 422, None),
        ("truncated", "truncated", "ann", 422, None),
        ("another_version", "other_version", "ann", 422, None),
        ("unfinished", "unfinished", "ann", 422, None),
        ("other_data_not_carried", "other_data", "ann", 422, None),
        ("other_data_only_named", "other_data_named", "ann", 422, None),
        ("oversized", "oversized", "ann", 413, "a replay is at most 7 MiB"),
        ("bad_name", "game_a", "%E2%80%8Bann", 422, "the name holds a control or format character"),
        ("too_many_sends_from_one_address", "game_a", "ann", 429, "too many games from this address: at most 3 a minute"),
    ]

    def case(self, replay, player, status, line):
        s = self.server(args=["--games-per-minute", "3"])
        body = b"\0" * (7 << 20) + b"\0" if replay == "oversized" else REPLAYS[replay]
        if status == 429:
            for _ in range(3):
                self.assertIn(s.post(body, player).status, (200, 201))
        a = s.post(body, player)
        self.assertEqual(a.status, status, a.body)
        if line is None:
            line = verify_line(body)
            self.assertNotEqual(line, "")
        self.assertEqual(a.json()["error"], line)
        if status == 429:
            self.assertGreaterEqual(int(a.headers["retry-after"]), 1)
        level = "%s-%s" % ("0" * 64, "0" * 64)
        self.assertEqual(s.request("GET", "/api/levels/%s/best" % level).status, 200)
        self.assertEqual(s.stop(), 0)


class NothingAcknowledgedIsLost(Case):
    def test_under_load_killed_and_restarted(self):
        seed = 20270103
        print("NothingAcknowledgedIsLost seed", seed)
        rng = random.Random(seed)
        loads = sorted(n for n in REPLAYS if n.startswith("load_"))
        acknowledged = set()
        for round_ in range(4):
            s = self.server(args=["--games-per-minute", "1000"])
            kill_after = rng.randint(1, 5)  # answers seen in this round before the kill
            seen = threading.Semaphore(0)
            lock = threading.Lock()

            def sender(names):
                for n in names:
                    try:
                        a = s.post(REPLAYS[n], "p%d" % round_)
                    except (OSError, http.client.HTTPException):
                        return  # killed while asking: not acknowledged
                    if a.status == 201:
                        with lock:
                            acknowledged.add(a.json()["id"])
                    seen.release()
            order = loads[:]
            rng.shuffle(order)
            threads = [threading.Thread(target=sender, args=(order[i::3],)) for i in range(3)]
            for t in threads:
                t.start()
            for _ in range(kill_after):
                self.assertTrue(seen.acquire(timeout=120))
            s.proc.send_signal(signal.SIGKILL)
            for t in threads:
                t.join()
            s.kill()
        self.assertGreater(len(acknowledged), 0)
        s = self.server()
        for game_id in sorted(acknowledged):
            self.assertEqual(s.request("GET", "/api/games/" + game_id).status, 200, game_id)
        level = s.post(REPLAYS["game_a"]).json()["level"]
        on_board = {e["id"] for e in s.best(level, 100)}
        self.assertLessEqual(acknowledged, on_board)


class Signals(Case):
    def test_sigterm_answers_the_request_in_flight_then_exits_0(self):
        s = self.server()
        c = socket.create_connection(("127.0.0.1", s.port), timeout=120)
        self.addCleanup(c.close)
        # One request answered: the connection is a worker's now.
        c.sendall(b"GET /api/levels/%s-%s/best HTTP/1.1\r\nHost: b\r\n\r\n" % (b"0" * 64, b"0" * 64))
        first = read_answer(c)
        self.assertTrue(first.startswith(b"HTTP/1.1 200"), first)
        body = REPLAYS["game_a"]
        head = (b"POST /api/games?player=ann HTTP/1.1\r\nHost: b\r\nContent-Type: application/octet-stream\r\n"
                b"Content-Length: %d\r\n\r\n" % len(body))
        c.sendall(head + body[:50])
        s.proc.send_signal(signal.SIGTERM)
        c.sendall(body[50:])
        answer = read_answer(c)
        self.assertTrue(answer.startswith(b"HTTP/1.1 201"), answer)
        self.assertEqual(s.proc.wait(120), 0)


def read_answer(sock):
    """One answer's bytes (head and a Content-Length body), or what came before the close."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return data
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    m = re.search(rb"(?i)\r\ncontent-length: (\d+)", head)
    need = int(m.group(1)) if m else 0
    while len(rest) < need:
        chunk = sock.recv(65536)
        if not chunk:
            break
        rest += chunk
    return head + b"\r\n\r\n" + rest


class HostileClients(Case):
    def test_a_client_sending_a_byte_a_second_is_cut_off_and_the_next_is_served(self):
        # One connection at a time: the next client is served only once the slow one's worker is free.
        s = self.server(args=["--connections", "1", "--read-timeout", "2"])
        slow = socket.create_connection(("127.0.0.1", s.port), timeout=120)
        self.addCleanup(slow.close)
        request = b"POST /api/games?player=ann HTTP/1.1\r\nHost: b\r\nContent-Length: 10\r\n\r\n" + b"x" * 10
        slow.sendall(request[:1])
        sent = [1]
        other = socket.create_connection(("127.0.0.1", s.port), timeout=120)
        self.addCleanup(other.close)
        other.sendall(b"GET /api/levels/%s-%s/best HTTP/1.1\r\nHost: b\r\n\r\n" % (b"0" * 64, b"0" * 64))
        answered = {}
        done = threading.Event()

        def watch_other():
            answer = read_answer(other)
            answered["status"], answered["slow sent"] = answer[:12], sent[0]
            done.set()
        threading.Thread(target=watch_other, daemon=True).start()
        # A byte a second, until the other client is answered.
        while not done.wait(1.0) and sent[0] < len(request):
            try:
                slow.sendall(request[sent[0]:sent[0] + 1])
            except (BrokenPipeError, ConnectionResetError):
                break
            sent[0] += 1
        self.assertTrue(done.wait(120))
        self.assertEqual(answered["status"], b"HTTP/1.1 200")
        self.assertLess(answered["slow sent"], len(request), "served while the slow request was still coming")
        # and the slow one's connection was ended by the server
        try:
            self.assertEqual(slow.recv(1), b"")
        except ConnectionResetError:
            pass

    def test_connections_past_those_served_and_waiting_are_turned_away_at_once(self):
        # One served and two waiting (--connections 1): the fourth is answered 503 and closed.
        s = self.server(args=["--connections", "1", "--read-timeout", "60"])
        held = []
        for _ in range(3):
            c = socket.create_connection(("127.0.0.1", s.port), timeout=120)
            self.addCleanup(c.close)
            c.sendall(b"GET / HTTP/1.1\r\n")  # never finished
            held.append(c)
        fourth = socket.create_connection(("127.0.0.1", s.port), timeout=120)
        self.addCleanup(fourth.close)
        answer = read_answer(fourth)
        self.assertTrue(answer.startswith(b"HTTP/1.1 503"), answer)
        self.assertIn(b"Retry-After: 5", answer)
        self.assertIn(b"X-Content-Type-Options: nosniff", answer)
        self.assertEqual(fourth.recv(1), b"")

    def test_a_body_claiming_a_huge_length_is_refused_before_it_is_read(self):
        s = self.server()
        c = socket.create_connection(("127.0.0.1", s.port), timeout=120)
        self.addCleanup(c.close)
        c.sendall(b"POST /api/games?player=ann HTTP/1.1\r\nHost: b\r\nContent-Length: 1000000000000\r\n\r\n")
        answer = read_answer(c)  # no byte of the body is sent
        self.assertTrue(answer.startswith(b"HTTP/1.1 413"), answer)
        self.assertIn(b"a replay is at most 7 MiB", answer)
        self.assertEqual(c.recv(1), b"")  # and the connection is closed


if __name__ == "__main__":
    unittest.main()
