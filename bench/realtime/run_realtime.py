#!/usr/bin/python3
"""The real-time benchmark: the built game plays a scripted board under an Xvfb
of its own for a while, with SDL's disk audio driver as the sound card, and this
prints its frame period, CPU use, audio latency and peak memory; then it steers
the snake round a loop and times each turn key from its press to the first
frame in the window that shows the turn, against what the DOS PC would take.
Stretches of the bare program (bench/realtime/bare_sdl.cpp: the window, the
texture, the sound and the gamepads at their minimum) alternate with the game's, and the
game's CPU and peak memory are printed as ratios to it. Both open the window of
a 1280x1024 desktop, 960x720 (three times 320x240); the run stops if either
window is another size.

    bench/realtime/run_realtime.py [--seconds 20] [--rounds 3] [--keys 200]
                                   [--game build/pengorm] [--bare build/bench/bare-sdl]
"""
import argparse
import collections
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../tests"))  # the tests' harness package
import harness as h  # noqa: E402

PERIOD_NS = 14268123      # the VGA's retraces fall on multiples of this, on CLOCK_MONOTONIC
FRAME_MS = 5 * PERIOD_NS / 1e6  # five retrace periods
DELAY_MS = 69             # the frame's wait after its retrace; the next frame starts then
HOST_REFRESH_MS = 1000 / 60
SCREEN = (1280, 1024)     # the Xvfb's: both programs' windows are 960x720 on it
WINDOW = (960, 720)


def board():
    """The head runs right along its row and wraps, with nothing in its way: the
    game plays on, drawing the slimes, the head, the tail and the money each frame."""
    b = h.Board()
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": h.level()}


SEGMENT = 31             # the harness board's snake colour
RED = (255, 0, 0)        # what the latency board shows it as


def latency_board():
    """The harness board with the snake in a colour nothing else has: the head is
    the only red cell (the snake stays one cell long, it never meets the money)."""
    b = h.Board()
    b.palette[SEGMENT] = (252, 0, 0)  # DAC (63, 0, 0)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": h.level()}


