"""The Windows zip under Wine on an Xvfb of its own: unpacked to a scratch folder,
played on crafted boards by keys, ended by Esc, a window close, Ctrl+C in the window
and the console's (SIGINT, which Wine hands on as one); its title names the turn keys; replays
recorded by the Linux build verify under Wine to the same score line and the other
way round; a missing data file is its one line. PENGORM_WINDOWS_BUILD holds the zip
and the Wine prefix (tests/windows/prepare, the windows_zip fixture), which each entry
takes a copy of, so entries run side by side."""
import atexit
import glob
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import zipfile

import harness as h
from harness import png


def windows_build():
    return os.environ["PENGORM_WINDOWS_BUILD"]


# Wine's own programs and libraries in a prefix, which it never writes to once made
WINE_BINARIES = (".dll", ".exe", ".sys", ".drv", ".ocx", ".acm", ".cpl", ".tlb", ".ax", ".ds", ".nls", ".msstyles")
_prefix = []


def wine_prefix():
    """This process's own Wine prefix, made from the prepared one on first use: its
    binaries linked, every other file copied. A prefix has one wineserver, whose windows
    go to the display it started on, so an entry with a prefix of its own runs beside
    the others. Wine rewrites a file with more than one link in place: the registry and
    the other files it writes are copies."""
    if not _prefix:
        made = os.path.join(windows_build(), "wine")
        scratch = os.path.join(windows_build(), "prefixes")
        os.makedirs(scratch, exist_ok=True)
        own = tempfile.mkdtemp(prefix="wine-", dir=scratch)
        shutil.copytree(made, own, symlinks=True, dirs_exist_ok=True, copy_function=_link_or_copy)
        _prefix.append(own)
        atexit.register(_remove_prefix, own)
    return _prefix[0]


def _link_or_copy(src, dst):
    if src.lower().endswith(WINE_BINARIES):
        os.link(src, dst)
    else:
        shutil.copy2(src, dst)


def _remove_prefix(own):
    subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=own), capture_output=True, timeout=60)
    subprocess.run(["wineserver", "-w"], env=dict(os.environ, WINEPREFIX=own), capture_output=True, timeout=60)
    shutil.rmtree(own, ignore_errors=True)


