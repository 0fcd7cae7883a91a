"""The page in headless Chromium: the built site served from a temporary copy
with crafted data files, the keys typed through the DevTools protocol, the
speaker recorded inside the page from the worklet's output."""
import os
import re
import statistics
import unittest

import harness as h  # the desktop's crafted boards and audio analysis
from harness import browser as b
from harness import long_board, sound_board, turn_board  # the desktop's scenarios

RETRACE_MS = 14.268123
FRAME_MS = 5 * RETRACE_MS  # five retrace periods


class InTheBrowser(b.BrowserTest):
    def load(self, files):
        """The page on a site of these data files, at its start screen."""
        site = self.load_site(files)
        self.assertEqual(self.overlay(), "click or press a key to play")
        self.addCleanup(self.assertNoErrors)

    def assertNoErrors(self):
        self.assertEqual(self.browser.errors(), [])

    def play(self):
        """A key on the start (or play-again) screen: the game begins."""
        self.browser.key(*b.KEYS["space"])
        self.assertEqual(self.browser.evaluate("snake.when('playing')"), "playing")

    def type(self, name):
        self.browser.key(*b.KEYS[name])

    def score_lines(self):
        return [text for kind, text in self.browser.console() if text.startswith(h.SCORE)]

    def test_keys_typed_during_the_fade_are_taken_from_the_first_frame(self):
        # F is the page's (full screen): were it a keystroke, the first frame would take it instead of q
        for keys, direction, score in [("q", "up", 1), ("å", "up", 0), ("å", "down", 1), ("", "up", 0),
                                       ("f q", "up", 1)]:
            with self.subTest(keys=keys, direction=direction):
                for _ in range(h.FADE_TRIES):  # the fade lasts 640 ms from the start
                    self.load(turn_board(direction))
                    self.play()
                    for key in keys.split():
                        self.type(key)  # the page has handled it when the call returns
                    # Before the first frame's look at the keyboard (its retrace comes first), or no
                    # evidence either way on a host that passed the key on late: played again.
                    if not keys or self.browser.evaluate("snake.framesSeen.length") == 0:
                        break
                else:
                    self.fail("the keys never came before the first frame in %d games" % h.FADE_TRIES)
                self.assertEqual(self.browser.wait_for_console(h.SCORE, 15), h.SCORE + "%d" % score)
                self.assertEqual(self.browser.evaluate("snake.when('over')"), "over")
                self.assertEqual(self.score_lines(), [h.SCORE + "%d" % score])

    def test_the_picture_is_4_by_3_and_shows_the_palettes_colours(self):
        self.browser.call("Emulation.setDeviceMetricsOverride", width=1024, height=768, deviceScaleFactor=1, mobile=False)
        self.addCleanup(self.browser.call, "Emulation.clearDeviceMetricsOverride")
        self.load(long_board())
        self.play()
        self.browser.evaluate("snake.whenFrames(5)")
        width, height, rows = b.read_png(self.browser.screenshot())
        self.assertAlmostEqual(width / height, 4 / 3, delta=0.01)
        self.assertGreaterEqual(width, 640)
        # the patches' centres, through the DAC's 6-bit to 8-bit widening
        self.assertEqual(rows[height * 168 // 200][width * 80 // 320], (202, 101, 49))
        self.assertEqual(rows[height * 168 // 200][width * 240 // 320], (20, 255, 130))
        self.assertEqual(rows[height * 60 // 200][width * 40 // 320], (28, 28, 28))  # the grey 30: DAC 7
        # a tall narrow window: the picture fits its width, still 4:3
        self.browser.call("Emulation.setDeviceMetricsOverride", width=500, height=900, deviceScaleFactor=1, mobile=False)
        self.addCleanup(self.browser.call, "Emulation.clearDeviceMetricsOverride")
        self.browser.evaluate("new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))")
        width, height, rows = b.read_png(self.browser.screenshot())
        self.assertEqual((width, height), (500, 375))
        self.assertEqual(rows[height * 168 // 200][width * 240 // 320], (20, 255, 130))
        self.type("esc")
        self.browser.wait_for_console(h.SCORE, 10)

    def test_the_speaker_sounds_the_eat_tone_the_clicks_and_the_jingle(self):
        self.load(sound_board())
        first = []  # the game's first frame among those the page has seen

        def play():
            first[:] = [self.browser.evaluate("snake.framesSeen.length")]
            self.play()

        def check(samples):
            self.assertGreater(len(samples), h.RATE)
            seen = self.browser.evaluate("[snake.framesSeen.slice(%d), snake.retracesSeen.slice(%d)]"
                                         % (first[0], first[0]))
            h.check_speaker(self, samples, FRAME_MS / 1000, [(t / 1000, retrace) for t, retrace in zip(*seen)])

        self.sound_of_a_game(play, h.SCORE + "1", check)

    def test_the_frame_period_is_five_retraces(self):
        self.load(long_board())
        self.play()
        self.browser.evaluate("snake.whenFrames(111)", timeout=60)
        seen = self.browser.evaluate("snake.retracesSeen")[:111]
        # Each frame is its retrace wait and a 69 ms delay: five retraces, counted
        # on the game's clock, whose delays make up a late wake-up. A host that
        # starves the game's poll for a whole retrace period makes that frame six
        # or seven; none is ever four, and the typical one is five. The host's
        # figures are the benchmark's.
        periods = sorted(y - x for x, y in zip(seen, seen[1:]))
        self.assertEqual((len(periods), periods[0], statistics.median(periods)), (110, 5, 5), periods)
        self.type("esc")
        self.browser.wait_for_console(h.SCORE, 10)

    def test_steering_keys_stay_with_the_game_others_reach_the_page_and_f_is_full_screen(self):
        self.load(long_board())
        self.play()
        self.browser.evaluate("window.seen = []; addEventListener('keydown', (e) => seen.push([e.code, e.defaultPrevented]))")
        for key in [("KeyQ", "q", "q", 81), ("BracketLeft", "å", "å", 219), ("Space", " ", " ", 32),
                    ("ArrowDown", "ArrowDown", None, 40), ("KeyA", "a", "a", 65), ("PageDown", "PageDown", None, 34)]:
            self.browser.key(*key)
        # F is the page's: full screen on, then off
        for state in (True, False):
            change = "new Promise((resolve) => document.addEventListener('fullscreenchange',"
            change += " () => resolve(!!document.fullscreenElement), {once: true}))"
            self.browser.evaluate("window.change = %s; 0" % change)  # not waited for yet
            self.type("f")
            self.assertEqual(self.browser.evaluate("window.change"), state)
        self.type("esc")
        self.browser.wait_for_console(h.SCORE, 10)
        self.assertEqual(self.browser.evaluate("seen"),
                         [["KeyQ", True], ["BracketLeft", True], ["Space", False], ["ArrowDown", False],
                          ["KeyA", False], ["PageDown", False], ["KeyF", False], ["KeyF", False], ["Escape", True]])

    def test_esc_ends_the_game_and_play_again_starts_another(self):
        self.load(long_board())
        for game in (1, 2):
            self.play()
            self.browser.evaluate("snake.whenFrames(%d)" % (3 * game))
            self.type("esc")
            self.assertEqual(self.browser.evaluate("snake.when('over')"), "over")
            self.assertEqual(self.score_lines(), [h.SCORE + "0"] * game)
        self.assertEqual(self.overlay(), "play again: click or press a key")

    def test_a_missing_data_file_is_said_on_the_page(self):
        files = long_board()
        del files["tovkel02.dat"]
        site = b.Site(files)
        self.addCleanup(site.close)
        self.browser.open(site.url)
        self.assertEqual(self.browser.evaluate("snake.when('failed')"), "failed")
        message = self.overlay()
        self.assertIn("tovkel02.dat", message)
        self.assertIn(message, self.browser.errors())


class TheSite(unittest.TestCase):
    """The page's scripts have one list, web/CMakeLists.txt's: the built page runs those, in that
    order, each beside it; the page's source names none itself."""

    def test_the_page_runs_the_scripts_of_the_build_list_each_beside_it(self):
        web = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../web")
        with open(os.path.join(web, "CMakeLists.txt")) as f:
            listed = re.search(r"set\(page_scripts ([^)]*)\)", f.read()).group(1).split()
        with open(os.path.join(web, "index.html")) as f:
            self.assertEqual(re.findall(r"<script[^>]*\ssrc=", f.read()), [])
        site = b.site_dir()
        with open(os.path.join(site, "index.html")) as f:
            built = re.findall(r'<script[^>]*\ssrc="([^"]+)"', f.read())
        self.assertEqual(built, listed)
        self.assertGreaterEqual(len(listed), 10)
        for script in listed:
            self.assertTrue(os.path.isfile(os.path.join(site, script)), script)
        # every script the site holds is the page's, or one the page or its module fetches
        loaded = {"pengorm.js", "speaker_worklet.js", "sw.js"}
        self.assertEqual(sorted(n for n in os.listdir(site) if n.endswith(".js")), sorted(set(listed) | loaded))


if __name__ == "__main__":
    unittest.main()
