#!/usr/bin/python3
"""The board's benchmark, each figure a ratio to a yardstick measured in the
same run, all on 127.0.0.1:

- board reads a second: wrk with 64 connections on GET /api/levels/LEVEL/best
  of a board of the test replays, against the bare program (bench/server/
  bare_httplib.cpp: the same HTTP library serving a body of the same size from
  memory, with as many threads); requests a second, p50 and p99;
- verified games a second: the test replays sent to a new board (one worker,
  four clients), against `pengorm --verify` of the same files run in a loop;
- the same bare program without TCP_NODELAY, as the library leaves it: what
  the ~40 ms wait on each answer (a second small write held until the first
  is acknowledged) costs, which the board and its yardstick both turn off;
- the server's memory (VmRSS, VmHWM) at rest with its board, and under the
  reads and the games.

    bench/server/run_server_bench.py [--seconds 10] [--rounds 3]
        [--server build/pengorm-server] [--bare build/bench/bare-httplib]
        [--game build/pengorm] [--replays build/tests/server/pengorm-test-replays]
"""
import argparse
import concurrent.futures
import http.client
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.normpath(os.path.join(HERE, "../../build"))
CONNECTIONS = 64
CLIENTS = 4  # games sent at once


def memory(pid):
    """(VmRSS, VmHWM) in MiB."""
    with open("/proc/%d/status" % pid) as f:
        fields = dict(line.split(":", 1) for line in f)
    return tuple(int(fields[k].split()[0]) / 1024 for k in ("VmRSS", "VmHWM"))


def wrk(url, seconds, pid):
    """(requests a second, p50 ms, p99 ms, the server's largest VmRSS meanwhile in MiB) of wrk on url
    with CONNECTIONS connections; pid is the server's."""
    run = subprocess.Popen(["wrk", "-t4", "-c%d" % CONNECTIONS, "-d%ds" % seconds, "--latency", url],
                           stdout=subprocess.PIPE, text=True)
    peak = 0
    while run.poll() is None:
        peak = max(peak, memory(pid)[0])
        time.sleep(0.1)
    out = run.stdout.read()
    run.stdout.close()
    if run.returncode != 0:
        raise RuntimeError("wrk failed:\n" + out)
    if re.search(r"Non-2xx or 3xx responses", out) or "Socket errors" in out:
        raise RuntimeError("wrk saw failures:\n" + out)
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    units = {"us": 1e-3, "ms": 1.0, "s": 1e3}

    def percentile(p):
        value, unit = re.search(r"^\s+%d%%\s+([\d.]+)(us|ms|s)\s*$" % p, out, re.M).groups()
        return float(value) * units[unit]
    return rate, percentile(50), percentile(99), peak


