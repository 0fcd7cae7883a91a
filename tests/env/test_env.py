"""The built game in the environments a launcher, a user or a broken disk may
give it, one case a ctest entry (env_<case>).

Each case states how the game must end (as docs/playing.md says) and within how
long; the game runs in a session of its own, and nothing of that session may be
left running afterwards. A sanitized game runs with LeakSanitizer on, with
tests/lsan.supp for what the system libraries keep until exit."""
import faulthandler
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from Xlib import X

import harness as h

GIB = 1 << 30
HANG = 60.0  # seconds: a guard against a hang; a busy host may be slow, and that is not asserted


def dying_board():
    """The head dies in frame 3: a game that ends on its own, score 0."""
    b = h.Board()
    x, y = h.START
    b.cell(x + 24, y, h.DEADLY)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": h.level()}


long_board = h.long_board


Failed = h.Failed


def check(condition, message):
    if not condition:
        raise Failed(message)


# --- running the game -------------------------------------------------------

def start(c, files=None, display=None, env=None, close=(), user=None, cwd=None, prepare=None, in_child=None):
    """The built game in a directory of its own (readable by anyone, for a run as
    nobody), in a new session, with the given descriptors closed; its stdout and
    stderr in files of the case's."""
    run = h.Game(files, display=display, extra_env=env, close=close, user=user, cwd=cwd or c.tempdir(),
                 prepare=prepare, in_child=in_child, new_session=True, output_dir=c.tempdir())
    c.runs.append(run)
    return run


def processes_where(field, value):
    """Processes (zombies included) whose /proc/PID/stat has value at field,
    counted after the command's name: 1 the parent, 3 the session."""
    out = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[field]) == value and int(entry) != os.getpid():
            out.append(int(entry))
    return out


def children_of(parent):
    return processes_where(1, parent)


def session_members(sid):
    """Processes still in the session the game led, zombies of it included."""
    return processes_where(3, sid)


