"""The Debian package as a player gets it: built the way ./run package builds
it, unpacked into a scratch root with dpkg -x (nothing is installed), checked
by Debian's validators, and played from a directory that has nothing to do
with it."""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "../.."))
import harness as h  # the Xvfb of the real-window tests
from harness.png import read_png

ID = "se.pengorm.pengorm"
SIZES = (16, 24, 32, 48, 64, 128, 256)


def run(*command, **kw):
    return h.run(list(command), capture_output=True, text=True, **kw)


class Unpacked(unittest.TestCase):
    """A package (`package`, as dist/make-package names it), built and unpacked
    into a scratch root (self.root) for the class."""
    package = "pengorm"
    cmake_args = []

    @classmethod
    def setUpClass(cls):
        build = os.environ.get("PENGORM_PACKAGE_BUILD") or tempfile.mkdtemp(prefix="pengorm-package-")
        extra = os.environ.get("PENGORM_PACKAGE_CMAKE_ARGS", "").split() + cls.cmake_args
        # at the lowest priority: nothing waits on the package's build, so it takes what the others leave
        made = run("nice", "-n", "19", os.path.join(SOURCE, "dist/make-package"), build, *extra,
                   env=dict(h.isolated_env(), PENGORM_PACKAGE=cls.package))
        if made.returncode != 0:
            raise AssertionError("dist/make-package failed:\n" + made.stdout + made.stderr)
        cls.deb = made.stdout.split()[-1]
        cls.root = tempfile.mkdtemp(prefix="pengorm-root-")
        h.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.root, relative)