def wine_env(display=None):
    """A Windows PC's environment: no HOME and no XDG_* (Wine maps %APPDATA% and the
    Pictures folder into the prefix), no display but the case's own."""
    env = {k: v for k, v in h.isolated_env().items()
           if k not in ("DISPLAY", "SDL_AUDIODRIVER", "HOME") and not k.startswith("XDG_")}
    env.update(WINEPREFIX=wine_prefix(), WINEDEBUG="-all", SDL_AUDIODRIVER="dummy",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    if display:
        env["DISPLAY"] = display
    return env


def user_folder(*names):
    """A folder of the Windows user's in this process's prefix (C:\\users\\NAME\\...)."""
    users = os.path.join(wine_prefix(), "drive_c", "users")
    (user,) = [u for u in os.listdir(users) if u != "Public"]
    return os.path.join(users, user, *names)


def lines(text):
    """The lines printed, whichever line end: the C library on Windows ends them CR LF."""
    return text.replace("\r\n", "\n")


def turn_up_board():
    """A row of coins just above the head's row, death above that, below it and far
    ahead: a turn up at any of the first 18 frames scores 1, a turn down or none 0.
    Death below keeps a down turn off the random money: the head leaves the board,
    and the screen's memory wraps it round into the free area."""
    b = h.Board()
    x, y = h.START
    for i in range(0, 19):
        b.cell(x + 8 * i, y - 8, h.MONEY)
        b.cell(x + 8 * i, y - 16, h.DEADLY)
        b.cell(x + 8 * i, y + 8, h.DEADLY)
    b.cell(x + 8 * 19, y, h.DEADLY)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": h.level()}


class Unpacked:
    """The zip unpacked into a scratch folder: its one folder, and the exe in it."""

    def __init__(self):
        zips = glob.glob(os.path.join(windows_build(), "pengorm-*-windows-x64.zip"))
        if len(zips) != 1:
            raise AssertionError("not one zip in %s: %r" % (windows_build(), zips))
        self.scratch = tempfile.mkdtemp(prefix="pengorm-windows-")
        with zipfile.ZipFile(zips[0]) as z:
            self.names = sorted(z.namelist())
            z.extractall(self.scratch)
        (top,) = os.listdir(self.scratch)
        self.dir = os.path.join(self.scratch, top)
        self.exe = os.path.join(self.dir, "pengorm.exe")

    def close(self):
        shutil.rmtree(self.scratch, ignore_errors=True)


class Folder:
    """A folder of the given files to start a program in."""

    def __init__(self, files):
        self.dir = tempfile.mkdtemp(prefix="pengorm-windows-play-")
        for name, data in files.items():
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)

    def path(self, name):
        return os.path.join(self.dir, name)

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class Run:
    """A program in a folder, its frames logged (PENGORM_FRAME_LOG) for the tests to wait on."""

    def __init__(self, argv, folder, env):
        self.folder = folder
        self.frame_log = folder.path("frames.txt")
        if os.path.exists(self.frame_log):
            os.remove(self.frame_log)
        env = dict(env, PENGORM_FRAME_LOG=self.frame_log)
        self.proc = h.popen(argv, cwd=folder.dir, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    logged_frames = h.Game.logged_frames
    frames = h.Game.frames
    wait_for_frames = h.Game.wait_for_frames
    wait = h.Game.wait

    def kill(self):
        if self.proc.poll() is None:
            h.stop(self.proc)
            out, err = self.proc.communicate()
            self.stdout, self.stderr = out.decode(errors="replace"), err.decode(errors="replace")


def linux_verify(folder, name):
    env = h.with_leak_detection({k: v for k, v in h.isolated_env().items() if k != "DISPLAY"})
    return h.run([os.path.abspath(h.pengorm_binary()), "--verify", name], cwd=folder, capture_output=True,
                 text=True, timeout=60, env=env)


def wine_run(zip_, cwd, *args):
    return h.run(["wine", zip_.exe] + list(args), cwd=cwd, capture_output=True, text=True, timeout=120,
                 env=wine_env())


class TheZip(unittest.TestCase):
    def setUp(self):
        self.zip = Unpacked()
        self.addCleanup(self.zip.close)

    def test_it_holds_the_game_sdl_the_data_a_readme_and_the_licences_and_answers_version(self):
        top = os.path.basename(self.zip.dir) + "/"
        licences = {  # each file, and words of its licence
            "LICENSE.txt": "", "FONT-LICENSE.txt": "",
            "SDL2-LICENSE.txt": "This software is provided 'as-is'",  # the zlib licence's opening
            "INIH-LICENSE.txt": "Redistribution and use in source and binary forms",
            "STB-LICENSE.txt": "ALTERNATIVE A - MIT License",
            "MINGW-W64-LICENSE.txt": "mingw-w64-libraries/winpthreads/*",
            "GCC-RUNTIME-LICENSE.txt": "GCC RUNTIME LIBRARY EXCEPTION",
        }
        self.assertEqual(self.zip.names, sorted([top] + [top + n for n in (
            "pengorm.exe", "SDL2.dll", "tovkel01.dat", "tovkel02.dat", "README.txt")] + [top + n for n in licences]))
        for name, words in list(licences.items()) + [("README.txt", "INIH-LICENSE.txt")]:
            with open(os.path.join(self.zip.dir, name), "rb") as f:
                text = f.read()
            self.assertIn(words.encode(), text, name)
            self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), name + ": a line not ended CR LF")
        for name in licences:  # README.txt names every licence it ships
            with open(os.path.join(self.zip.dir, "README.txt")) as f:
                self.assertIn(name, f.read())
        run = wine_run(self.zip, self.zip.dir, "--version")
        self.assertEqual((run.returncode, lines(run.stdout)), (0, linux_version()), run.stderr)



