#!/usr/bin/python3
"""The real-time benchmark: the built game plays a scripted board under an Xvfb
of its own for a while, with SDL's disk audio driver as the sound card, and this
prints its frame period, CPU use, audio latency and peak memory.

    bench/realtime/run_realtime.py [--seconds 20] [--snake build/pengorm]
"""
import argparse
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../tests/real"))
import harness as h  # noqa: E402

FRAME_MS = 5 * 14.268123  # five retrace periods


def board():
    """The head runs right along its row and wraps, with nothing in its way: the
    game plays on, drawing the slimes, the head, the tail and the money each frame."""
    b = h.Board()
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": h.level()}


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime + stime, all threads


def peak_memory_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=20.0, help="how long to measure the play")
    parser.add_argument("--snake", default=os.path.join(HERE, "../../build/pengorm"), help="the built game")
    args = parser.parse_args()
    os.environ["SNAKE_BIN"] = args.snake

    work = tempfile.mkdtemp(prefix="snake-bench-")
    frame_log = os.path.join(work, "frames.txt")
    recording = os.path.join(work, "speaker.raw")
    with h.Xvfb() as x:
        screen = h.Screen(x.name)
        with h.Game(board(), display=x.name, audio_file=recording,
                    extra_env={"SNAKE_FRAME_LOG": frame_log}) as game:
            window = screen.find_window()
            time.sleep(2.0)  # the fade, the loading, the first frames
            wall0, cpu0, x0 = time.monotonic(), cpu_seconds(game.proc.pid), cpu_seconds(x.proc.pid)
            start_ns = time.monotonic_ns()
            time.sleep(args.seconds)
            wall1, cpu1, x1 = time.monotonic(), cpu_seconds(game.proc.pid), cpu_seconds(x.proc.pid)
            end_ns = time.monotonic_ns()
            peak = peak_memory_kib(game.proc.pid)
            screen.keys(window, "Escape")
            time.sleep(2.5)
            screen.keys(window, "space")
            status = game.wait(15)

    times, notes = [], {}
    with open(frame_log) as f:
        for line in f:
            if line.startswith("#"):
                key, value = line[1:].split(None, 1)
                notes[key] = value.strip()
            elif line.strip():
                times.append(int(line))
    played = [t for t in times if start_ns <= t <= end_ns]
    periods = [(b - a) / 1e6 for a, b in zip(played, played[1:])]
    if status != 0 or len(periods) < 10:
        sys.exit("the game did not play as scripted (status %s, %d frames)" % (status, len(periods)))

    wall = wall1 - wall0
    print("snake real-time benchmark: %.0f s of play under Xvfb, renderer %s, SDL disk audio"
          % (wall, notes.get("renderer", "?")))
    print("frames                  %d" % len(periods))
    print("frame period median     %.3f ms (target %.2f ms)" % (statistics.median(periods), FRAME_MS))
    print("frame period p99        %.3f ms" % percentile(periods, 99))
    print("frame period min / max  %.3f / %.3f ms" % (min(periods), max(periods)))
    print("CPU while playing       %.2f %% of one core (Xvfb itself: %.2f %%)"
          % (100 * (cpu1 - cpu0) / wall, 100 * (x1 - x0) / wall))
    print("audio latency           %s ms from a speaker change to its sound leaving SDL (%s late changes)"
          % (notes.get("audio_latency_ms", "?"), notes.get("late_sound_changes", "?")))
    print("peak memory (VmHWM)     %.1f MiB" % (peak / 1024))


if __name__ == "__main__":
    main()