class Case:
    def __init__(self, name):
        self.name = name
        self.runs = []
        self.dirs = []
        self.xvfb = None
        self.screen = None

    def tempdir(self):
        d = tempfile.mkdtemp(prefix="pengorm-env-")
        os.chmod(d, 0o755)
        self.dirs.append(d)
        return d

    def display(self):
        if not self.xvfb:
            self.xvfb = h.Xvfb()
            self.screen = h.Screen(self.xvfb.name)
        return self.xvfb.name

    def windows(self, count, timeout=15.0):
        """The game's viewable windows, once there are count of them."""
        return self.screen.windows(count, timeout=timeout)

    def playing(self, count=1, timeout=15.0):
        """The game's windows once count of them show the long board's right-hand
        patch: the picture is loaded and the frames run."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            showing = []
            for w in self.windows(1, max(0.1, end - time.monotonic())):
                # A covered window's pixels cannot be read: raise it, and look
                # again for up to a few of its frames.
                w.configure(stack_mode=X.Above)
                self.screen.d.sync()
                for _ in range(10):
                    try:
                        g = w.get_geometry()
                        raw = w.get_image(g.width * 3 // 4, g.height * 168 // 200, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
                    except Exception:
                        break
                    if (raw[2], raw[1], raw[0]) == h.PATCH_RIGHT:
                        showing.append(w)
                        break
                    time.sleep(0.02)
            if len(showing) >= count:
                return showing
        raise Failed("%d window(s) did not show the board within %.0f s" % (count, timeout))

    def finish(self, run, window, limit=HANG):
        """A game on the dying board: space typed until the score screen takes it."""
        while run.proc.poll() is None and time.monotonic() - run.started < limit:
            try:
                self.screen.keys(window, "space")
            except Exception:
                pass
            time.sleep(0.3)
        return run.exit_status(limit)

    def close(self):
        for run in self.runs:
            if run.proc.poll() is None:
                os.killpg(run.proc.pid, signal.SIGKILL)
                run.proc.wait()
        if self.xvfb:
            self.xvfb.close()
        for d in self.dirs:
            if os.path.isdir(d):
                for root, subdirs, _ in os.walk(d):
                    for s in subdirs:
                        os.chmod(os.path.join(root, s), 0o755)
                shutil.rmtree(d, ignore_errors=True)


def plays_to_its_score(c, **kw):
    """The dying board plays to its score line and exits 0 on a key."""
    run = start(c, dying_board(), display=c.display(), **kw)
    window = c.windows(1)[0]
    status = c.finish(run, window)
    check(status == 0, "exit status %s, not 0; stderr: %s" % (status, run.stderr))
    return run


def refused(c, name, kinds, make):
    """A data file that is no regular file: refused before any window (no
    display is given, so a window attempt would say so), status 1,
    with a message naming the file and what it is."""
    good = dying_board()
    run = start(c, {n: d for n, d in good.items() if n != name}, prepare=lambda d: make(os.path.join(d, name)))
    status = run.exit_status(HANG)
    err = run.stderr
    check(status == 1, "exit status %s, not 1; stderr: %s" % (status, err))
    check(name in err, "the message does not name %s: %r" % (name, err))
    check(any(k in err.lower() for k in kinds), "the message does not say it is a %s: %r" % (kinds[0], err))
    check("window" not in err, "it tried to open a window: %r" % err)
    check(run.stdout == "", "it printed %r" % run.stdout)


def as_nobody():
    """Who runs the unreadable-file and read-only cases: root reads and writes anything."""
    return "nobody" if os.getuid() == 0 else None


# --- the cases --------------------------------------------------------------

def stdin_closed(c):
    run = plays_to_its_score(c, close=(0,))
    check(run.stdout == h.SCORE + "0\n", "stdout %r" % run.stdout)


def stdout_closed(c):
    run = plays_to_its_score(c, close=(1,))
    check("Your Score" not in run.stderr, "the score line went to stderr")


def stderr_closed(c):
    run = plays_to_its_score(c, close=(2,))
    check(run.stdout == h.SCORE + "0\n", "stdout %r" % run.stdout)


def stdout_and_stderr_closed_sigterm(c):
    run = start(c, long_board(), display=c.display(), close=(1, 2))
    c.playing()
    run.proc.send_signal(signal.SIGTERM)
    status = run.ended_within(HANG)
    check(status == 128 + signal.SIGTERM, "exit status %s, not %d" % (status, 128 + signal.SIGTERM))


def picture_unreadable(c):
    def make(path):
        with open(path, "wb") as f:
            f.write(dying_board()["tovkel01.dat"])
        os.chmod(path, 0)
    run = start(c, {"tovkel02.dat": dying_board()["tovkel02.dat"]}, prepare=lambda d: make(os.path.join(d, "tovkel01.dat")),
              user=as_nobody())
    status = run.exit_status(HANG)
    check(status == 1, "exit status %s, not 1; stderr: %s" % (status, run.stderr))
    check("tovkel01.dat" in run.stderr and "window" not in run.stderr, "stderr %r" % run.stderr)


def level_dangling_symlink(c):
    run = start(c, {"tovkel01.dat": dying_board()["tovkel01.dat"]},
              prepare=lambda d: os.symlink(os.path.join(d, "gone"), os.path.join(d, "tovkel02.dat")))
    status = run.exit_status(HANG)
    check(status == 1, "exit status %s, not 1; stderr: %s" % (status, run.stderr))
    check("tovkel02.dat" in run.stderr and "window" not in run.stderr, "stderr %r" % run.stderr)


def sparse_picture_of_1_gib(c):
    """The picture followed by a hole up to 1 GiB plays, and costs no more
    memory than the picture alone (VmHWM once the board shows, within 8 MiB)."""
    peaks = {}
    for big in (False, True):
        run = start(c, long_board(), display=c.display(),
                  prepare=(lambda d: os.truncate(os.path.join(d, "tovkel01.dat"), GIB)) if big else None)
        window = c.playing(timeout=30)[0]
        peaks[big] = run.proc_field("status", "VmHWM")
        c.screen.close_window(window)
        status = run.ended_within(HANG)
        check(status == 0, "exit status %s, not 0; stderr: %s" % (status, run.stderr))
    check(peaks[True] <= peaks[False] + 8 * 1024,
          "peak memory %d KiB with the 1 GiB picture, %d KiB without" % (peaks[True], peaks[False]))
    print("peak memory (VmHWM): %d KiB with the 1 GiB sparse picture, %d KiB with the %d-byte one"
          % (peaks[True], peaks[False], len(long_board()["tovkel01.dat"])))


def halted_in_a_long_marker_search(c, halt, status_wanted):
    """The image, then 8 GiB of hole without the marker: the loader reads it all
    in search of a 12. A halt asked for once 64 MiB have gone by is honoured
    before the loader has read another GiB, long before the search could end."""
    def no_marker(d):
        path = os.path.join(d, "tovkel01.dat")
        with open(path, "r+b") as f:
            f.truncate(len(f.read()) - 769)  # the marker and the palette go
        os.truncate(path, 8 * GIB)
    run = start(c, long_board(), display=c.display(), prepare=no_marker)
    window = c.windows(1)[0]
    end = time.monotonic() + 30
    while run.proc_field("io", "rchar") < 64 << 20:
        check(time.monotonic() < end and run.proc.poll() is None, "the game never read 64 MiB of the picture")
        time.sleep(0.01)
    halt(c, run, window)
    at_halt = run.proc_field("io", "rchar")
    while run.proc.poll() is None:
        try:
            read = run.proc_field("io", "rchar") - at_halt
        except (OSError, Failed):
            break  # ended meanwhile
        check(read < GIB, "the search went on for %d MiB after the halt" % (read >> 20))
        time.sleep(0.005)
    status = run.ended_within(HANG)
    check(status == status_wanted, "exit status %s, not %d" % (status, status_wanted))


def by_sigterm(c, run, window):
    run.proc.send_signal(signal.SIGTERM)


def by_window_close(c, run, window):
    c.screen.close_window(window)


def read_only_current_directory(c):
    run = plays_to_its_score(c, user=as_nobody(), prepare=lambda d: os.chmod(d, 0o555))
    check(run.stdout == h.SCORE + "0\n", "stdout %r" % run.stdout)
    check(sorted(os.listdir(run.dir)) == ["tovkel01.dat", "tovkel02.dat"], "files appeared: %s" % os.listdir(run.dir))


def deleted_current_directory(c):
    """The current directory is gone: the data comes from the build's data
    directory (this is the build tree's executable), and the game plays."""
    run = start(c, display=c.display(), in_child=lambda: os.rmdir(os.getcwd()))
    c.screen.close_window(c.windows(1)[0])  # the window is up: the data was found
    status = run.ended_within(HANG)
    check(status == 0, "exit status %s, not 0; stderr: %s" % (status, run.stderr))


def no_display(c):
    run = start(c, dying_board())
    status = run.exit_status(HANG)
    check(status == 1, "exit status %s, not 1" % status)
    check("cannot open a window" in run.stderr, "stderr %r" % run.stderr)


def sigterm_while_the_x_server_never_answers(c):
    """An X server that takes the connection and never answers holds SDL's start
    for ever; a SIGTERM then still ends the game at once, with its own status."""
    server, display = None, None
    for n in range(300, 400):  # an abstract socket, as Xlib looks for first: no file left behind
        server = socket.socket(socket.AF_UNIX)
        try:
            server.bind("\0/tmp/.X11-unix/X%d" % n)
        except OSError:
            server.close()
            continue
        display = ":%d" % n
        break
    check(display is not None, "no free display number")
    server.listen(4)
    server.settimeout(HANG)
    try:
        run = start(c, long_board(), display=display)
        try:
            connection, _ = server.accept()  # the game is in its start, waiting for an answer
        except socket.timeout:
            raise Failed("the game never connected to the X server")
        run.proc.send_signal(signal.SIGTERM)
        status = run.ended_within(HANG)
        connection.close()
    finally:
        server.close()
    check(status == 128 + signal.SIGTERM, "exit status %s, not %d" % (status, 128 + signal.SIGTERM))


def no_audio_device(c):
    """A silent game and one line on stderr."""
    run = plays_to_its_score(c, env={"SDL_AUDIODRIVER": "no-such-driver"})
    check(run.stdout == h.SCORE + "0\n", "stdout %r" % run.stdout)
    check(len(run.stderr.splitlines()) == 1, "stderr is not one line: %r" % run.stderr)


def two_copies_at_once(c):
    d = c.tempdir()
    first = start(c, long_board(), display=c.display(), cwd=d)
    second = start(c, display=c.display(), cwd=d)
    for w in c.playing(2):
        c.screen.close_window(w)
    for run in (first, second):
        status = run.ended_within(HANG)
        check(status == 0, "exit status %s, not 0; stderr: %s" % (status, run.stderr))


def home_untouched(c, audio):
    """HOME and the XDG directories in an empty directory stay empty, but for
    the game kept among the best scores."""
    home = c.tempdir()
    env = {"HOME": home, "SDL_AUDIODRIVER": audio}
    for var, sub in [("XDG_CONFIG_HOME", ".config"), ("XDG_CACHE_HOME", ".cache"), ("XDG_DATA_HOME", ".local/share"),
                     ("XDG_STATE_HOME", ".local/state"), ("XDG_RUNTIME_DIR", "run")]:
        env[var] = os.path.join(home, sub)
    if audio == "disk":
        env["SDL_DISKAUDIOFILE"] = os.path.join(c.tempdir(), "audio.raw")
    plays_to_its_score(c, env=env)
    left = sorted(os.path.relpath(os.path.join(root, n), home) for root, dirs, files in os.walk(home)
                  for n in dirs + files)
    scores = [".local", ".local/share", ".local/share/pengorm", ".local/share/pengorm/scores.txt"]
    replays = [n for n in left if n.startswith(".local/share/pengorm/") and n.endswith(".pgr")]
    check(len(replays) == 1 and sorted(scores + replays) == left,
          "the game left %d files in its HOME: %s" % (len(left), ", ".join(left[:6])))


def fake_dbus_launch(c):
    """A dbus-launch first on PATH that only leaves a mark, where libdbus looks
    for the program that starts a session bus: (that PATH, the mark's path)."""
    d = c.tempdir()
    mark = os.path.join(d, "ran")
    with open(os.path.join(d, "dbus-launch"), "w") as f:
        f.write("#!/bin/sh\ntouch '%s'\nexit 1\n" % mark)
    os.chmod(os.path.join(d, "dbus-launch"), 0o755)
    return d + os.pathsep + os.environ.get("PATH", ""), mark


class FakeBus:
    """A socket listening where a session bus would: it keeps the first bytes of
    each connection and closes it, so the game goes on as without a bus."""

    def __init__(self, path):
        self.server = socket.socket(socket.AF_UNIX)
        self.server.bind(path)
        self.server.listen(4)
        self.server.settimeout(0.2)
        self.first_bytes, self.done = [], False
        self.thread = threading.Thread(target=self._serve)
        self.thread.start()

    def _serve(self):
        while not self.done:
            try:
                connection, _ = self.server.accept()
            except socket.timeout:
                continue
            with connection:
                connection.settimeout(5)
                try:
                    self.first_bytes.append(connection.recv(64))
                except OSError:
                    self.first_bytes.append(b"")

    def close(self):
        self.done = True
        self.thread.join()
        self.server.close()


def session_bus(c):
    """Where there is no session bus (no address, nothing at $XDG_RUNTIME_DIR/bus)
    the game starts none: libdbus would run dbus-launch, forked from the game in
    the middle of its start, and the bus daemon that starts outlives the game.
    A bus the session has, by its address or at $XDG_RUNTIME_DIR/bus, is still
    the one SDL talks to (D-Bus's handshake begins with a zero byte)."""
    for where in ("none", "address", "runtime directory"):
        path, mark = fake_dbus_launch(c)
        runtime = c.tempdir()
        env = {"PATH": path, "XDG_RUNTIME_DIR": runtime, "DBUS_SESSION_BUS_ADDRESS": None}
        bus = None
        if where != "none":
            bus_dir = runtime if where == "runtime directory" else c.tempdir()
            bus = FakeBus(os.path.join(bus_dir, "bus"))
            if where == "address":
                env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(bus_dir, "bus")
        try:
            plays_to_its_score(c, env=env)
        finally:
            if bus:
                bus.close()
        check(not os.path.exists(mark), "%s: the game ran dbus-launch to start a session bus" % where)
        if bus:
            check(bus.first_bytes and bus.first_bytes[0].startswith(b"\0"),
                  "%s: the game did not talk to the session's bus: %r" % (where, bus.first_bytes))


def threads_of(proc, name):
    """Where a game that should have ended or shown its window is: its threads'
    stacks from gdb (where gdb is), printed and kept in the test's output folder;
    what to add to the message."""
    if proc.poll() is not None or not shutil.which("gdb"):
        return ""
    try:
        dump = h.run(["gdb", "-p", str(proc.pid), "-batch", "-ex", "thread apply all bt"],
                     capture_output=True, text=True, timeout=120).stdout
    except subprocess.TimeoutExpired:
        return "; gdb did not attach within 120 s"
    path = h.output_path("threads-%s.txt" % name.replace(" ", "-"))
    with open(path, "w") as f:
        f.write(dump)
    print("%s (pid %d), its threads:\n%s" % (name, proc.pid, dump[-6000:]))
    sys.stdout.flush()
    return "; its threads in " + path


def thread_states(proc):
    """Each thread's state and the CPU time it has had (clock ticks): a thread
    runnable (R) that has had none is starved by the host, not stuck in the game."""
    out = []
    try:
        for task in sorted(os.listdir("/proc/%d/task" % proc.pid)):
            with open("/proc/%d/task/%s/stat" % (proc.pid, task)) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            out.append("%s %s, %s ticks" % (task, fields[0], int(fields[11]) + int(fields[12])))
    except OSError:
        pass
    return "; ".join(out) or "none left"


OVERRUN = 840  # s: the 200 games stop to report before ctest's TIMEOUT (900 s) ends them unheard


def report_overrun(where, started):
    """Each lane's game and step and how long it has been there, the running game's
    threads (from gdb) and session, this process's children and its threads' stacks."""
    now = time.monotonic()
    for first in sorted(where):
        n, what, since, run = where[first]
        print("lane %d: game %s, %s for %.0f s (case at %.0f s)" % (first, n, what, now - since, now - started))
        if run and run.proc.poll() is None:
            print("  game pid %d; its session: %s%s" % (run.proc.pid, session_members(run.proc.pid),
                                                      threads_of(run.proc, "game %s" % n)))
    for pid in children_of(os.getpid()):
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f, open("/proc/%d/wchan" % pid) as w:
                print("child %d: %s, waiting in %s" % (pid, f.read().replace(b"\0", b" ")[:120], w.read()))
        except OSError:
            pass
    sys.stdout.flush()
    faulthandler.dump_traceback(all_threads=True)


def ended_200_times_under_load(c):
    """200 games in a row, four at a time (each on an X server of its own)
    beside two busy loops (until the games run out), all on two cores, ended
    the five ways a player or a launcher ends one: the window's close, Esc then
    a key, Ctrl+C in the window, SIGINT and SIGTERM. Each ends
    with its own status, never another: a shutdown that races the window's
    destruction ends with Xlib's status 1 now and then."""
    os.sched_setaffinity(0, sorted(os.sched_getaffinity(0))[:2])  # as a two-core machine; the children too
    spinners = [h.popen([sys.executable, "-c", "while True: pass"]) for _ in range(2)]
    ways = [
        ("close", lambda run, screen, w: screen.close_window(w), 0),
        ("esc", None, 0),
        ("ctrl+c", lambda run, screen, w: screen.keys(w, "ctrl+c"), 128 + signal.SIGINT),
        ("sigint", lambda run, screen, w: run.proc.send_signal(signal.SIGINT), 128 + signal.SIGINT),
        ("sigterm", lambda run, screen, w: run.proc.send_signal(signal.SIGTERM), 128 + signal.SIGTERM),
    ]
    wrong, unseen, lock = [], [], threading.Lock()
    servers, overrun = [], threading.Event()
    games = iter(range(200))  # the next game to any lane that is free: the four end together

    def stop_spinners():
        for s in spinners:
            s.kill()
            s.wait()
    where = {}  # lane: (game, step, since): what the watchdog reports if the case overruns

    def step(first, n, what, run=None):
        where[first] = (n, what, time.monotonic(), run)

    def lane(first):
        step(first, None, "starting its X server")
        x = h.Xvfb()  # a server to each: the keys go to the one window with the focus
        servers.append(x)
        display = x.name
        screen = h.Screen(display)
        while not overrun.is_set():
            with lock:
                n = next(games, None)
                if n is None and spinners[0].poll() is None:
                    # Once the games run out, the busy loops stop: a game left alone
                    # beside two of them on two cores can get no CPU for a minute (its
                    # window's thread runnable, with no time run) before its window shows.
                    stop_spinners()
            if n is None:
                break
            name, end, wanted = ways[n % len(ways)]
            step(first, n, "starting the game")
            with lock:
                run = start(c, long_board(), display=display)
            try:
                try:
                    step(first, n, "waiting for its window", run)
                    # generous: two cores shared by eight busy processes
                    window = screen.windows(1, proc=run.proc, timeout=60)[0]
                except Failed as e:
                    # On a host this loaded a window may not be seen in time; the game is
                    # then ended by SIGTERM, and its status is still checked, which is
                    # what this case is about.
                    e = "%s (its threads: %s)" % (e, thread_states(run.proc))
                    with lock:
                        unseen.append("game %d: %s" % (n, e))
                    name, end = "sigterm, its window unseen", None
                    run.proc.send_signal(signal.SIGTERM)
                    status = run.ended_within(HANG)
                    if status == -signal.SIGTERM:
                        wanted = status  # killed before it had set up its handler: it never started
                    else:
                        wanted = 128 + signal.SIGTERM
                    window = None
                step(first, n, "ending it (%s)" % name, run)
                if window is None:
                    pass
                elif end:
                    end(run, screen, window)
                    status = run.ended_within(HANG)
                else:  # Esc ends the game; a key leaves its score screen
                    screen.keys(window, "Escape")
                    while h.wait_for_exit(run.proc, 0.3) is None and time.monotonic() - run.started < 60:
                        try:
                            screen.keys(window, "space")
                        except Exception:
                            pass
                    status = run.ended_within(HANG)
            except Failed as e:
                status = "none (%s%s)" % (e, threads_of(run.proc, "game %d" % n))
            if status != wanted:
                with lock:
                    wrong.append("game %d (%s): status %s, not %d; %s" % (n, name, status, wanted,
                                                                           run.stderr.strip()[-200:]))
        step(first, None, "done")
        screen.d.close()

    started = time.monotonic()
    try:
        lanes = [threading.Thread(target=lane, args=(i,), daemon=True) for i in range(4)]
        for t in lanes:
            t.start()
        for t in lanes:
            t.join(max(0, started + OVERRUN - time.monotonic()))
        if any(t.is_alive() for t in lanes):
            overrun.set()  # no lane starts another game: the report shows where each stands
            report_overrun(where, started)
            raise Failed("the 200 games took over %d s: where each lane was is printed above" % OVERRUN)
    finally:
        stop_spinners()
        for x in servers:
            x.close()
    if unseen:
        print("%d of 200 windows not seen within 60 s (ended by SIGTERM instead): %s" % (len(unseen), "; ".join(unseen)))
    check(not wrong, "%d of 200 games ended wrongly: %s" % (len(wrong), " | ".join(wrong[:5])))


def symlink_to(target):
    return lambda path: os.symlink(target, path)


class InASession(unittest.TestCase):
    """Each case leaves nothing of the game's session running. The seconds a
    case takes are printed, not asserted (ctest's TIMEOUT stops a hang)."""

    def case(self, test, *args):
        c = Case(self.id())
        self.addCleanup(c.close)
        started = time.monotonic()
        test(c, *args)
        took = time.monotonic() - started
        for run in c.runs:
            run.ended_within(HANG)
            self.assertEqual(session_members(run.proc.pid), [], "left running after the game ended")
        print("%.1f s" % took)


@h.table
class Environment(InASession):
    # name, the case, its arguments
    cases = [
        ("stdin_closed", stdin_closed),
        ("stdout_closed", stdout_closed),
        ("stderr_closed", stderr_closed),
        ("stdout_and_stderr_closed_sigterm", stdout_and_stderr_closed_sigterm),
        ("picture_symlink_to_dev_zero", refused, "tovkel01.dat", ("device",), symlink_to("/dev/zero")),
        ("level_symlink_to_dev_urandom", refused, "tovkel02.dat", ("device",), symlink_to("/dev/urandom")),
        ("level_fifo", refused, "tovkel02.dat", ("fifo", "pipe"), os.mkfifo),
        ("picture_directory", refused, "tovkel01.dat", ("directory",), os.mkdir),
        ("picture_unreadable", picture_unreadable),
        ("level_dangling_symlink", level_dangling_symlink),
        ("sparse_picture_of_1_gib", sparse_picture_of_1_gib),
        ("sigterm_during_a_long_marker_search", halted_in_a_long_marker_search, by_sigterm,
         128 + signal.SIGTERM),
        ("window_close_during_a_long_marker_search", halted_in_a_long_marker_search, by_window_close, 0),
        ("read_only_current_directory", read_only_current_directory),
        ("deleted_current_directory", deleted_current_directory),
        ("no_display", no_display),
        ("sigterm_while_the_x_server_never_answers", sigterm_while_the_x_server_never_answers),
        ("no_audio_device", no_audio_device),
        ("two_copies_at_once", two_copies_at_once),
        ("home_untouched_dummy_audio", home_untouched, "dummy"),
        ("home_untouched_disk_audio", home_untouched, "disk"),
        ("session_bus_none_started_and_one_there_used", session_bus),
    ]


class UnderLoad(InASession):
    """The 200 games: a ctest entry of its own (label stress), run in the builds
    where it has found faults."""

    def test_ended_200_times_under_load(self):
        self.case(ended_200_times_under_load)


if __name__ == "__main__":
    unittest.main()
