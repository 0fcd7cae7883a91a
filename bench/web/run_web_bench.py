#!/usr/bin/python3
"""The web benchmark: the built page plays the real-time benchmark's board in
headless Chromium for a while, alternated with a bare page that does the
platform's minimum of the same job (bench/web/bare), and this prints the game's
frame period, Chromium's CPU use for each and their ratio, the audio latency,
the time from the page's load to its first frame and the site's size.

    bench/web/run_web_bench.py [--seconds 20] [--runs 3] [--site build-web/site] [--picture 640]
                               [--start key|click]

--start click begins each game with a click instead of a key, so that the page
listens for a gamepad all through it (none is plugged in): its cost against the
key's game, which does not listen.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../tests"))  # the tests' harness package
sys.path.insert(0, os.path.join(HERE, "../realtime"))
from harness import browser as b  # noqa: E402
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


def size_viewport(browser, footer, picture):
    """The viewport as wide as the window and as high as shows the game's picture `picture`
    pixels wide (at 4:3)."""
    width = browser.evaluate("innerWidth")
    browser.call("Emulation.setDeviceMetricsOverride", width=width, height=picture * 3 // 4 + footer, deviceScaleFactor=1,
                 mobile=False)
    browser.evaluate("new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))")


def start(browser, site, frames, picture=None, by="key"):
    """The page loaded, a key (or a click) on its start screen, and the game's first frames;
    picture: the viewport as wide as the window and as high as shows the picture that wide, as
    the bare page."""
    browser.open(site.url)
    browser.evaluate("snake.when('ready')")
    if picture:
        size_viewport(browser, browser.evaluate("document.querySelector('footer').offsetHeight"), picture)
    if by == "click":
        x, y = browser.evaluate("(() => { const r = document.getElementById('box').getBoundingClientRect();"
                                " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            browser.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
    else:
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


def play_game(site, window, seconds, picture, by):
    """One measured stretch of the game: its CPU, then its frames and a few seconds of recorded audio."""
    browser = b.Browser(*window)
    try:
        start(browser, site, 40, picture, by)  # past the fade, the loading and the module's optimising compile
        first = browser.evaluate("snake.framesDrawn[0]")
        ready, gesture = browser.evaluate("[snake.readyAt, snake.gestureAt]")
        cpu0, wall0 = cpu_by_process(browser.proc.pid), time.monotonic()
        seen0 = browser.evaluate("snake.framesSeen.length")
        time.sleep(seconds)
        cpu1, wall1 = cpu_by_process(browser.proc.pid), time.monotonic()
        seen1 = browser.evaluate("snake.framesSeen.length")
        # then the audio, recorded (which costs CPU of its own) for a few seconds
        browser.evaluate("snake.audio.record(true)")
        browser.evaluate("snake.whenFrames(%d)" % (browser.evaluate("snake.framesSeen.length") + 40))
        page = browser.evaluate("""(async () => ({seen: snake.framesSeen, drawn: snake.framesDrawn,
            changes: snake.audio.changes, heard: snake.audio.heard, late: await snake.audio.late(),
            base: snake.audio.context.baseLatency, output: snake.audio.context.outputLatency,
            rate: snake.audio.context.sampleRate,
            canvas: (() => { const c = document.getElementById('screen');
                             return [c.width, c.height, c.clientWidth, c.clientHeight]; })()}))()""")
        browser.key(*b.KEYS["esc"])
        browser.wait_for_console("Your Score: ", 10)
        page["errors"] = browser.errors()
    finally:
        browser.close()
    seen = page["seen"][seen0:seen1]
    page["periods"] = [y - x for x, y in zip(seen, seen[1:])]
    drawn = [t for t in page["drawn"] if t >= seen[0]]
    page["drawn_periods"] = [y - x for x, y in zip(drawn, drawn[1:])]
    page["latencies"] = audio_latencies(page["changes"], page["heard"])
    page["cpu"] = cpu_used(cpu0, cpu1, wall1 - wall0)
    page["load"] = (ready, first - gesture)
    return page


def audio_latencies(changes, heard):
    """Each change's latency: from its stamp to the worklet's block that played it coming back."""
    latencies = []
    i = 0
    for stamp, at in changes:
        if not heard or stamp < heard[0][1]:
            continue
        while i < len(heard) and heard[i][0] + 128 <= at:
            i += 1
        if i < len(heard):
            latencies.append(heard[i][1] - stamp)
    return latencies


def cpu_used(before, after, wall):
    """Each kind of process's share of one core over the stretch."""
    cpu = {}
    for p, (kind, t) in after.items():
        cpu[kind] = cpu.get(kind, 0) + (t - before.get(p, (kind, 0))[1]) / wall
    return cpu


