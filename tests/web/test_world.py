"""The page and the world board, in headless Chromium against the real
pengorm-server serving the page (one origin), on a port and state of its own.
The page plays a crafted board, which the server has not got (it keeps the
shipped data): the game sent carries its data. Sent under a name, it is
listed in World's best, and watched from there to the same score line. With no
board (the server stopped, or a static host), the page plays and the panel
says so in one line."""
import re
import shutil
import unittest

import harness as h
from harness import browser as b
import test_web_replays
from real.test_replays import coin_board
from real.test_world import board

R = ("KeyR", "r", "r", 82)
UNREACHABLE = "the world board cannot be reached"
NAME = "<b>Åsa</b> & co"  # text, never markup


def said_when(test):
    """The panel's line once `test` (a JavaScript expression of t, the line) holds."""
    return """new Promise((resolve) => {
        const check = () => {
            const t = document.getElementById('world-said').textContent;
            if (%s) resolve(t); else setTimeout(check, 20);
        };
        check();
    })""" % test


class WorldBoardInThePage(b.BrowserTest):
    def setUp(self):
        self.site = b.site_copy(coin_board())
        self.addCleanup(shutil.rmtree, self.site, True)

    def open(self, url):
        self.browser.open("about:blank")
        self.browser.open(url)
        self.assertEqual(self.browser.evaluate("snake.when('ready')"), "ready")

    play = test_web_replays.ReplaysInThePage.play_steered_game  # a game steered at frames of its own: its line

    def listed(self):
        return self.browser.evaluate("[...document.querySelectorAll('#world-list li span')].map((s) => s.textContent)")

    def test_a_game_sent_is_listed_and_watched_from_there_to_the_same_score_line(self):
        _, url = board(self.addCleanup, site=self.site)
        self.open(url + "/")
        self.assertEqual(self.browser.evaluate(said_when("t !== ''")), "no games on the world board for this level yet")
        self.assertTrue(self.browser.evaluate("document.getElementById('world-send').disabled"))
        line = self.play()
        self.browser.evaluate("""(() => {
            const name = document.getElementById('world-name');
            name.value = %r;
            name.dispatchEvent(new Event('change'));
            document.getElementById('world-send').click();
        })()""" % NAME)
        self.assertEqual(self.browser.evaluate(said_when("t.startsWith('sent') || t.startsWith('not')"), 60),
                         "sent: rank 1 on the world board")
        self.assertTrue(self.browser.evaluate("document.getElementById('world-send').disabled"))
        score = line[len(h.SCORE):]
        self.browser.evaluate("""new Promise((resolve) => {
            const check = () => document.querySelector('#world-list li') ? resolve() : setTimeout(check, 20);
            check();
        })""")
        (entry,) = self.listed()
        self.assertRegex(entry, r"^1\. %s %s \d{4}-\d\d-\d\d$" % (re.escape(NAME), score))
        self.assertIsNone(self.browser.evaluate("document.querySelector('#world b')"))
        self.assertEqual(self.browser.errors(), [])

        # a new visit: the name kept, the board as it was; Watch loads the game, R plays it
        self.open(url + "/")
        self.assertEqual(self.browser.evaluate("document.getElementById('world-name').value"), NAME)
        self.browser.evaluate("""new Promise((resolve) => {
            const check = () => {
                const watch = document.querySelector('#world-list li button');
                if (watch) { watch.click(); resolve(); } else setTimeout(check, 20);
            };
            check();
        })""")
        self.browser.evaluate("""new Promise((resolve) => {
            const check = () => Module.page.replays.loaded ? resolve() : setTimeout(check, 20);
            check();
        })""")
        self.assertIn("from the world board", self.overlay())
        self.browser.key(*R)
        self.assertEqual(self.browser.evaluate("snake.when('playing')"), "playing")
        self.assertEqual(self.browser.wait_for_console("replay: ", 30),
                         "replay: the replay played to its end: " + line)
        self.assertEqual(self.browser.errors(), [])

    def test_with_the_board_stopped_the_page_plays_and_the_panel_says_so(self):
        server, url = board(self.addCleanup, site=self.site)
        self.open(url + "/")
        self.assertEqual(self.browser.evaluate(said_when("t !== ''")), "no games on the world board for this level yet")
        self.assertEqual(server.stop(), 0)
        line = self.play()
        self.assertTrue(line.startswith(h.SCORE), line)
        self.assertEqual(self.browser.evaluate(said_when("t === %r" % UNREACHABLE)), UNREACHABLE)
        self.assertEqual(self.listed(), [])
        self.browser.evaluate("document.getElementById('world-name').value = 'ann'; "
                              "document.getElementById('world-send').click()")
        self.assertEqual(self.browser.evaluate(said_when("t !== 'sending…'")), UNREACHABLE)
        self.assertFalse(self.browser.evaluate("document.getElementById('world-send').disabled"))  # to try again

    def test_on_a_static_host_the_page_plays_and_the_panel_says_so(self):
        site = b.Site(coin_board())
        self.addCleanup(site.close)
        self.open(site.url)
        self.assertEqual(self.browser.evaluate(said_when("t !== ''")), UNREACHABLE)
        self.assertTrue(self.play().startswith(h.SCORE))
        self.assertEqual(self.browser.evaluate("document.getElementById('world-said').textContent"), UNREACHABLE)
        self.assertEqual(self.browser.errors(), [])
        # the page's answer names no board, so none was asked: not one failed request in the console
        self.assertEqual(self.browser.evaluate("performance.getEntriesByType('resource')"
                                               ".filter((e) => e.name.includes('/api/')).length"), 0)
        # the player opens the panel: the board is asked now, and cannot be reached
        self.browser.evaluate("document.getElementById('world').open = true")
        self.assertEqual(self.browser.evaluate(
            "new Promise((resolve) => { const check = () => performance.getEntriesByType('resource')"
            ".some((e) => e.name.includes('/api/')) ? resolve(true) : setTimeout(check, 20); check(); })"), True)
        self.assertEqual(self.browser.evaluate("document.getElementById('world-said').textContent"), UNREACHABLE)


if __name__ == "__main__":
    unittest.main()