@h.table
class MissingData(unittest.TestCase):
    # each data file taken out of the unpacked zip: one line, status 1, before any window
    cases = [
        ("a_missing_picture_is_one_line_and_status_1", "tovkel01.dat"),
        ("a_missing_level_is_one_line_and_status_1", "tovkel02.dat"),
    ]

    def case(self, missing):
        zip_ = Unpacked()
        self.addCleanup(zip_.close)
        os.remove(os.path.join(zip_.dir, missing))
        run = wine_run(zip_, zip_.dir)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(run.stdout, "")
        self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
        self.assertRegex(run.stderr, r"^pengorm: cannot read %s in .*: no such file\r?\n$" % missing)


def linux_version():
    return h.run([h.pengorm_binary(), "--version"], capture_output=True, text=True, check=True).stdout


class OnWine(h.EachOnXvfb):
    """A case with the zip unpacked, an Xvfb of its own, and programs to start in folders."""

    def setUp(self):
        super().setUp()
        self.zip = Unpacked()
        self.addCleanup(self.zip.close)

    def start_wine(self, folder, *args):
        run = Run(["wine", self.zip.exe] + list(args), folder, wine_env(self.x.name))
        self.addCleanup(run.kill)
        return run

    def start_linux(self, folder, *args):
        env = h.with_leak_detection({k: v for k, v in h.isolated_env(folder=folder.dir).items() if k != "DISPLAY"})
        env.update(DISPLAY=self.x.name, SDL_AUDIODRIVER="dummy")
        run = Run([os.path.abspath(h.pengorm_binary())] + list(args), folder, env)
        self.addCleanup(run.kill)
        return run

    def folder(self, files):
        f = Folder(files)
        self.addCleanup(f.close)
        return f

    def finish(self, run, window):
        """The game's end as a player ends it, with Wine's own time to start and to end."""
        return self.screen.finish_game(run, window, timeout=60, poll=3.0, wait=15)

    def play(self, start, key):
        """A turn-up board played with key pressed at frame 3 (or no key); (status, stdout, stderr)."""
        run = start()
        try:
            window = self.screen.find_window(timeout=60)
            run.wait_for_frames(3, timeout=60)
            if key:
                self.screen.keys(window, key)
            status = self.finish(run, window)
        finally:
            run.kill()  # no window left for the next case to find
        return status, lines(run.stdout), run.stderr


class UnderWine(OnWine):
    def test_fullscreen_fills_the_screen_with_the_data_beside_the_exe(self):
        # started in a folder with no data: the zip's own, beside pengorm.exe, is played. Its money
        # and slimes lie where the clock's seed puts them, so the snake may die at any frame from
        # the first: the window stays on the score screen, and the close ends it from there too.
        run = self.start_wine(self.folder({}), "--fullscreen")
        window = self.screen.find_window(timeout=60)
        run.wait_for_frames(1, timeout=60)
        g = window.get_geometry()
        self.assertEqual((g.width, g.height), (1024, 768))  # the Xvfb's whole screen
        self.screen.close_window(window)
        self.assertIsNotNone(h.wait_for_exit(run.proc, 20.0), "still running 20 s after the close")
        self.assertEqual(run.wait(10), 0, run.stderr)
        self.assertRegex(lines(run.stdout), r"^(%s\d+\n)?$" % h.SCORE)  # closed in play, or after the score line

    def test_the_title_names_the_turn_keys_of_the_layout(self):
        # the Xvfb's US layout, as Wine hands it to SDL's Windows keyboard
        run = self.start_wine(self.folder(h.long_board()))
        window = self.screen.find_window(timeout=60)
        run.wait_for_frames(3, timeout=60)
        self.assertEqual(h.window_title(window), "Snake \u2014 Q turns left, [ (right of P) turns right, Esc ends")

    def test_a_replay_of_the_shipped_data_verifies_with_the_data_beside_the_exe(self):
        # recorded by Linux on the same data the zip holds, verified from a folder with none. No key:
        # whatever the clock's seed does with the money and the slimes, the snake, going straight,
        # dies at the latest on the level's wall, and the game ends by itself.
        folder = self.folder({n: open(os.path.join(self.zip.dir, n), "rb").read()
                              for n in ("tovkel01.dat", "tovkel02.dat")})
        run = self.start_linux(folder, "--record", "game.pgr")
        window = self.screen.find_window(timeout=60)
        self.assertEqual(self.finish(run, window), 0, run.stderr)
        self.assertRegex(lines(run.stdout), r"^%s\d+\n$" % h.SCORE)
        empty = tempfile.mkdtemp(prefix="pengorm-windows-empty-")
        self.addCleanup(shutil.rmtree, empty, True)
        shutil.copy(folder.path("game.pgr"), empty)
        verified = wine_run(self.zip, empty, "--verify", "game.pgr")
        self.assertEqual((verified.returncode, lines(verified.stdout), verified.stderr),
                         (0, lines(run.stdout), ""))


