"""Debian's weston as the compositor of a test: on the x11 backend in an Xvfb of
its own, drawing with pixman (no GPU), with XWayland if asked, or on the
headless backend, which offers no seat. Each has its own XDG_RUNTIME_DIR; the game reaches it by socket name."""
import os
import shutil
import subprocess
import tempfile
import time

import harness as h


class Weston:
    def __init__(self, backend="x11", xwayland=False):
        self.runtime = tempfile.mkdtemp(prefix="pengorm-weston-")  # mode 0700, as Wayland wants it
        self.socket = "wayland-test"
        self.xvfb = h.Xvfb(1280, 1024) if backend == "x11" else None
        env = h.isolated_env()
        env["XDG_RUNTIME_DIR"] = self.runtime
        env.pop("WAYLAND_DISPLAY", None)
        command = ["weston", "--socket=" + self.socket, "--idle-time=0", "--use-pixman",
                   "--log=" + os.path.join(self.runtime, "weston.log")]
        if self.xvfb:
            env["DISPLAY"] = self.xvfb.name
            command += ["--backend=x11-backend.so", "--width=1024", "--height=768"]
            if xwayland:
                command += ["--xwayland"]
        else:
            env.pop("DISPLAY", None)
            command += ["--backend=headless-backend.so"]
        self.proc = h.popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._wait_for_socket()

    def _wait_for_socket(self, timeout=15.0):
        path = os.path.join(self.runtime, self.socket)
        end = time.monotonic() + timeout
        while not os.path.exists(path):
            if self.proc.poll() is not None or time.monotonic() > end:
                self.close()
                raise AssertionError("weston did not start:\n" + self.log())
            time.sleep(0.01)

    def xwayland_display(self, timeout=15.0):
        """The X display weston's XWayland listens on (it starts the server on the first client)."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for line in self.log().splitlines():
                if "xserver listening on display " in line:
                    return line.rsplit(" ", 1)[1]
            time.sleep(0.01)
        raise AssertionError("weston's XWayland did not start:\n" + self.log())

    def log(self):
        try:
            with open(os.path.join(self.runtime, "weston.log")) as f:
                return f.read()
        except OSError:
            return ""

    def client_env(self, **extra):
        """What a Wayland client of this compositor needs (and no DISPLAY: the game is to use Wayland)."""
        env = {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": self.socket}
        env.update(extra)
        return env

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.xvfb:
            self.xvfb.close()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