class Board:
    def __init__(self, server, data, workers):
        self.state = tempfile.mkdtemp(prefix="pengorm-bench-board-")
        self.proc = subprocess.Popen([server, "--listen", "127.0.0.1:0", "--state", self.state, "--data", data,
                                      "--workers", str(workers), "--connections", str(CONNECTIONS),
                                      "--games-per-minute", "1000000"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.port = int(re.search(r"127\.0\.0\.1:(\d+)/", self.proc.stdout.readline()).group(1))

    def post(self, replay):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
        connection.request("POST", "/api/games?player=bench", body=replay,
                           headers={"Content-Type": "application/octet-stream"})
        answer = connection.getresponse()
        body = json.loads(answer.read())
        connection.close()
        if answer.status not in (200, 201):
            raise RuntimeError("the board refused a replay: %d %s" % (answer.status, body))
        return body

    def get(self, path):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        connection.request("GET", path)
        answer = connection.getresponse()
        body = answer.read()
        connection.close()
        return body

    def close(self):
        self.proc.terminate()
        self.proc.wait(30)
        shutil.rmtree(self.state, ignore_errors=True)


def send_all(board, replays):
    """Seconds to send every replay, CLOCK_MONOTONIC, CLIENTS at once; the answers."""
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(CLIENTS) as pool:
        answers = list(pool.map(board.post, replays))
    return time.monotonic() - start, answers


def verify_loop(game, folder, names):
    start = time.monotonic()
    for name in names:
        subprocess.run([game, "--verify", name], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--server", default=os.path.join(BUILD, "pengorm-server"))
    parser.add_argument("--bare", default=os.path.join(BUILD, "bench/bare-httplib"))
    parser.add_argument("--game", default=os.path.join(BUILD, "pengorm"))
    parser.add_argument("--replays", default=os.path.join(BUILD, "tests/server/pengorm-test-replays"))
    parser.add_argument("--data", default=os.path.join(BUILD, "data"))
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="pengorm-bench-replays-")
    try:
        subprocess.run([args.replays, args.data, folder], check=True)
        names = sorted(n for n in os.listdir(folder) if n.startswith(("game_", "load_")))
        replays = []
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                replays.append(f.read())
        for data in os.listdir(args.data):  # --verify finds the data in the current directory
            if data.endswith(".dat"):
                shutil.copy(os.path.join(args.data, data), folder)
        print("%d replays, %d KiB in all" % (len(replays), sum(map(len, replays)) // 1024))

        # verified games a second: a new board each round, against the --verify loop
        games, loops = [], []
        for _ in range(args.rounds):
            board = Board(args.server, args.data, 1)
            try:
                took, answers = send_all(board, replays)
            finally:
                board.close()
            games.append(len(replays) / took)
            loops.append(len(names) / verify_loop(args.game, folder, names))
        game_rate, loop_rate = statistics.median(games), statistics.median(loops)
        print("verified games a second, one worker, %d clients: %.1f; --verify in a loop: %.1f; ratio %.2fx"
              % (CLIENTS, game_rate, loop_rate, game_rate / loop_rate))

        # board reads, and memory, on a board of the replays
        board = Board(args.server, args.data, 2)
        try:
            started = memory(board.proc.pid)
            _, answers = send_all(board, replays)
            path = "/api/levels/%s/best?limit=10" % answers[0]["level"]
            size = len(board.get(path))
            rest = memory(board.proc.pid)
            # the board sends each answer at once (TCP_NODELAY), and so does its yardstick
            bare = subprocess.Popen([args.bare, str(size), str(CONNECTIONS), "nodelay"], stdout=subprocess.PIPE,
                                    text=True)
            try:
                bare_port = int(bare.stdout.readline())
                rounds = []
                for _ in range(args.rounds):  # alternated, so a busy host weighs on both alike
                    ours = wrk("http://127.0.0.1:%d%s" % (board.port, path), args.seconds, board.proc.pid)
                    theirs = wrk("http://127.0.0.1:%d/file" % bare_port, args.seconds, bare.pid)
                    rounds.append((ours, theirs))
                bare_memory = memory(bare.pid)
            finally:
                bare.terminate()
                bare.wait(30)
            # the library as it comes, with Nagle's wait on every answer: what the board leaves out
            quick = subprocess.Popen([args.bare, str(size), str(CONNECTIONS)], stdout=subprocess.PIPE, text=True)
            try:
                nodelay = wrk("http://127.0.0.1:%d/file" % int(quick.stdout.readline()), args.seconds, quick.pid)
            finally:
                quick.terminate()
                quick.wait(30)
            loaded = memory(board.proc.pid)
        finally:
            board.close()
        best = max(rounds, key=lambda r: r[0][0] / r[1][0])
        median = sorted(rounds, key=lambda r: r[0][0] / r[1][0])[len(rounds) // 2]
        (rate, p50, p99, _), (bare_rate, bare_p50, bare_p99, _) = median
        under_reads = max(r[0][3] for r in rounds)
        print("board reads (%d-byte answer, %d connections): %.0f a second, p50 %.2f ms, p99 %.2f ms" %
              (size, CONNECTIONS, rate, p50, p99))
        print("bare httplib with TCP_NODELAY, the same size: %.0f a second, p50 %.2f ms, p99 %.2f ms"
              % (bare_rate, bare_p50, bare_p99))
        print("reads ratio (median of %d rounds): %.2fx (best round %.2fx)" %
              (len(rounds), rate / bare_rate, best[0][0] / best[1][0]))
        print("bare httplib without TCP_NODELAY: %.0f a second, p50 %.2f ms, p99 %.2f ms (the board's reads: %.2fx)"
              % (nodelay[0], nodelay[1], nodelay[2], rate / nodelay[0]))
        print("server memory: started, VmRSS %.1f MiB; at rest with its board, VmRSS %.1f MiB, VmHWM %.1f MiB; "
              "under the reads, VmRSS up to %.1f MiB; after them, VmHWM %.1f MiB (bare httplib: VmHWM %.1f MiB)"
              % (started[0], rest[0], rest[1], under_reads, loaded[1], bare_memory[1]))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