class Package(Unpacked):
    def test_the_control_fields_name_the_game_section_games_and_the_sdl_and_curl_runtimes(self):
        fields = {}
        for line in run("dpkg-deb", "--field", self.deb).stdout.splitlines():
            if line[:1] not in (" ", ""):
                key, _, value = line.partition(":")
                fields[key] = value.strip()
        self.assertEqual(fields["Package"], "pengorm")
        self.assertEqual(fields["Section"], "games")
        depends = [d.split()[0] for d in fields["Depends"].split(",")]
        self.assertIn("libsdl2-2.0-0", depends)
        self.assertIn("libcurl4", depends)  # the world board's client
        self.assertIn("libc6", depends)
        self.assertFalse([d for d in depends if d.endswith("-dev")], depends)

    def test_lintian_reports_no_error(self):
        out = run("lintian", "--fail-on", "error", "--tag-display-limit", "0", self.deb)
        print("\nlintian:\n" + (out.stdout + out.stderr).strip(), file=sys.stderr)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertFalse([line for line in out.stdout.splitlines() if line.startswith("E:")], out.stdout)

    def test_every_installed_file_is_where_a_desktop_looks(self):
        files = ["usr/games/pengorm", "usr/share/pengorm/tovkel01.dat", "usr/share/pengorm/tovkel02.dat",
                 "usr/share/applications/%s.desktop" % ID, "usr/share/metainfo/%s.metainfo.xml" % ID,
                 "usr/share/man/man6/pengorm.6.gz", "usr/share/doc/pengorm/copyright",
                 "usr/share/doc/pengorm/changelog.gz"]
        files += ["usr/share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, ID) for s in SIZES]
        for f in files:
            with self.subTest(file=f):
                self.assertTrue(os.path.isfile(self.path(f)))
        self.assertTrue(os.access(self.path("usr/games/pengorm"), os.X_OK))

    def test_the_desktop_entry_validates_and_starts_the_command(self):
        entry = self.path("usr/share/applications/%s.desktop" % ID)
        out = run("desktop-file-validate", entry)
        self.assertEqual((out.returncode, out.stdout + out.stderr), (0, ""))
        with open(entry) as f:
            lines = f.read().splitlines()
        for wanted in ("Exec=/usr/games/pengorm", "Icon=" + ID, "Terminal=false", "Categories=Game;ArcadeGame;"):
            self.assertIn(wanted, lines)
        self.assertTrue([line for line in lines if line.startswith("Keywords=")])

    def test_the_metainfo_validates_with_no_warning(self):
        out = run("appstreamcli", "validate", "--no-net", "--pedantic",
                  self.path("usr/share/metainfo/%s.metainfo.xml" % ID))
        print("\nappstreamcli:\n" + out.stdout.strip(), file=sys.stderr)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertFalse([line for line in out.stdout.splitlines() if line[:2] in ("E:", "W:", "I:", "P:")],
                         out.stdout)

    def test_the_manual_renders_with_no_warning(self):
        env = dict(h.isolated_env(), MANWIDTH="80", LC_ALL="C.UTF-8")
        out = run("man", "--warnings", "-l", self.path("usr/share/man/man6/pengorm.6.gz"), env=env)
        self.assertEqual((out.returncode, out.stderr), (0, ""))
        for section in ("SYNOPSIS", "KEYS", "OPTIONS", "FILES", "ENVIRONMENT", "EXIT STATUS"):
            self.assertIn("\n" + section + "\n", out.stdout)
        self.assertIn("--fullscreen", out.stdout)

    def test_the_icons_are_the_sprites_scaled_by_whole_pixels(self):
        for size in SIZES:
            with self.subTest(size=size):
                icon = self.path("usr/share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, ID))
                width, height, rows = read_png(icon)
                self.assertEqual((width, height), (size, size))
                self.assertLess(os.path.getsize(icon), size * size * 4 // 2)  # compressed
                if size == 256:
                    self.assertLessEqual(os.path.getsize(icon), 20 * 1024)
                scale = size // 16 if size % 16 == 0 else size // 24
                for y in range(size):
                    for x in range(size):
                        if rows[y][x] != rows[y - y % scale][x - x % scale]:
                            self.fail("pixel (%d, %d) differs within its %dx%d block" % (x, y, scale, scale))
                alphas = {p[3] for row in rows for p in row}
                self.assertEqual(alphas, {0, 255})  # the floor shows through; nothing is blended

    def test_the_unpacked_game_plays_from_an_unrelated_directory(self):
        game = self.path("usr/games/pengorm")
        version = run(game, "--version")
        self.assertEqual((version.returncode, version.stdout.split()[0]), (0, "pengorm"))

        elsewhere = tempfile.mkdtemp(prefix="pengorm-elsewhere-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        fd, audio = tempfile.mkstemp(prefix="pengorm-audio-", suffix=".raw")
        os.close(fd)
        self.addCleanup(os.unlink, audio)
        home, kept = tempfile.mkdtemp(prefix="pengorm-home-"), tempfile.mkdtemp(prefix="pengorm-kept-")
        for d in (home, kept):
            self.addCleanup(shutil.rmtree, d, True)
        with h.Xvfb() as x:
            env = {k: v for k, v in os.environ.items() if not k.startswith(("SDL_", "XDG_"))}
            h.own_home(env, kept)  # the best scores elsewhere: HOME is watched for what else is written
            env.update(DISPLAY=x.name, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio, HOME=home)
            h.with_leak_detection(env)
            proc = h.popen([game], cwd=elsewhere, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            try:
                out = b""
                deadline = time.monotonic() + 60  # the snake meets a wall of the shipped level in about 5 s
                while h.SCORE.encode() not in out and proc.poll() is None and time.monotonic() < deadline:
                    ready, _, _ = select.select([proc.stdout], [], [], deadline - time.monotonic())
                    if ready:
                        out += os.read(proc.stdout.fileno(), 256)
            finally:
                h.stop(proc, 10)
                err = proc.stderr.read()
        self.assertIn(h.SCORE.encode(), out, err.decode(errors="replace"))
        self.assertEqual(os.listdir(elsewhere), [])  # it wrote nothing where it was started,
        self.assertEqual([f for _, _, files in os.walk(home) for f in files], [])  # nor under HOME
        self.assertGreater(os.path.getsize(audio), 48000 * 2)  # a second or more of sound went to the "card"


if __name__ == "__main__":
    unittest.main()