def play_bare(window, footer, seconds, picture):
    """One measured stretch of the bare page (bench/web/bare), in the game's viewport: its CPU."""
    port = b.free_port()
    server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1"],
                              cwd=os.path.join(HERE, "bare"), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    browser = b.Browser(*window)
    try:
        for _ in range(500):  # up when it answers
            try:
                urllib.request.urlopen("http://127.0.0.1:%d/index.html" % port, timeout=1).read()
                break
            except OSError:
                time.sleep(0.02)
        browser.open("http://127.0.0.1:%d/" % port)
        size_viewport(browser, footer, picture)
        browser.evaluate("(s => { s.width = '%dpx'; s.height = '%dpx'; })(document.getElementById('screen').style)"
                         % (picture, picture * 3 // 4))
        browser.key(*b.KEYS["space"])
        browser.evaluate("started")
        time.sleep(2)  # as the game's 40 frames
        cpu0, wall0 = cpu_by_process(browser.proc.pid), time.monotonic()
        time.sleep(seconds)
        cpu1, wall1 = cpu_by_process(browser.proc.pid), time.monotonic()
        errors = browser.errors()
    finally:
        browser.close()
        server.terminate()
        server.wait()
    if errors:
        raise RuntimeError("the bare page: %s" % errors)
    return cpu_used(cpu0, cpu1, wall1 - wall0)


def breakdown(cpu):
    return "%.1f %% (%s)" % (100 * sum(cpu.values()), ", ".join(
        "%s %.1f" % (k, 100 * v) for k, v in sorted(cpu.items()) if v >= 0.0005))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=20.0, help="how long to measure each stretch")
    parser.add_argument("--runs", type=int, default=3, help="stretches of the bare page and the game, alternated")
    parser.add_argument("--site", default=os.path.join(HERE, "../../build-web/site"), help="the built site")
    parser.add_argument("--window", default="1024x768", help="the browser's window, WIDTHxHEIGHT")
    parser.add_argument("--picture", type=int, default=640,
                        help="how wide the picture is shown (at 4:3), the bare page's canvas too")
    parser.add_argument("--start", choices=("key", "click"), default="key",
                        help="how each game begins: a click has the page listen for a gamepad in play")
    parser.add_argument("--shot", help="also save a PNG of the whole page in play, on the site's own data")
    args = parser.parse_args()
    os.environ["PENGORM_SITE"] = args.site
    window = tuple(int(n) for n in args.window.split("x"))

    size = sum(os.path.getsize(os.path.join(args.site, n)) for n in os.listdir(args.site))
    if args.shot:
        shoot(args.shot)
    site = b.Site(board())
    bare, games = [], []
    try:
        browser = b.Browser(*window)
        try:
            browser.open(site.url)
            footer = browser.evaluate("document.querySelector('footer').offsetHeight")
        finally:
            browser.close()
        for _ in range(args.runs):
            bare.append(play_bare(window, footer, args.seconds, args.picture))
            games.append(play_game(site, window, args.seconds, args.picture, args.start))
    finally:
        site.close()

    def total(cpu):
        return sum(cpu.values())

    bare_cpu = sorted(bare, key=total)[len(bare) // 2]
    game_cpu = sorted(games, key=lambda g: total(g["cpu"]))[len(games) // 2]["cpu"]
    periods = [p for g in games for p in g["periods"]]
    drawn_periods = [p for g in games for p in g["drawn_periods"]]
    latencies = [x for g in games for x in g["latencies"]]
    last = games[-1]
    print("snake web benchmark: %d alternated stretches of %.0f s of the bare page and the game in headless"
          " Chromium (--disable-gpu, window %s; the game's canvas %dx%d shown at %dx%d as the bare page's 320x200),"
          " %d Hz audio; each game begun by a %s"
          % (args.runs, args.seconds, args.window, *last["canvas"], last["rate"], args.start))
    print("frames                   %d" % len(periods))
    print("frame period (game)      %s ms (target %.2f ms)" % (summary(periods), FRAME_MS))
    print("frame period (drawn)     %s ms" % summary(drawn_periods))
    print("CPU, all of Chromium     game %s; bare page %s (medians of %d); ratio %.2fx" % (
        breakdown(game_cpu), breakdown(bare_cpu), args.runs, total(game_cpu) / total(bare_cpu)))
    print("audio latency            %.1f ms median, %.1f ms max, from a speaker change to the worklet's block"
          " that played it (%d changes; lead 20 ms); the context adds %.0f ms base, %.0f ms output"
          % (statistics.median(latencies), max(latencies), len(latencies), 1000 * last["base"],
             1000 * last["output"]))
    print("late changes             %s" % ", ".join(str(g["late"]) for g in games))
    print("load to first frame      %.0f ms to the start screen, %.0f ms from the key to the first frame"
          " (%.0f ms in all)" % (last["load"][0], last["load"][1], sum(last["load"])))
    print("site                     %.0f KiB in %s" % (size / 1024, args.site))
    errors = [e for g in games for e in g["errors"]]
    if errors:
        print("console errors           %s" % errors)


if __name__ == "__main__":
    main()