class Lanes:
    """Lines through the cell centres of one row or one column of the window,
    read back from the X server to find the red head on them."""

    def __init__(self, window):
        self.window = window
        g = window.get_geometry()
        self.width, self.height = g.width, g.height

    def row(self, r):
        """The columns whose cell in board row r is red at its centre."""
        y = (8 * r + 4) * self.height // 200
        raw = self.window.get_image(0, y, self.width, 1, h.X.ZPixmap, 0xFFFFFFFF).data
        return [c for c in range(40) if self._red(raw, (8 * c + 4) * self.width // 320)]

    def column(self, c, top=6):
        """The rows from top down whose cell in board column c is red at its centre
        (the sprite strip in row 0 holds a red segment too)."""
        x = (8 * c + 4) * self.width // 320
        y0 = 8 * top * self.height // 200
        raw = self.window.get_image(x, y0, 1, self.height - y0, h.X.ZPixmap, 0xFFFFFFFF).data
        return [r for r in range(top, 25) if self._red(raw, (8 * r + 4) * self.height // 200 - y0)]

    @staticmethod
    def _red(raw, i):
        return raw[4 * i + 2] == RED[0] and raw[4 * i + 1] == RED[1] and raw[4 * i] == RED[2]


# The loop the snake is steered round, turning left at each corner: heading right
# it turns up at column 13 or just past it, and so on. Far from the slimes' and
# the money's free area (rows 1..5, columns 20..39), which it never touches.
RIGHT, UP, LEFT, DOWN = range(4)
TURN_AT = {RIGHT: 13, UP: 11, LEFT: 5, DOWN: 19}


def key_latency(screen, window, trials):
    """Presses q (turn left) trials times at a random moment of the frame once
    the head has reached its corner; each press's time and the time its turn
    first showed in the window (monotonic s)."""
    lanes = Lanes(window)
    screen.focus(window)
    heading, head = RIGHT, (1, 13)  # (column, row): the start cell
    out = []
    for _ in range(trials):
        # Follow the head along its lane to the corner.
        end = time.monotonic() + 5
        while True:
            c, r = head
            if heading in (RIGHT, LEFT):
                found = lanes.row(r)
                if found:
                    head = (found[0], r)
            else:
                found = lanes.column(c)
                if found:
                    head = (c, found[0])
            c, r = head
            if ((heading == RIGHT and c >= TURN_AT[RIGHT]) or (heading == UP and r <= TURN_AT[UP])
                    or (heading == LEFT and c <= TURN_AT[LEFT]) or (heading == DOWN and r >= TURN_AT[DOWN])):
                break
            if time.monotonic() > end:
                raise RuntimeError("the head was lost at %s" % (head,))
        time.sleep(random.uniform(0, FRAME_MS / 1000))  # any moment of a frame
        pressed = screen.press("q")
        # The turn shows as the head in the lane beside the old one, on its left.
        c, r = head
        lane = {RIGHT: ("row", r - 1), UP: ("column", c - 1), LEFT: ("row", r + 1), DOWN: ("column", c + 1)}[heading]
        end = pressed + 2
        while True:
            looked = time.monotonic()
            found = lanes.row(lane[1]) if lane[0] == "row" else lanes.column(lane[1])
            if found:
                break
            if looked > end:
                raise RuntimeError("no turn showed within 2 s of the key")
        out.append((pressed, looked))
        heading = (heading + 1) % 4
        head = (found[0], lane[1]) if lane[0] == "row" else (lane[1], found[0])
    return out


def dos_shown(frames_ns, pressed):
    """When the DOS PC would show a key pressed then (s): it is read as the next
    frame starts, 69 ms after a retrace, and shown at that frame's retrace. The
    frames are this run's, each at its retrace on the VGA's own grid (the log is
    written a moment after it, later when the host overslept). None past the log."""
    for t in frames_ns:
        retrace = (t - t % PERIOD_NS) / 1e9
        if retrace - (FRAME_MS - DELAY_MS) / 1000 >= pressed:
            return retrace
    return None


def cpu_seconds(pid):
    """CPU time of all the process's threads, to the nanosecond (the scheduler's
    own sums; /proc's utime and stime count in 10 ms ticks)."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total / 1e9


def peak_memory_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def resident_by_mapping(pid, program):
    """Resident KiB of each file mapped (the program's own file as "the program
    itself"), and of the anonymous memory (heap, stacks, arenas) together."""
    kib, name = collections.Counter(), None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            fields = line.split()
            if not fields[0].endswith(":"):  # a mapping's first line: range, mode, offset, device, inode, path
                path = " ".join(fields[5:])
                name = ("the program itself" if path and os.path.realpath(path) == os.path.realpath(program)
                        else path if path.startswith("/") else "anonymous")
            elif fields[0] == "Rss:":
                kib[name] += int(fields[1])
    return kib


def check_size(window, who):
    """Stops the run unless the window is WINDOW: the ratios compare the programs at one size."""
    g = window.get_geometry()
    if (g.width, g.height) != WINDOW:
        sys.exit("%s's window is %dx%d, not %dx%d" % (who, g.width, g.height, *WINDOW))


def bare_stretch(display, bare, seconds, work):
    """The bare program's CPU (% of one core) over seconds of its running, and its peak memory (KiB)."""
    env = {k: v for k, v in h.isolated_env().items() if k not in ("DISPLAY", "SDL_AUDIODRIVER")}
    env.update({"DISPLAY": display, "SDL_AUDIODRIVER": "disk",
                "SDL_DISKAUDIOFILE": os.path.join(work, "bare.raw")})
    proc = h.popen([bare], env=env, cwd=work, stderr=subprocess.DEVNULL)  # SDL's disk driver says where it writes
    try:
        check_size(h.Screen(display).find_window(title="Bare"), "the bare program")
        time.sleep(2.0)  # as long as the game is given to settle
        wall0, cpu0 = time.monotonic(), cpu_seconds(proc.pid)
        time.sleep(seconds)
        wall1, cpu1 = time.monotonic(), cpu_seconds(proc.pid)
        peak, mapped = peak_memory_kib(proc.pid), resident_by_mapping(proc.pid, bare)
    finally:
        h.terminate(proc)
        proc.wait(10)
    return 100 * (cpu1 - cpu0) / (wall1 - wall0), peak, mapped


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=20.0, help="how long to measure the play")
    parser.add_argument("--keys", type=int, default=200, help="how many turn keys to time")
    parser.add_argument("--rounds", type=int, default=3, help="stretches of the bare program and the game, alternated")
    parser.add_argument("--game", default=os.path.join(HERE, "../../build/pengorm"), help="the built game")
    parser.add_argument("--bare", default=os.path.join(HERE, "../../build/bench/bare-sdl"), help="the bare program")
    args = parser.parse_args()
    os.environ["PENGORM_BIN"] = args.game

    work = tempfile.mkdtemp(prefix="pengorm-bench-")
    frame_log = os.path.join(work, "frames.txt")
    bare_cpu, bare_peak, game_cpu, game_peak, x_cpu = [], [], [], [], []
    with h.Xvfb(*SCREEN) as x:
        screen = h.Screen(x.name)
        for round_ in range(args.rounds):
            cpu, peak, bare_mapped = bare_stretch(x.name, args.bare, args.seconds, work)
            bare_cpu.append(cpu)
            bare_peak.append(peak)
            last = round_ == args.rounds - 1  # its frames and notes are the ones reported
            with h.Game(board(), display=x.name, audio_file=os.path.join(work, "speaker.raw"),
                        extra_env={"PENGORM_FRAME_LOG": frame_log} if last else {}) as game:
                window = screen.find_window()
                check_size(window, "the game")
                time.sleep(2.0)  # the fade, the loading, the first frames
                wall0, cpu0, x0 = time.monotonic(), cpu_seconds(game.proc.pid), cpu_seconds(x.proc.pid)
                start_ns = time.monotonic_ns()
                time.sleep(args.seconds)
                wall1, cpu1, x1 = time.monotonic(), cpu_seconds(game.proc.pid), cpu_seconds(x.proc.pid)
                end_ns = time.monotonic_ns()
                game_peak.append(peak_memory_kib(game.proc.pid))
                game_mapped = resident_by_mapping(game.proc.pid, args.game)
                game_cpu.append(100 * (cpu1 - cpu0) / (wall1 - wall0))
                x_cpu.append(100 * (x1 - x0) / (wall1 - wall0))
                screen.keys(window, "Escape")
                time.sleep(2.5)
                screen.keys(window, "space")
                status = game.wait(15)

        with h.Game(latency_board(), display=x.name, log_frames=True,
                    audio_file=os.path.join(work, "steered.raw")) as game:
            window = screen.find_window()
            game.wait_for_frames(1)
            steer0, steer_cpu0 = time.monotonic(), cpu_seconds(game.proc.pid)
            presses = key_latency(screen, window, args.keys)
            steer1, steer_cpu1 = time.monotonic(), cpu_seconds(game.proc.pid)
            game.wait_for_frames(len(game.frames()) + 2)  # the log reaches past the last turn
            key_frames = game.frames()
            screen.keys(window, "Escape")
            h.wait_for_exit(game.proc, 5)
    steered_cpu = 100 * (steer_cpu1 - steer_cpu0) / (steer1 - steer0)

    times, notes = [], {}
    with open(frame_log) as f:
        for line in f:
            if line.startswith("#"):
                key, value = line[1:].split(None, 1)
                notes[key] = value.strip()
            elif line.strip():
                times.append(int(line.split()[0]))  # host ns, then the retrace
    played = [t for t in times if start_ns <= t <= end_ns]
    periods = [(b - a) / 1e6 for a, b in zip(played, played[1:])]
    if status != 0 or len(periods) < 10:
        sys.exit("the game did not play as scripted (status %s, %d frames)" % (status, len(periods)))

    wall = wall1 - wall0
    print("pengorm real-time benchmark: %.0f s of play under Xvfb, renderer %s, SDL disk audio"
          % (wall, notes.get("renderer", "?")))
    print("  beside the bare program (the window, a 320x200 texture 14 times a second, 48 kHz sound, gamepads):"
          " medians of %d alternated stretches, both windows %dx%d" % (args.rounds, *WINDOW))
    print("frames                  %d" % len(periods))
    print("frame period median     %.3f ms (target %.2f ms)" % (statistics.median(periods), FRAME_MS))
    print("frame period p99        %.3f ms" % percentile(periods, 99))
    print("frame period min / max  %.3f / %.3f ms" % (min(periods), max(periods)))
    bare = statistics.median(bare_cpu)
    print("CPU while playing       %.2f %% of one core straight on (Xvfb itself: %.2f %%), %.2f %% steered"
          % (statistics.median(game_cpu), statistics.median(x_cpu), steered_cpu))
    print("  the bare program      %.2f %%: ratio %.2fx straight on, %.2fx steered"
          % (bare, statistics.median(game_cpu) / bare, steered_cpu / bare))
    peak, bare_peak = statistics.median(game_peak), statistics.median(bare_peak)
    print("peak memory (VmHWM)     %.1f MiB; the bare program %.1f MiB: ratio %.3fx (%d against %d KiB)"
          % (peak / 1024, bare_peak / 1024, peak / bare_peak, peak, bare_peak))
    print("  by mapping, KiB resident at the end of the last stretches, where 16 KiB or more apart:")
    for name in sorted(set(game_mapped) | set(bare_mapped), key=lambda n: bare_mapped[n] - game_mapped[n]):
        if abs(game_mapped[name] - bare_mapped[name]) >= 16:
            print("    %+6d  %s (%d against %d)" % (game_mapped[name] - bare_mapped[name], name,
                                                 game_mapped[name], bare_mapped[name]))
    print("audio latency           %s ms from a speaker change to its sound leaving SDL (%s late changes)"
          % (notes.get("audio_latency_ms", "?"), notes.get("late_sound_changes", "?")))

    desktop, dos, added = [], [], []
    for pressed, shown in presses:
        would = dos_shown(key_frames, pressed)
        desktop.append(1000 * (shown - pressed))
        dos.append(1000 * (would - pressed))
        added.append(1000 * (shown - would))
    late = sum(1 for a in added if a > HOST_REFRESH_MS)
    slipped = sum(1 for a in added if a > FRAME_MS / 2)  # read a frame after the DOS PC's
    print("key to shown turn       median %.1f ms, p99 %.1f ms (%d keys, pressed at random moments)"
          % (statistics.median(desktop), percentile(desktop, 99), len(desktop)))
    print("  the DOS PC's own      median %.1f ms, p99 %.1f ms (read as the next frame starts, shown at its retrace)"
          % (statistics.median(dos), percentile(dos, 99)))
    print("  added by the desktop  median %.1f ms, p99 %.1f ms, max %.1f ms; %d over one host refresh (%.1f ms)"
          % (statistics.median(added), percentile(added, 99), max(added), late, HOST_REFRESH_MS))
    print("  of those, taken a frame later than on DOS: %d; shown late after their frame: %d" % (slipped, late - slipped))
    print("  within one host refresh at p99: %s" % ("yes" if percentile(added, 99) <= HOST_REFRESH_MS else "no"))


if __name__ == "__main__":
    main()
