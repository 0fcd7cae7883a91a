"""The built page served by the board's server, under its Content-Security-Policy,
in headless Chromium: it loads, plays a game to its score line and sends
nothing the policy refuses (a refusal is a console error)."""
import os
import shutil
import tempfile
import unittest
import urllib.request

import harness as h
from harness import browser as b
from board_process import Server


class PageUnderItsPolicy(unittest.TestCase):
    def test_loads_and_plays_with_no_console_errors(self):
        root = tempfile.mkdtemp(prefix="pengorm-server-page-")
        self.addCleanup(shutil.rmtree, root, True)
        s = Server(root, args=["--site", b.site_dir()])
        self.addCleanup(s.close)
        url = "http://127.0.0.1:%d/" % s.port
        with urllib.request.urlopen(url) as r:
            policy = r.headers["Content-Security-Policy"]
        self.assertIn("script-src 'self' 'wasm-unsafe-eval'", policy)
        self.assertNotIn("'unsafe-inline'", policy)
        self.assertNotIn("'unsafe-eval' ", policy.replace("'wasm-unsafe-eval'", ""))

        browser = b.Browser()
        self.addCleanup(browser.close)
        browser.open(url)
        self.assertEqual(browser.evaluate("snake.when('ready')"), "ready")
        browser.key(*b.KEYS["space"])
        self.assertEqual(browser.evaluate("snake.when('playing')"), "playing")
        self.assertTrue(browser.wait_for_console(h.SCORE, 60).startswith(h.SCORE))
        self.assertEqual(browser.errors(), [])
        self.assertEqual(s.stop(), 0)


if __name__ == "__main__":
    unittest.main()
