"""The built game as a process: started in a directory of its own with the
given files and environment (LeakSanitizer on in a sanitized build), its
frame log and its score line read, its end waited for by the end itself, and
stopped."""
import atexit
import os
import pwd
import select
import shutil
import signal
import subprocess
import tempfile
import time


def stop(proc, grace=5.0):
    """SIGTERM, then SIGKILL if it has not ended within grace seconds; waits for it."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()



def terminate(proc):
    """SIGTERM, if it still runs; the time (monotonic s) it was sent."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
    return time.monotonic()



def wait_for_exit(proc, timeout, since=None):
    """Seconds from since (monotonic s; default now) until the process ended,
    woken by its end itself (a pidfd); None if it did not end within timeout."""
    start = time.monotonic() if since is None else since
    if proc.poll() is not None:
        return time.monotonic() - start
    fd = os.pidfd_open(proc.pid)
    try:
        poller = select.poll()
        poller.register(fd, select.POLLIN)
        left = start + timeout - time.monotonic()
        if not poller.poll(max(0, int(left * 1000))):
            return None
        ended = time.monotonic()
    finally:
        os.close(fd)
    proc.poll()
    return ended - start


def printed_line(proc, timeout=30.0):
    """The game's stdout (a pipe) up to the end of its first line, read as it
    comes: the score line, the moment it is printed."""
    fd, out = proc.stdout.fileno(), b""
    end = time.monotonic() + timeout
    while not out.endswith(b"\n"):
        left = end - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise AssertionError("no score line in %.0f s: %r" % (timeout, out))
        chunk = os.read(fd, 4096)
        if not chunk:
            raise AssertionError("the game ended (status %s) before its score line: %r" % (proc.wait(), out))
        out += chunk
    return out.decode()


LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lsan.supp")


def with_leak_detection(env, suppressions=LSAN_SUPPRESSIONS):
    """In a sanitized build LeakSanitizer is on: tests/lsan.supp names what SDL,
    D-Bus and Xlib keep until exit, and nothing of the game's own."""
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=1"
    env["LSAN_OPTIONS"] = "suppressions=%s:print_suppressions=0" % suppressions
    return env


# The base directories the game, SDL, Mesa, fontconfig and Wine look up: where
# each lies under HOME when unset, and in a test's own folder.
BASE_DIRS = (("XDG_CONFIG_HOME", ".config", "config"), ("XDG_DATA_HOME", ".local/share", "data"),
             ("XDG_STATE_HOME", ".local/state", "state"), ("XDG_CACHE_HOME", ".cache", "cache"))


def _callers_dirs():
    """The caller's HOME and the directories in it a program keeps things in: its
    base directories (as set, or their places under HOME) and its pictures."""
    homes = {h for h in (os.environ.get("HOME"), pwd.getpwuid(os.getuid()).pw_dir) if h and h.startswith("/")}
    dirs = set()
    for home in homes:
        dirs.update(os.path.join(home, sub) for _, sub, _ in BASE_DIRS)
        dirs.add(os.path.join(home, "Pictures"))
    dirs.update(os.environ[var] for var, _, _ in BASE_DIRS if os.environ.get(var, "").startswith("/"))
    return {os.path.realpath(h) for h in homes}, {os.path.realpath(d) for d in dirs}


CALLERS_HOMES, CALLERS_DIRS = _callers_dirs()


def own_home(env, folder):
    """env with HOME and every base directory in folder (HOME in folder/home, the
    others beside it: config, data, state, cache): the player's settings, best
    scores and pictures, and what the libraries under the game keep, never the
    caller's own. Each is made by what writes there, as whichever user it runs
    as. A test that wants one elsewhere sets it afterwards."""
    env["HOME"] = os.path.join(folder, "home")
    for var, _, sub in BASE_DIRS:
        env[var] = os.path.join(folder, sub)
    return env


_scratch_home = []


def isolated_env(base=None, folder=None):
    """base (default: this process's environment) with a HOME of its own (see
    own_home) in folder, or in one temporary folder this process shares, removed
    at exit."""
    if folder is None:
        if not _scratch_home:
            _scratch_home.append(tempfile.mkdtemp(prefix="pengorm-home-"))
            atexit.register(shutil.rmtree, _scratch_home[0], True)
        folder = _scratch_home[0]
    return own_home(dict(os.environ if base is None else base), folder)