@h.table
class CraftedBoard(OnWine):
    # the zip's own data beside the exe: the current folder's comes first
    cases = [
        ("q_turns_up_and_scores_1", "q", 1),
        ("the_key_right_of_p_turns_down_and_scores_0", "bracketleft", 0),
        ("no_key_scores_0", None, 0),
    ]

    def case(self, key, score):
        folder = self.folder(turn_up_board())
        status, out, err = self.play(lambda: self.start_wine(folder), key)
        self.assertEqual((status, out), (0, h.SCORE + "%d\n" % score), err)


@h.table
class Ended(OnWine):
    # Esc ends the game into its end; a close and Ctrl+C end it at once, as on Linux. Wine
    # hands a SIGINT to a console program as the console's Ctrl+C (its control handler).
    cases = [
        ("esc_ends_it_to_its_score_line", "Escape", 0, h.SCORE + "0\n"),
        ("a_window_close_ends_it_at_once", "close", 0, ""),
        ("ctrl_c_in_the_window_ends_it_with_130", "ctrl+c", 130, ""),
        ("sigint_ends_it_with_130", "SIGINT", 130, ""),
    ]

    def case(self, how, status, printed):
        run = self.start_wine(self.folder(h.long_board()))
        try:
            window = self.screen.find_window(timeout=60)
            run.wait_for_frames(3, timeout=60)
            if how == "close":
                self.screen.close_window(window)
            elif how == "SIGINT":
                run.proc.send_signal(signal.SIGINT)
            else:
                self.screen.keys(window, how)
            if how == "Escape":
                self.assertEqual(self.finish(run, window), status, run.stderr)
            else:
                self.assertIsNotNone(h.wait_for_exit(run.proc, 20.0), "still running 20 s after " + how)
                self.assertEqual(run.wait(10), status, run.stderr)
        finally:
            run.kill()
        self.assertEqual(lines(run.stdout), printed)


