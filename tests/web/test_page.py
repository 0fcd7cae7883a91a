"""The page as a player meets it, in headless Chromium: the score line as text, a
page that does not move as it loads, panels inside a narrow window, a replay link
opened in a tab that shows the game, a pad the browser told of before the page
listened, and the controls by keyboard, screen reader and touch."""
import base64
import unittest

import harness as h
from harness import browser as b
from harness import SCORE, coin_ahead_board, lane_board, long_board
from harness import replay_file as rf
from test_comforts import Comforts  # its page opened on a site, its keys

ENTER = ("Enter", "Enter", "\r", 13)
TWO_FRAMES = "new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))"
RECT = "(() => { const r = document.querySelector(%r).getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })()"
# Ten best games, as the module hands a game's replay to the page.
TEN_GAMES = [base64.b64encode(rf.encode(seed=n, frames=10 + n, score_line=(SCORE + "%d\n" % n).encode())).decode()
             for n in range(10)]


class PageCase(Comforts):
    def setUp(self):
        super().setUp()
        self.addCleanup(self.browser.call, "Emulation.clearDeviceMetricsOverride")
        self.addCleanup(self.browser.call, "Emulation.setTouchEmulationEnabled", enabled=False)

    def size(self, width, height, phone):
        self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                          deviceScaleFactor=2 if phone else 1, mobile=phone)
        self.browser.call("Emulation.setTouchEmulationEnabled", enabled=phone, maxTouchPoints=5 if phone else 1)

    def rect(self, selector):
        return self.js(RECT % selector)

    def tap(self, x, y):
        self.browser.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[dict(x=x, y=y)])
        self.browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def click(self, selector):
        self.js("document.querySelector(%r).scrollIntoView({block: 'nearest'})" % selector)
        left, top, right, bottom = self.rect(selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.call("Input.dispatchMouseEvent", type=kind, x=(left + right) / 2, y=(top + bottom) / 2,
                              button="left", clickCount=1)

    def store_ten_best(self):
        for score, game in enumerate(TEN_GAMES):
            self.js("Module.page.emit('replay', {bytes: Uint8Array.from(atob(%r), (c) => c.charCodeAt(0)),"
                    " score: %d, watched: false}); 0" % (game, score))
        self.js("new Promise((resolve) => { const look = () => document.querySelectorAll('#best li').length >= 10"
                " ? setTimeout(resolve, 200) : setTimeout(look, 10); look(); })")  # and the last write

    def on_new_document(self, source):
        script = self.browser.call("Page.addScriptToEvaluateOnNewDocument", source=source)
        self.addCleanup(self.browser.call, "Page.removeScriptToEvaluateOnNewDocument",
                        identifier=script["identifier"])


@h.table
class ScoreLine(PageCase):
    """The game's score line as text beside its picture, legible on a phone, the picture's size kept."""
    # (name, width, height, a replay loaded on the score screen)
    cases = [("upright", 390, 844, False), ("upright_replay_loaded", 390, 844, True),
             ("on_its_side", 844, 390, False), ("on_its_side_replay_loaded", 844, 390, True)]

    def case(self, width, height, replay):
        self.size(width, height, True)
        self.open(coin_ahead_board())
        self.js(TWO_FRAMES)
        picture = self.rect("#screen")
        self.assertEqual(self.js("document.getElementById('score-line').getAttribute('aria-live')"), "polite")
        box = self.rect("#box")
        self.tap((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)
        self.assertEqual(self.end(), SCORE + "1")
        self.assertEqual(self.js("document.getElementById('score-line').textContent"), SCORE + "1")
        if replay:
            self.js("Module.page.replays.load(Module.page.replays.last, 'the last game'); 0")
            self.assertIn("replay loaded (the last game)", self.js("document.getElementById('overlay').textContent"))
        self.js(TWO_FRAMES)
        self.assertEqual(self.rect("#screen"), picture)  # no prompt takes the picture's room
        line = self.rect("#score-line")
        size = self.js("parseFloat(getComputedStyle(document.getElementById('score-line')).fontSize)")
        self.assertGreaterEqual(size, 14)
        self.assertGreaterEqual(line[1], picture[3] - 1)  # just under the picture, on the screen
        self.assertLess(line[1], picture[3] + 8)
        self.assertLessEqual(line[3], height)
        self.type("space")  # the next game clears it
        self.assertEqual(self.js("snake.when('playing')"), "playing")
        self.assertEqual(self.js("document.getElementById('score-line').textContent"), "")


class Steady(PageCase):
    """Nothing a script adds as the page loads moves the picture."""

    def test_a_phone_with_ten_best_games_loads_with_no_shift(self):
        self.size(390, 844, True)
        self.open(long_board())
        self.store_ten_best()
        self.on_new_document("window.shifts = []; new PerformanceObserver((list) => { for (const e of list.getEntries())"
                             " if (!e.hadRecentInput) shifts.push(e.value); }).observe({type: 'layout-shift',"
                             " buffered: true});")
        self.open()
        self.js("new Promise((resolve) => { const look = () => document.querySelectorAll('#best li').length >= 10"
                " ? resolve() : setTimeout(look, 10); look(); })")
        self.js(TWO_FRAMES)
        self.assertEqual(self.js("document.querySelector('#best summary').textContent"), "Best games (10)")
        self.assertLess(self.js("shifts.reduce((a, v) => a + v, 0)"), 0.05, self.js("shifts"))
        self.assertEqual(self.rect("#screen")[2] - self.rect("#screen")[0], 390)


@h.table
class NarrowWindow(PageCase):
    """Each panel and every control of it inside the window, a long complaint line wrapped."""
    # (name, width, height)
    cases = [("800_by_600", 800, 600), ("1024_by_768", 1024, 768), ("1280_by_800", 1280, 800)]

    def case(self, width, height):
        self.size(width, height, False)
        self.open(long_board())
        self.store_ten_best()
        self.js("localStorage.setItem('pengorm.conf', %r); 0" % ("left = %s\n" % ", ".join("Nope%d" % n for n in range(12))))
        self.open()
        self.assertIn("Nope11", self.js("document.getElementById('settings-said').textContent"))
        for panel in ("#settings", "#best"):
            self.click(panel + " > summary")
            self.assertTrue(self.js("document.querySelector(%r).open" % panel), panel)
            parts = self.js("""[...document.querySelectorAll('%s .panel, %s .panel *')].filter((e) => e.offsetParent)
                .map((e) => { const r = e.getBoundingClientRect(); return [e.id || e.tagName, r.left, r.right]; })"""
                            % (panel, panel))
            self.assertGreater(len(parts), 5, panel)
            for name, left, right in parts:
                self.assertGreaterEqual(left, 0, (panel, name))
                self.assertLessEqual(right, width, (panel, name))
            self.click(panel + " > summary")
            self.assertFalse(self.js("document.querySelector(%r).open" % panel), panel)


class Links(PageCase):
    def test_a_link_opened_in_the_tab_that_shows_the_game_is_read_as_at_load(self):
        self.open(coin_ahead_board())
        self.type("space")
        self.assertEqual(self.end(), SCORE + "1")
        link = self.js("Module.page.replays.lastBase64()")
        # (the fragment, the status, the refusal shown)
        for fragment, status, refused in [("#replay=" + link, "replay loaded: from the link", False),
                                          ("#replay=garbage", "", True)]:
            with self.subTest(fragment=fragment[:20]):
                self.open()
                self.js("location.hash = %r; new Promise((resolve) => setTimeout(resolve, 0))" % fragment)
                self.assertEqual(self.js("document.getElementById('replay-status').textContent"), status)
                self.assertEqual(self.js("!document.getElementById('replay-refusal').hidden"), refused)
                if refused:
                    self.assertRegex(self.js("document.getElementById('replay-refusal').textContent"),
                                     "^cannot watch the replay from the link: ")
                    continue
                self.assertTrue(self.js("document.getElementById('overlay').textContent")
                                .startswith("replay loaded (from the link): press R"))
                self.type("r")
                self.assertEqual(self.browser.wait_for_console("replay: ", 30),
                                 "replay: the replay played to its end: " + SCORE + "1")


class PadBeforeThePage(PageCase):
    def test_a_pad_the_browser_told_of_while_the_page_loaded_steers_after_a_click(self):
        # the browser's event comes before the page's scripts run; the pad is in getGamepads() alone
        self.on_new_document("""window.pads = [{index: 0, id: 'scripted', connected: true, mapping: 'standard',
              axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))}];
            navigator.getGamepads = () => pads.slice();
            dispatchEvent(new Event('gamepadconnected'));
            window.push = (button) => { pads[0].buttons[button].pressed = true;
              return %s.then(() => { pads[0].buttons[button].pressed = false; return %s; }); };""" % (TWO_FRAMES, TWO_FRAMES))
        self.open(lane_board("down"))
        self.click("#box")
        self.assertEqual(self.js("snake.when('playing')"), "playing")
        self.js("push(15)")  # d-pad right: the turn, in any of the lane's frames
        self.assertEqual(self.end(), SCORE + "1")


class Controls(PageCase):
    """The controls as a keyboard, a screen reader or a finger meets them."""

    def style(self, selector):
        return self.js("(() => { const s = getComputedStyle(document.querySelector(%r));"
                       " return [s.color, s.backgroundColor, s.borderStyle]; })()" % selector)

    def test_esc_closes_an_open_panel_and_with_none_open_ends_the_game(self):
        self.open(long_board())
        # (the panel, the text typed into its field first, if any)
        for panel, typed in [("#settings", None), ("#best", None), ("#settings", "left = Left")]:
            self.click(panel + " > summary")
            self.assertTrue(self.js("document.querySelector(%r).open" % panel), panel)
            if typed:
                self.js("document.getElementById('settings-text').focus()")
                self.browser.call("Input.insertText", text=typed)
            self.type("esc")
            self.assertFalse(self.js("document.querySelector(%r).open" % panel), panel)
            self.assertEqual(self.js("[Module.page.state, document.activeElement.id]"), ["ready", "box"])
            if typed:  # kept, as when the field is left by a click
                self.assertEqual(self.js("[document.getElementById('settings-text').value,"
                                         " localStorage.getItem('pengorm.conf')]"), [typed, typed])
        self.type("space")
        self.js("snake.when('playing').then(() => snake.whenFrames(3))")
        self.type("esc")
        self.assertEqual(self.end(), SCORE + "0")

    def test_disabled_buttons_look_it_and_watch_from_the_best_list_gives_r_to_the_game(self):
        self.open(coin_ahead_board())
        self.assertTrue(self.js("document.getElementById('save-replay').disabled"))
        self.assertFalse(self.js("document.getElementById('open-replay').disabled"))
        disabled, enabled = self.style("#save-replay"), self.style("#open-replay")
        for i, what in enumerate(("colour", "background", "border")):
            self.assertNotEqual(disabled[i], enabled[i], what)
        self.type("space")
        self.assertEqual(self.end(), SCORE + "1")
        self.assertEqual(self.style("#save-replay"), enabled)
        # Watch by keyboard: Tab to it, Enter; then R watches, as the prompt says
        self.click("#best > summary")
        self.js("document.querySelector('#best li button').focus()")
        self.assertRegex(self.js("document.activeElement.getAttribute('aria-label')"), r"^Watch best 1 of ")
        self.browser.key(*ENTER)
        self.assertEqual(self.js("[document.querySelector('#best').open, document.activeElement.id]"), [False, "box"])
        self.assertTrue(self.js("document.getElementById('overlay').textContent").startswith("replay loaded (best 1"))
        self.type("r")
        self.assertEqual(self.browser.wait_for_console("replay: ", 30),
                         "replay: the replay played to its end: " + SCORE + "1")

    def test_a_touch_screen_ranks_the_best_says_tap_and_starts_audio_with_no_warning(self):
        self.size(390, 844, True)
        self.open(coin_ahead_board())
        self.store_ten_best()
        box = self.rect("#box")
        self.tap((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)
        self.assertEqual(self.js("snake.when('playing')"), "playing")
        self.assertEqual(self.end(), SCORE + "1")
        self.assertTrue(self.js("Module.page.speaker.ready"))
        said = [e["params"]["entry"]["text"] for e in self.browser.events if e["method"] == "Log.entryAdded"]
        said += [text for _, text in self.browser.console()]
        self.assertEqual([s for s in said if "AudioContext" in s], [])
        # each game as a screen reader reads it: its rank first
        self.js("document.getElementById('best').open = true; %s" % TWO_FRAMES)
        self.browser.call("Accessibility.enable")
        self.addCleanup(self.browser.call, "Accessibility.disable")
        nodes = self.browser.call("Accessibility.getFullAXTree")["nodes"]
        marks = [n.get("name", {}).get("value", "").strip() for n in nodes if n.get("role", {}).get("value") == "ListMarker"]
        self.assertEqual(marks, ["%d." % n for n in range(1, 11)])
        self.js("document.getElementById('best').open = false; 0")
        self.js("Module.page.replays.load(Module.page.replays.last, 'the last game'); 0")
        prompt = self.js("document.getElementById('overlay').textContent")
        self.assertIn("tap", prompt)
        self.assertNotIn("click", prompt)
        self.assertNotIn("press", prompt)


if __name__ == "__main__":
    unittest.main()
