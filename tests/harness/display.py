"""An X server of the test's own (Xvfb), and test cases that get one each or
share one per class."""
import os
import subprocess
import unittest

from harness.process import popen, stop
from harness.screen import Screen


class Xvfb:
    """An Xvfb of our own (1024x768), stopped on exit."""

    def __init__(self, width=1024, height=768):
        read_fd, write_fd = os.pipe()
        self.proc = popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        stop(self.proc)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class EachOnXvfb(unittest.TestCase):
    """Test cases that each get an Xvfb of their own (self.x) and a connection to it (self.screen)."""

    def setUp(self):
        self.x = Xvfb()
        self.addCleanup(self.x.close)
        self.screen = Screen(self.x.name)
        self.addCleanup(self.screen.d.close)


class OnXvfb(unittest.TestCase):
    """Test cases that share an Xvfb of their own (self.x) and a connection to it (self.screen)."""

    @classmethod
    def setUpClass(cls):
        cls.x = Xvfb()
        cls.screen = Screen(cls.x.name)

    @classmethod
    def tearDownClass(cls):
        cls.x.close()