class AsAWindowsPc(OnWine):
    """The zip's own places on a PC with no HOME and no XDG_*: the best scores and
    the settings file in %APPDATA%\\pengorm\\, Print's pictures in the Pictures folder.
    A sound card of SDL's (its disk driver), so that nothing need be said on stderr."""

    def start_wine(self, folder, *args):
        run = Run(["wine", self.zip.exe] + list(args), folder,
                  dict(wine_env(self.x.name), SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=folder.path("sound.raw")))
        self.addCleanup(run.kill)
        return run

    @staticmethod
    def said(stderr):
        """What the game said on stderr: all but the disk driver's own two lines, which say where it writes."""
        return [line for line in lines(stderr).splitlines() if not line.startswith("CRITICAL: ")]

    def test_a_finished_game_says_nothing_on_stderr_and_scores_lists_it(self):
        folder = self.folder(turn_up_board())
        status, out, err = self.play(lambda: self.start_wine(folder), "q")
        self.assertEqual((status, out, self.said(err)), (0, h.SCORE + "1\n", []))
        listed = wine_run(self.zip, folder.dir, "--scores")
        self.assertEqual((listed.returncode, listed.stderr), (0, ""))
        (line,) = lines(listed.stdout).splitlines()
        self.assertRegex(line, r"^ 1      1  \d{4}-\d\d-\d\d \d\d:\d\d:\d\d  C:\\users\\[^\\]+\\AppData\\Roaming"
                               r"\\pengorm\\\d{8}-\d{6}\.pgr$")
        (replay,) = [f for f in os.listdir(user_folder("AppData", "Roaming", "pengorm")) if f.endswith(".pgr")]
        kept = linux_verify(folder.dir, user_folder("AppData", "Roaming", "pengorm", replay))  # the board's data there
        self.assertEqual((kept.returncode, kept.stdout), (0, h.SCORE + "1\n"), kept.stderr)

    def test_a_settings_file_in_appdata_binds_a_key_that_steers(self):
        os.makedirs(user_folder("AppData", "Roaming", "pengorm"))
        with open(user_folder("AppData", "Roaming", "pengorm", "pengorm.conf"), "w") as f:
            f.write("left = Left\r\n")
        folder = self.folder(turn_up_board())
        status, out, err = self.play(lambda: self.start_wine(folder), "Left")
        self.assertEqual((status, out, self.said(err)), (0, h.SCORE + "1\n", []))

    def test_print_saves_a_png_in_the_pictures_folder(self):
        run = self.start_wine(self.folder(h.long_board()))
        window = self.screen.find_window(timeout=60)
        run.wait_for_frames(3, timeout=60)
        self.screen.keys(window, "Print")
        pictures = user_folder("Pictures")
        deadline = time.monotonic() + 30
        while not [f for f in os.listdir(pictures) if f.endswith(".png")]:
            self.assertLess(time.monotonic(), deadline, "no picture in %s" % pictures)
            time.sleep(0.1)
        self.screen.keys(window, "Escape")
        self.assertEqual(self.finish(run, window), 0, run.stderr)
        (name,) = os.listdir(pictures)  # whole: no temporary beside it
        self.assertRegex(name, r"^pengorm-\d{4}-\d\d-\d\d-\d{6}\.png$")
        self.assertEqual(lines(run.stdout).splitlines()[0],
                         "pengorm: picture saved: C:\\users\\%s\\Pictures\\%s" % (os.path.basename(user_folder()), name))
        width, height, rows = png.read_png(os.path.join(pictures, name), "RGB")
        self.assertEqual((width, height), (1600, 1200))
        self.assertEqual(self.said(run.stderr), [])


@h.table
class EndedInTheFade(OnWine):
    # a close or Ctrl+C (SIGINT) in the fade after the score line ends a game that is over,
    # as on Linux: its replay is finished and verifies to the line
    cases = [
        ("a_close_in_the_final_fade_keeps_the_replay_finished", "close", 0),
        ("sigint_in_the_final_fade_keeps_the_replay_finished", "SIGINT", 130),
    ]

    def case(self, how, status):
        folder = self.folder(h.sound_board())  # score 1 in twelve frames, whatever the seed
        run = self.start_wine(folder, "--record", "game.pgr")
        try:
            window = self.screen.find_window(timeout=60)
            line = lines(h.printed_line(run.proc, 60))
            self.assertEqual(line, h.SCORE + "1\n")
            time.sleep(0.1)  # the moment itself
            if how == "close":
                self.screen.close_window(window)
            else:
                run.proc.send_signal(signal.SIGINT)
            self.assertIsNotNone(h.wait_for_exit(run.proc, 20.0), "still running 20 s after " + how)
            self.assertEqual(run.wait(10), status, run.stderr)
        finally:
            run.kill()
        verified = linux_verify(folder.dir, "game.pgr")
        self.assertEqual((verified.returncode, verified.stdout, verified.stderr), (0, line, ""))


@h.table
class ReplayAcross(OnWine):
    cases = [
        ("recorded_on_linux_verifies_under_wine", "linux", "wine"),
        ("recorded_under_wine_verifies_on_linux", "wine", "linux"),
    ]

    def case(self, recorder, verifier):
        folder = self.folder(turn_up_board())
        start = self.start_linux if recorder == "linux" else self.start_wine
        status, printed, err = self.play(lambda: start(folder, "--record", "game.pgr"), "q")
        self.assertEqual((status, printed), (0, h.SCORE + "1\n"), err)
        if verifier == "wine":
            run = wine_run(self.zip, folder.dir, "--verify", "game.pgr")
        else:
            run = linux_verify(folder.dir, "game.pgr")
        self.assertEqual((run.returncode, lines(run.stdout), run.stderr), (0, printed, ""))


if __name__ == "__main__":
    unittest.main()