def refuse_callers_home(env):
    """env, or Failed if its HOME or a base directory is the caller's own (or lies in
    one the caller keeps things in): whatever a test starts writes only its own."""
    for var in ["HOME"] + [var for var, _, _ in BASE_DIRS]:
        value = env.get(var)
        if value is None:
            continue
        path = os.path.realpath(value)
        if path in CALLERS_HOMES or any(path == d or path.startswith(d + "/") for d in CALLERS_DIRS):
            raise Failed("%s=%s is the caller's own: a test starts its programs with isolated_env" % (var, value))
    return env


def run(argv, env=None, **kw):
    """subprocess.run of a program a test starts, with env (default: isolated_env())
    refused if it leaves the caller's files in reach."""
    return subprocess.run(argv, env=refuse_callers_home(isolated_env() if env is None else env), **kw)


def popen(argv, env=None, **kw):
    """subprocess.Popen, as run."""
    return subprocess.Popen(argv, env=refuse_callers_home(isolated_env() if env is None else env), **kw)


def pengorm_binary():
    return os.environ.get("PENGORM_BIN") or os.path.join(os.path.dirname(__file__), "../../build/pengorm")


class Failed(AssertionError):
    """A case's own failure: what the game did was not what the case wants."""


def captured(stream):
    """A property of a Game: what it wrote to stream, as wait() kept it or, with an
    output_dir, read from its file at any time."""
    def get(self):
        kept, path = getattr(self, "_" + stream, None), getattr(self, stream + "_path", None)
        if kept is not None or path is None:
            return kept
        with open(path, errors="replace") as f:
            return f.read()

    def put(self, text):
        setattr(self, "_" + stream, text)
    return property(get, put)


SCORE = "Your Score: "  # how the game's score line begins, on every PC


