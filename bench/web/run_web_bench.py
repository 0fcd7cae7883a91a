#!/usr/bin/python3
"""The web benchmark: the built page plays the real-time benchmark's board in
headless Chromium for a while, and this prints its frame period, Chromium's CPU
use, the audio latency, the time from the page's load to its first frame and
the site's size.

    bench/web/run_web_bench.py [--seconds 20] [--site build-web/site]
"""
import argparse
import os
import re
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../tests/web"))
sys.path.insert(0, os.path.join(HERE, "../../tests/real"))
sys.path.insert(0, os.path.join(HERE, "../realtime"))
import browser as b  # noqa: E402
from run_realtime import FRAME_MS, board, cpu_seconds, percentile  # noqa: E402


def family(pid):
    """The browser's process and all its descendants (renderer, GPU, audio, ...)."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def cpu_by_process(pid):
    times = {}
    for p in family(pid):
        try:
            with open("/proc/%d/cmdline" % p) as f:
                kind = re.search(r"--type=([\w-]+)|$", f.read()).group(1) or "browser"
            times[p] = (kind, cpu_seconds(p))
        except OSError:
            pass
    return times


def summary(values):
    return "median %.3f, p99 %.3f, min %.3f, max %.3f" % (
        statistics.median(values), percentile(values, 99), min(values), max(values))


def start(browser, site, frames):
    """The page loaded, a key on its start screen, and the game's first frames."""
    browser.open(site.url)
    browser.evaluate("snake.when('ready')")
    browser.key(*b.KEYS["space"])
    browser.evaluate("snake.when('playing')")
    browser.evaluate("snake.whenFrames(%d)" % frames)


def shoot(path):
    """The page as a player sees it, a few seconds into a game on the shipped data."""
    site = b.Site()
    browser = b.Browser()
    try:
        start(browser, site, 30)
        with open(path, "wb") as f:
            f.write(browser.screenshot("body"))
    finally:
        browser.close()
        site.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=20.0, help="how long to measure the play")
    parser.add_argument("--site", default=os.path.join(HERE, "../../build-web/site"), help="the built site")
    parser.add_argument("--window", default="1024x768", help="the browser's window, WIDTHxHEIGHT")
    parser.add_argument("--shot", help="also save a PNG of the whole page in play, on the site's own data")
    args = parser.parse_args()
    os.environ["PENGORM_SITE"] = args.site

    size = sum(os.path.getsize(os.path.join(args.site, n)) for n in os.listdir(args.site))
    if args.shot:
        shoot(args.shot)
    site = b.Site(board())
    browser = b.Browser(*(int(n) for n in args.window.split("x")))
    try:
        start(browser, site, 40)  # past the fade, the loading and the module's optimising compile
        first = browser.evaluate("snake.framesDrawn[0]")
        ready, gesture = browser.evaluate("[snake.readyAt, snake.gestureAt]")
        cpu0, wall0 = cpu_by_process(browser.proc.pid), time.monotonic()
        seen0 = browser.evaluate("snake.framesSeen.length")
        time.sleep(args.seconds)
        cpu1, wall1 = cpu_by_process(browser.proc.pid), time.monotonic()
        seen1 = browser.evaluate("snake.framesSeen.length")
        # then the audio, recorded (which costs CPU of its own) for a few seconds
        browser.evaluate("snake.audio.record(true)")
        browser.evaluate("snake.whenFrames(%d)" % (browser.evaluate("snake.framesSeen.length") + 40))
        page = browser.evaluate("""({seen: snake.framesSeen, drawn: snake.framesDrawn, changes: snake.audio.changes,
            heard: snake.audio.heard, late: [snake.audio.lateChanges, snake.audio.lateSamples],
            base: snake.audio.context.baseLatency, output: snake.audio.context.outputLatency,
            rate: snake.audio.context.sampleRate})""")
        browser.key(*b.KEYS["esc"])
        browser.wait_for_console("Your Score: ", 10)
        errors = browser.errors()
    finally:
        browser.close()
        site.close()

    seen = page["seen"][seen0:seen1]
    periods = [y - x for x, y in zip(seen, seen[1:])]
    drawn = [t for t in page["drawn"] if t >= seen[0]]
    drawn_periods = [y - x for x, y in zip(drawn, drawn[1:])]
    # a change's latency: from its stamp to the worklet's block that played it coming back
    heard = page["heard"]
    latencies = []
    i = 0
    for stamp, at in page["changes"]:
        if not heard or stamp < heard[0][1]:
            continue
        while i < len(heard) and heard[i][0] + 128 <= at:
            i += 1
        if i < len(heard):
            latencies.append(heard[i][1] - stamp)
    wall = wall1 - wall0
    cpu = {}
    for p, (kind, t) in cpu1.items():
        cpu[kind] = cpu.get(kind, 0) + t - (cpu0.get(p, (kind, 0))[1])

    print("snake web benchmark: %.0f s of play in headless Chromium (--disable-gpu, %s), %d Hz audio"
          % (wall, args.window, page["rate"]))
    print("frames                   %d" % len(periods))
    print("frame period (game)      %s ms (target %.2f ms)" % (summary(periods), FRAME_MS))
    print("frame period (drawn)     %s ms" % summary(drawn_periods))
    print("CPU while playing        %.1f %% of one core in all (%s)" % (
        100 * sum(cpu.values()) / wall, ", ".join("%s %.1f %%" % (k, 100 * v / wall) for k, v in sorted(cpu.items()))))
    print("audio latency            %.1f ms median, %.1f ms max, from a speaker change to the worklet's block"
          " that played it (%d changes; lead 40 ms); the context adds %.0f ms base, %.0f ms output"
          % (statistics.median(latencies), max(latencies), len(latencies), 1000 * page["base"], 1000 * page["output"]))
    print("late changes / samples   %d / %d" % tuple(page["late"]))
    print("load to first frame      %.0f ms to the start screen, %.0f ms from the key to the first frame"
          " (%.0f ms in all)" % (ready, first - gesture, ready + first - gesture))
    print("site                     %.0f KiB in %s" % (size / 1024, args.site))
    if errors:
        print("console errors           %s" % errors)


if __name__ == "__main__":
    main()
