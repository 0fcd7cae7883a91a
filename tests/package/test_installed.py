"""The build installed into a scratch prefix (cmake --install --prefix, with a
space in it) and started from its menu entry as a menu does (gio launch), by a
user whose PATH does not hold the installed command's directory: root's."""
import ctypes
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from Xlib import X

import harness as h

ID = "se.pengorm.pengorm"
ROOT_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"  # Debian's for root: no /usr/games
HANG = 60.0  # a guard against a hang, not a bound on how long anything takes
PR_SET_CHILD_SUBREAPER = 36


def wait_for_child(pid, timeout):
    """The exit status of an orphan this process adopted, or None if it is still running."""
    end = time.monotonic() + timeout
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        if time.monotonic() >= end:
            return None
        time.sleep(0.01)


class Installed(unittest.TestCase):
    def test_the_menu_entry_starts_the_installed_game_with_roots_path(self):
        build = os.environ["PENGORM_BUILD_DIR"]
        prefix = os.path.join(tempfile.mkdtemp(prefix="pengorm-install-"), "a prefix")
        self.addCleanup(shutil.rmtree, os.path.dirname(prefix), True)
        out = h.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        entry = os.path.join(prefix, "share/applications/%s.desktop" % ID)
        with open(entry) as f:
            execs = [line for line in f.read().splitlines() if line.startswith("Exec=")]
        self.assertEqual(execs, ['Exec="%s/bin/pengorm"' % prefix])  # quoted: the path has a space

        # gio hands the game on and exits; the game, orphaned, comes to this process.
        libc = ctypes.CDLL(None, use_errno=True)
        self.assertEqual(libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0)
        self.addCleanup(libc.prctl, PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)
        home = tempfile.mkdtemp(prefix="pengorm-home-")
        self.addCleanup(shutil.rmtree, home, True)
        with h.Xvfb() as x:
            env = {"PATH": ROOT_PATH, "HOME": home, "DISPLAY": x.name, "SDL_AUDIODRIVER": "dummy",
                   "LANG": "C.UTF-8"}
            h.with_leak_detection(env)
            err = os.path.join(os.path.dirname(prefix), "stderr")  # gio's, then the game's: it is handed on
            with open(err, "wb") as f:
                launched = h.run(["gio", "launch", entry], env=env, cwd=home, stdout=subprocess.DEVNULL,
                                          stderr=f, timeout=HANG)
            self.assertEqual(launched.returncode, 0)
            screen = h.Screen(x.name)
            w = screen.find_window(timeout=HANG)
            (pid,) = w.get_full_property(screen.d.get_atom("_NET_WM_PID"), X.AnyPropertyType).value
            status = []

            def kill_if_running():
                if not status or status[0] is None:  # not yet reaped
                    os.kill(pid, 9)
                    wait_for_child(pid, HANG)
            self.addCleanup(kill_if_running)
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                self.assertEqual(f.read().split(b"\0")[0].decode(), os.path.join(prefix, "bin/pengorm"))
            screen.close_window(w)
            status.append(wait_for_child(pid, HANG))
            self.assertEqual(status, [0])
        with open(err) as f:
            said = f.read().splitlines()
        self.assertEqual([line for line in said if not line.startswith("pengorm: no audio device")], [], said)


if __name__ == "__main__":
    unittest.main()