class Game:
    """The built game started in a directory holding the given files: a new
    temporary one, removed on close, or cwd. With log_frames, the game writes
    the time of each frame it shows (at the retrace that ends it,
    CLOCK_MONOTONIC ns, as time.monotonic_ns) and that retrace's number on the
    game's own clock to a log. Its stdout and stderr
    are pipes (proc.stdout, proc.stderr), or, with output_dir, files there that
    self.stdout and self.stderr read at any time. What an environment or a
    launcher may do to it: extra_env (a None value unsets the variable), a
    prepare(dir) before it starts, descriptors closed in it, another user
    (then its binary and the suppressions are copied into output_dir), a
    session of its own, and in_child() run in it just before it starts. The
    player's settings and best scores are kept in output_dir, else in its
    directory (see own_home), unless extra_env names them."""

    def __init__(self, files, display=None, audio_file=None, extra_env=None, log_frames=False, binary=None,
                 stdin=False, args=(), cwd=None, prepare=None, close=(), user=None, in_child=None,
                 new_session=False, output_dir=None):
        self.dir = cwd or tempfile.mkdtemp(prefix="pengorm-real-")
        self.own_dir = cwd is None
        self.frame_log = os.path.join(self.dir, "frames.txt") if log_frames else None
        for name, data in (files or {}).items():
            if name.endswith("/"):  # a directory where a file is looked for
                os.mkdir(os.path.join(self.dir, name))
                continue
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)
        if prepare:
            prepare(self.dir)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_AUDIODRIVER")}
        if display:
            env["DISPLAY"] = display
        if audio_file:
            env["SDL_AUDIODRIVER"] = "disk"
            env["SDL_DISKAUDIOFILE"] = audio_file
        else:
            env["SDL_AUDIODRIVER"] = "dummy"
        binary = os.path.abspath(binary or pengorm_binary())
        account = pwd.getpwnam(user) if user else None
        suppressions = LSAN_SUPPRESSIONS
        if account:  # the build tree may lie where that user cannot go (CI clones as root)
            binary = shutil.copy2(binary, output_dir)
            suppressions = shutil.copy2(LSAN_SUPPRESSIONS, output_dir)
        with_leak_detection(env, suppressions)
        own_home(env, output_dir or self.dir)
        if self.frame_log:
            env["PENGORM_FRAME_LOG"] = self.frame_log
        env.update(extra_env or {})
        env = refuse_callers_home({k: v for k, v in env.items() if v is not None})

        def child():
            if account:
                os.setgroups([])
                os.setgid(account.pw_gid)
                os.setuid(account.pw_uid)
            for fd in close:
                os.close(fd)
            if in_child:
                in_child()

        self.stdout_path = os.path.join(output_dir, "stdout") if output_dir else None
        self.stderr_path = os.path.join(output_dir, "stderr") if output_dir else None
        out = open(self.stdout_path, "wb") if output_dir else subprocess.PIPE
        err = open(self.stderr_path, "wb") if output_dir else subprocess.PIPE
        self.started = time.monotonic()
        try:
            self.proc = popen([binary] + list(args), cwd=self.dir, env=env,
                                         stdin=subprocess.PIPE if stdin else subprocess.DEVNULL if output_dir else None,
                                         stdout=out, stderr=err, start_new_session=new_session,
                                         preexec_fn=child if account or close or in_child else None)
        finally:
            if output_dir:
                out.close()
                err.close()

    def wait(self, timeout=30):
        """The exit status; stdout and stderr read to their end."""
        out, err = self.proc.communicate(timeout=timeout)
        if out is not None:
            self.stdout, self.stderr = out.decode(errors="replace"), err.decode(errors="replace")
        return self.proc.returncode

    def exit_status(self, limit):
        """The exit status, which must come within limit seconds of the start."""
        try:
            self.proc.wait(max(0.0, limit - (time.monotonic() - self.started)))
        except subprocess.TimeoutExpired:
            raise Failed("still running after %.0f s" % limit)
        return self.proc.returncode

    def ended_within(self, limit):
        """The exit status, which must come within limit seconds from now."""
        took = wait_for_exit(self.proc, limit)
        if took is None:
            raise Failed("still running %.1f s after it was asked to end" % limit)
        return self.proc.returncode

    stdout = captured("stdout")
    stderr = captured("stderr")

    def proc_field(self, table, field):
        """A number from /proc/PID/TABLE: VmHWM (KiB) from status, rchar (bytes) from io."""
        with open("/proc/%d/%s" % (self.proc.pid, table)) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        raise Failed("no %s for the game" % field)

    def logged_frames(self):
        """(host ns, retrace number) of each frame shown so far, from the frame log."""
        try:
            with open(self.frame_log) as f:
                lines = f.read().split("\n")
        except FileNotFoundError:
            return []
        return [tuple(int(field) for field in line.split()) for line in lines[:-1]  # whole lines only
                if line and not line.startswith("#")]

    def frames(self):
        """The host times (ns) of the frames shown so far."""
        return [ns for ns, _ in self.logged_frames()]

    def retraces(self):
        """The retrace each frame shown so far was on, on the game's own clock."""
        return [retrace for _, retrace in self.logged_frames()]

    def wait_for_frames(self, n, timeout=15.0):
        """Waits until the game has shown n frames; their times (ns)."""
        end = time.monotonic() + timeout
        while True:
            times = self.frames()
            if len(times) >= n:
                return times
            if self.proc.poll() is not None:
                raise AssertionError("the game ended after %d frames, before %d" % (len(times), n))
            if time.monotonic() > end:
                raise AssertionError("%d frames in %.0f s, not %d" % (len(times), timeout, n))
            time.sleep(0.002)

    def kill(self):
        if self.proc.poll() is None:
            stop(self.proc)
            self.proc.communicate()

    def close(self):
        self.kill()
        if getattr(self, "own_dir", True):  # a subclass may set up its own directory
            shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()



FADE_S = 0.64  # the opening text screen's fade-out, from the window's opening: 64 steps of 10 ms
FADE_TRIES = 6


def in_the_fade(sent_s, frames_ns):
    """Whether an input handed on at sent_s (monotonic s, once the X server or
    SDL had it) came in the first half of the opening fade, by the first frame's
    time in the frame log: then it waits in the keyboard buffer at the first
    frame's look however slowly a loaded host passes it on (320 ms are left for
    that). One sent later is no evidence either way, and the game is played again
    (at most FADE_TRIES times)."""
    return bool(frames_ns) and sent_s < frames_ns[0] / 1e9 - FADE_S / 2


def played_in_the_fade(start, send, what):
    """A game whose input came in the fade's first half (see in_the_fade):
    start() starts one and returns (game, window), send(game, window) hands the
    input on; a game it reached too late is closed and played again."""
    for _ in range(FADE_TRIES):
        game, window = start()
        send(game, window)
        if in_the_fade(time.monotonic(), game.wait_for_frames(1)):
            return game, window
        game.close()
    raise AssertionError("%s never came in the fade's first half in %d games" % (what, FADE_TRIES))
