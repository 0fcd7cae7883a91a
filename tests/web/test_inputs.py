"""The page's other ways in and its life as a tab, in headless Chromium: a phone
steering by touch, a scripted gamepad, a hidden tab, the keys' focus, an offline
reload through the service worker, the loading's progress and the sharp scaling."""
import math
import os
import unittest

from harness import browser as b
from harness import SCORE, coin_ahead_board, lane_board, long_board

TWO_FRAMES = "new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))"


class PageCase(b.BrowserTest):
    def load(self, files):
        site = self.load_site(files)
        self.addCleanup(lambda: self.assertEqual(self.browser.errors(), []))
        return site

    def js(self, expression, timeout=30):
        return self.browser.evaluate(expression, timeout)

    def score(self, timeout=20):
        return self.browser.wait_for_console(SCORE, timeout)

    def score_lines(self):
        return [text for _, text in self.browser.console() if text.startswith(SCORE)]


class Phone(PageCase):
    def setUp(self):
        self.addCleanup(self.browser.call, "Emulation.clearDeviceMetricsOverride")
        self.addCleanup(self.browser.call, "Emulation.setTouchEmulationEnabled", enabled=False)

    def phone(self, width, height):
        self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=2,
                          mobile=True)
        self.browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def tap(self, x, y):
        self.browser.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[dict(x=x, y=y)])
        self.browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def pinch(self, x, y):
        """Two fingers spread apart from (x, y), as a zoom in is made (a page that lets it is 5x then)."""
        fingers = lambda spread: [dict(x=x - spread, y=y - spread / 2, id=1), dict(x=x + spread, y=y + spread / 2, id=2)]
        self.browser.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=fingers(10))
        for step in range(1, 21):
            self.browser.call("Input.dispatchTouchEvent", type="touchMove", touchPoints=fingers(10 + 6 * step))
        self.browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        self.js(TWO_FRAMES)

    def rect(self, selector):
        return self.js("(() => { const r = document.querySelector(%r).getBoundingClientRect();"
                       " return [r.left, r.top, r.width, r.height]; })()" % selector)

    def test_a_phone_upright_and_on_its_side_steers_by_touch_to_the_coin(self):
        # up needs the left turn (the left half), down the right turn (the right half)
        for width, height in [(390, 844), (844, 390)]:
            for direction, side in [("up", 0.2), ("down", 0.8)]:
                with self.subTest(size=(width, height), direction=direction):
                    self.phone(width, height)
                    self.load(lane_board(direction))
                    self.assertTrue(self.js("document.body.classList.contains('touch')"))
                    self.assertEqual(self.js("document.getElementById('overlay').textContent"), "tap to play")
                    self.assertIn("Tap the left half", self.js("document.querySelector('footer').innerText"))
                    self.js(TWO_FRAMES)
                    picture, help_ = self.rect("#screen"), self.rect("footer")
                    line = self.js("document.getElementById('score-line').offsetHeight")
                    if height > width:  # as wide as the screen, the help below it
                        self.assertGreater(picture[2], width - 4)
                        self.assertGreaterEqual(help_[1], picture[1] + picture[3] + line)
                    else:  # the height filled but for the score line's, the help beside it
                        self.assertGreaterEqual(picture[3], height - line - 2)
                        self.assertGreaterEqual(help_[0], picture[0] + picture[2])
                    box = self.rect("#box")
                    self.tap(box[0] + box[2] / 2, box[1] + box[3] / 2)  # starts
                    self.assertEqual(self.js("snake.when('playing')"), "playing")
                    self.tap(box[0] + box[2] * side, box[1] + box[3] / 2)  # the turn, in any of the lane's frames
                    self.assertEqual(self.score(), SCORE + "1")
                    self.assertEqual(self.js("snake.when('over')"), "over")
                    self.js("snake.whenHandsStart()")
                    self.tap(box[0] + box[2] * 0.3, box[1] + box[3] * 0.3)  # plays again
                    self.assertEqual(self.js("snake.when('playing')"), "playing")
                    self.assertEqual(self.js("[scrollX, scrollY, visualViewport.scale]"), [0, 0, 1])

    def test_every_button_is_a_fingers_size_inside_the_screen_and_a_pinch_zooms_the_help_alone(self):
        for width, height in [(390, 844), (844, 390)]:
            with self.subTest(size=(width, height)):
                self.phone(width, height)
                site = self.load(long_board()).url
                self.js(TWO_FRAMES)
                buttons = self.js("""[...document.querySelectorAll('button')].filter((b) => b.offsetParent)
                    .map((b) => { const r = b.getBoundingClientRect();
                                  return [b.textContent, r.left, r.top, r.right, r.bottom]; })""")
                self.assertGreaterEqual(len(buttons), 5, buttons)  # Esc, Full screen and the replays' three
                for text, left, top, right, bottom in buttons:
                    self.assertGreaterEqual(right - left, 44, text)
                    self.assertGreaterEqual(bottom - top, 44, text)
                    self.assertGreaterEqual(min(left, top), 0, text)
                    self.assertLessEqual(right, width, text)
                    self.assertLessEqual(bottom, height, text)
                # a pinch on the game's area: the page stays as it was; on the help it zooms, as any
                # page (in a browser of its own, new to touch: one keeps a zoom across loads of the site)
                shared, self.browser = self.browser, b.Browser()
                try:
                    self.phone(width, height)
                    self.browser.open(site)
                    self.assertEqual(self.js("snake.when('ready')"), "ready")
                    r = self.rect("#box")
                    self.pinch(r[0] + r[2] / 2, r[1] + r[3] / 2)
                    self.assertEqual(self.js("[visualViewport.scale, scrollX, scrollY]"), [1, 0, 0], r)
                    r = self.rect("footer")
                    self.pinch(r[0] + r[2] / 2, r[1] + min(r[3], height - r[1]) / 2)
                    self.assertGreater(self.js("visualViewport.scale"), 1.5, r)
                finally:
                    self.browser.close()
                    self.browser = shared

    def test_taps_through_a_death_leave_the_score_screen_up_for_a_second(self):
        self.phone(390, 844)
        self.load(lane_board("up"))
        self.js("window.taps = []; window.overAt = null; window.againAt = null;"
                " addEventListener('touchstart', () => taps.push([performance.now(), Module.page.state]), true);"
                " Module.page.addEventListener('state', (e) => { if (e.detail === 'over') overAt = performance.now();"
                " else if (e.detail === 'playing' && overAt !== null) againAt = performance.now(); }); 0")
        box = self.rect("#box")
        self.tap(box[0] + box[2] / 2, box[1] + box[3] / 2)
        self.assertEqual(self.js("snake.when('playing')"), "playing")
        # the left turn eats and dies a frame later; the player goes on tapping every quarter second
        for _ in range(80):  # a hang guard of 20 s
            self.tap(box[0] + box[2] * 0.2, box[1] + box[3] / 2)
            if self.js("new Promise((resolve) => setTimeout(() => resolve(againAt !== null), 250))"):
                break
        self.assertEqual(self.score_lines(), [SCORE + "1"])
        taps, over_at, again_at = self.js("[taps, overAt, againAt]")
        self.assertIsNotNone(again_at)
        on_score_screen = [t for t, state in taps if state == "over"]
        self.assertGreaterEqual(len(on_score_screen), 2, taps)  # one refused at least, then the one that played
        self.assertGreaterEqual(again_at - over_at, 1000)
        self.assertLess(on_score_screen[-2] - over_at, 1000)  # the last refused came within the second

    def test_the_esc_button_ends_the_game(self):
        self.phone(844, 390)
        self.load(long_board())
        box = self.rect("#box")
        self.tap(box[0] + 10, box[1] + 10)
        self.js("snake.when('playing').then(() => snake.whenFrames(3))")
        esc = self.rect("#esc")  # beside the picture, in the help
        self.tap(esc[0] + esc[2] / 2, esc[1] + esc[3] / 2)
        self.assertEqual(self.score(), SCORE + "0")
        self.assertEqual(self.js("snake.when('over')"), "over")


class Gamepad(PageCase):
    # the page's only view of a pad: navigator.getGamepads(), here scripted, and the
    # event the browser sends at a new pad's first press
    PAD = """window.pads = [];
        window.plug = (index) => { pads[index] = {index: index, id: 'scripted', connected: true, mapping: 'standard',
            axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
          dispatchEvent(new Event('gamepadconnected')); };
        window.unplug = (index) => { pads[index] = null; };
        window.push = (index, button) => { pads[index].buttons[button].pressed = true;
            return %s.then(() => { pads[index].buttons[button].pressed = false; return %s; }); };
        navigator.getGamepads = () => pads.slice(); 0""" % (TWO_FRAMES, TWO_FRAMES)

    def test_a_scripted_pad_starts_turns_ends_and_plays_again_and_may_be_unplugged(self):
        # d-pad left 14, left shoulder 4, d-pad right 15, right shoulder 5; Start 9, A 0
        for start, turn, direction in [(9, 14, "up"), (0, 4, "up"), (9, 15, "down"), (0, 5, "down")]:
            with self.subTest(start=start, turn=turn):
                self.load(lane_board(direction))
                self.js(self.PAD)
                self.js("plug(0)")
                self.js("push(0, %d)" % start)
                self.assertEqual(self.js("Module.page.state"), "playing")
                self.js("push(0, %d)" % turn)  # the turn, in any of the lane's frames
                self.assertEqual(self.score(), SCORE + "1")
        # Back is Esc; the pad unplugged and another plugged in plays again
        self.load(long_board())
        self.js(self.PAD)
        self.js("plug(0)")
        self.js("push(0, 0)")
        self.js("snake.whenFrames(3)")
        self.js("push(0, 8)")
        self.assertEqual(self.score(), SCORE + "0")
        self.assertEqual(self.js("snake.when('over')"), "over")
        self.js("unplug(0); plug(1); %s" % TWO_FRAMES)
        self.js("snake.whenHandsStart()")
        self.js("push(1, 9)")
        self.assertEqual(self.js("Module.page.state"), "playing")


    def test_a_pad_first_pressed_in_play_steers_a_game_begun_by_a_click(self):
        # the browser tells of a pad at its first press; the page listens in play while no key has steered
        for start, key_after, score in [("click", False, 1), ("click", True, 0), ("key", False, 0)]:
            with self.subTest(start=start, key_after=key_after):
                self.load(lane_board("down"))
                self.js(self.PAD)
                if start == "click":
                    box = self.js("(() => { const r = document.getElementById('box').getBoundingClientRect();"
                                  " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                    for kind in ("mousePressed", "mouseReleased"):
                        self.browser.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                                          clickCount=1)
                else:
                    self.browser.key(*b.KEYS["space"])
                self.assertEqual(self.js("snake.when('playing')"), "playing")
                if key_after:
                    self.browser.key("ShiftLeft", "Shift", None, 16)  # a key, though not one the game sees
                self.js("plug(0)")
                self.js("push(0, 15)")  # d-pad right: the turn, in any of the lane's frames
                self.assertEqual(self.score(), SCORE + "%d" % score)

    def test_a_pad_pulled_out_mid_game_and_plugged_in_again_plays_on(self):
        self.load(long_board())
        self.js(self.PAD)
        self.js("plug(0)")
        self.js("push(0, 9)")
        self.js("snake.whenFrames(3)")
        self.js("unplug(0); %s" % TWO_FRAMES)  # gone: the page stops reading pads
        self.js("plug(0); %s" % TWO_FRAMES)    # back, mid-game
        self.js("push(0, 8)")                  # Back is Esc
        self.assertEqual(self.score(), SCORE + "0")


class Tab(PageCase):
    CHANGE = ("window.changed = new Promise((resolve) => document.addEventListener('visibilitychange',"
              " () => resolve(document.visibilityState), {once: true})); 0")

    def hide(self):
        """Another tab in front, as Ctrl+T gives; returns a call that brings this one back."""
        [me] = [t["targetId"] for t in self.browser.call("Target.getTargets")["targetInfos"] if t["type"] == "page"]
        self.js(self.CHANGE)
        other = self.browser.call("Target.createTarget", url="about:blank")["targetId"]
        self.assertEqual(self.js("window.changed"), "hidden")

        def show():
            self.js(self.CHANGE)
            self.browser.call("Target.activateTarget", targetId=me)
            self.assertEqual(self.js("window.changed"), "visible")
            self.browser.call("Target.closeTarget", targetId=other)
        return show

    def whole_game(self, hidden_at=None, away="hidden"):
        """Plays coin_ahead_board; (score line, frames in all, frames counted while away). At frame
        hidden_at the game is left for two seconds: away "hidden" (another tab in front) or "keys"
        (Tab moves the keys to a button, then a click on the game's area gives them back)."""
        self.load(coin_ahead_board())
        self.js("window.seenAt = []; document.addEventListener('visibilitychange',"
                " () => seenAt.push([document.visibilityState, snake.framesSeen.length])); 0")
        self.js("window.keysAt = []; for (const type of ['blur', 'focus'])"
                " document.getElementById('box').addEventListener(type, () => keysAt.push([type,"
                " snake.framesSeen.length])); 0")
        self.browser.key(*b.KEYS["space"])
        while_hidden = None
        if hidden_at and away == "keys":
            self.js("snake.whenFrames(%d)" % hidden_at)
            self.browser.key("Tab", "Tab", None, 9)
            self.assertFalse(self.js("document.getElementById('hint').hidden"))
            self.assertEqual(self.js("document.getElementById('hint').textContent"), "paused: click to play")
            # two seconds of the page's animation frames at 60 Hz: the board's 30 frames would be
            # over were the game still taking the keys
            self.js(b.animation_frames(120))
            self.assertEqual(self.score_lines(), [])
            box = self.js("(() => { const r = document.getElementById('box').getBoundingClientRect();"
                          " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
            for kind in ("mousePressed", "mouseReleased"):
                self.browser.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                                  clickCount=1)
            self.assertTrue(self.js("document.getElementById('hint').hidden"))
            (lost, at_lost), (back, at_back) = self.js("keysAt")[-2:]
            self.assertEqual((lost, back), ("blur", "focus"), self.js("keysAt"))
            while_hidden = at_back - at_lost
        elif hidden_at:
            self.js("snake.whenFrames(%d)" % hidden_at)
            show = self.hide()
            # two seconds hidden: the board's 30 frames would be over were the game still playing
            self.js("new Promise((resolve) => setTimeout(resolve, 2000))")
            self.assertEqual(self.js("snake.audio.context.state"), "suspended")
            self.assertEqual(self.score_lines(), [])
            show()
            (hidden, at_hide), (visible, at_show) = self.js("seenAt")
            self.assertEqual((hidden, visible), ("hidden", "visible"))
            while_hidden = at_show - at_hide
        line = self.score()
        self.js("snake.when('over')")
        return line, self.js("snake.framesSeen.length"), while_hidden

    def test_a_hidden_tab_stops_the_game_and_it_ends_as_if_never_hidden(self):
        line, frames, _ = self.whole_game()
        self.assertEqual(line, SCORE + "1")
        hidden_line, hidden_frames, while_hidden = self.whole_game(hidden_at=8)
        self.assertEqual(while_hidden, 0)
        self.assertEqual(hidden_line, line)
        # One time in 225 the game's first retrace wait finds a retrace under way
        # and waits for the next as well (as on a DOS PC): one more frame counted.
        self.assertLessEqual(abs(hidden_frames - frames), 1, (hidden_frames, frames))

    def test_tab_in_play_pauses_the_game_and_a_click_goes_on_where_it_stood(self):
        line, frames, _ = self.whole_game()
        away_line, away_frames, while_away = self.whole_game(hidden_at=8, away="keys")
        self.assertEqual(while_away, 0)
        self.assertEqual(away_line, line)
        self.assertLessEqual(abs(away_frames - frames), 1, (away_frames, frames))  # as for the hidden tab

    def test_keys_while_hidden_or_with_ctrl_alt_or_meta_do_not_start_a_game(self):
        self.load(long_board())
        for modifier in (2, 1, 4):  # Ctrl, Alt, Meta (the protocol's bits)
            self.browser.call("Input.dispatchKeyEvent", type="keyDown", code="KeyT", key="t", modifiers=modifier,
                              windowsVirtualKeyCode=84)
            self.browser.call("Input.dispatchKeyEvent", type="keyUp", code="KeyT", key="t", modifiers=modifier,
                              windowsVirtualKeyCode=84)
        show = self.hide()
        self.js("document.getElementById('box').dispatchEvent(new KeyboardEvent('keydown', {code: 'Space', key: ' ', bubbles: true}))")
        show()
        self.js(TWO_FRAMES)
        self.assertEqual(self.js("Module.page.state"), "ready")
        self.browser.key(*b.KEYS["space"])
        self.assertEqual(self.js("snake.when('playing')"), "playing")
        self.browser.key(*b.KEYS["esc"])
        self.score()


class Screens(PageCase):
    def test_esc_on_the_start_or_the_score_screen_starts_nothing(self):
        self.load(long_board())
        for screen in ("ready", "over"):
            with self.subTest(screen=screen):
                if screen == "over":
                    self.browser.key(*b.KEYS["space"])
                    self.js("snake.when('playing').then(() => snake.whenFrames(2))")
                    self.browser.key(*b.KEYS["esc"])
                    self.score()
                    self.js("snake.when('over')")
                self.browser.key(*b.KEYS["esc"])
                self.js(TWO_FRAMES)
                self.assertEqual(self.js("Module.page.state"), screen)
        self.browser.key(*b.KEYS["space"])  # another key still plays
        self.assertEqual(self.js("snake.when('playing')"), "playing")
        self.assertEqual(self.score_lines(), [SCORE + "0"])

    # the frame's colours and how many pixels have each
    FRAME_COLOURS = """(() => { const d = Module.page.frame.data, n = new Map();
        for (let i = 0; i < d.length; i += 4) { const k = d[i] + ',' + d[i + 1] + ',' + d[i + 2];
          n.set(k, (n.get(k) || 0) + 1); }
        return [...n.entries()]; })()"""

    def test_the_score_screen_shows_as_the_game_drew_it_and_the_prompt_clear_of_its_text(self):
        self.addCleanup(self.browser.call, "Emulation.clearDeviceMetricsOverride")
        for width, height in [(1024, 768), (390, 844)]:
            with self.subTest(window=(width, height)):
                self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                                  deviceScaleFactor=1, mobile=False)
                self.load(lane_board("up"))
                self.browser.key(*b.KEYS["space"])
                self.js("snake.when('playing')")
                self.browser.key(*b.KEYS["q"])  # the turn, in any of the lane's frames
                self.assertEqual(self.score(), SCORE + "1")
                self.js("snake.when('over')")
                # the score's colour, as the game drew it, once its screen has faded in: a busy
                # host shows its last steps late (at most 300 looks, two animation frames apart)
                for _ in range(300):
                    colours = {tuple(int(c) for c in k.split(",")): n for k, n in self.js(self.FRAME_COLOURS)}
                    colours.pop((0, 0, 0))
                    ink = max(colours, key=colours.get)
                    if sum(ink) > 255:
                        break
                    self.js(TWO_FRAMES)
                self.assertGreater(sum(ink), 255, (colours, self.js(
                    "[Module.page.state, document.hasFocus(), document.hidden, document.activeElement.id,"
                    " document.getElementById('overlay').textContent]")))
                _, _, rows = b.read_png(self.browser.screenshot())
                seen = {pixel for row in rows for pixel in row}
                self.assertIn(ink, seen)
                picture = self.js("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                                  " return [r.top, r.bottom]; })()")
                prompt = self.js("(() => { const text = document.createRange();"
                                 " text.selectNodeContents(document.getElementById('overlay'));"
                                 " const r = text.getBoundingClientRect(); return [r.top, r.bottom]; })()")
                # over the text screen's blank lower half at most, never over the score's rows at its top
                self.assertGreaterEqual(prompt[0], (picture[0] + picture[1]) / 2)
                self.assertLessEqual(prompt[1], self.js("innerHeight"))
                self.assertEqual(self.js("document.getElementById('overlay').textContent"),
                                 "play again: click or press a key")


class Focus(PageCase):
    def test_tab_moves_the_keys_to_the_button_then_space_is_the_buttons_alone(self):
        self.load(long_board())
        self.browser.key(*b.KEYS["space"])
        self.js("snake.when('playing').then(() => snake.whenFrames(2))")
        self.browser.key(*b.KEYS["esc"])
        self.js("snake.when('over')")
        self.assertTrue(self.js("document.getElementById('hint').hidden"))
        self.browser.key("Tab", "Tab", None, 9)
        self.assertEqual(self.js("document.activeElement.id"), "fullscreen")
        self.assertFalse(self.js("document.getElementById('hint').hidden"))
        self.assertEqual(self.js("document.getElementById('hint').textContent"), "click to play")
        self.js("window.change = new Promise((resolve) => document.addEventListener('fullscreenchange',"
                " () => resolve(!!document.fullscreenElement), {once: true})); 0")
        self.browser.key(*b.KEYS["space"])
        self.assertTrue(self.js("window.change"))
        self.js(TWO_FRAMES)
        self.assertEqual(self.js("Module.page.state"), "over")  # the Space was the button's alone
        self.js("document.exitFullscreen()")
        self.browser.key("Tab", "Tab", None, 9)  # not trapped: on past the page's last control
        self.assertNotIn(self.js("document.activeElement.id"), ("box", "fullscreen"))
        # a click on the game's area gives it the keys back (and, on this screen, plays again)
        box = self.js("(() => { const r = document.getElementById('box').getBoundingClientRect();"
                      " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left", clickCount=1)
        self.assertEqual(self.js("snake.when('playing')"), "playing")
        self.assertEqual(self.js("document.activeElement.id"), "box")
        self.assertTrue(self.js("document.getElementById('hint').hidden"))
        self.js("snake.whenFrames(%d)" % (self.js("snake.framesSeen.length") + 2))
        self.browser.key(*b.KEYS["esc"])
        self.score()
        self.js("snake.when('over')")
        self.assertEqual(self.score_lines(), [SCORE + "0"] * 2)

    def test_a_click_on_the_full_screen_button_leaves_the_keys_with_the_game(self):
        self.load(long_board())
        button = self.js("(() => { const r = document.getElementById('fullscreen').getBoundingClientRect();"
                         " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        self.js("window.change = new Promise((resolve) => document.addEventListener('fullscreenchange',"
                " () => resolve(!!document.fullscreenElement), {once: true})); 0")
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.call("Input.dispatchMouseEvent", type=kind, x=button[0], y=button[1], button="left",
                              clickCount=1)
        self.assertTrue(self.js("window.change"))
        self.assertEqual(self.js("document.activeElement.id"), "box")
        self.browser.key(*b.KEYS["space"])  # starts the game, and full screen stays on
        self.assertEqual(self.js("snake.when('playing')"), "playing")
        self.js(TWO_FRAMES)
        self.assertTrue(self.js("!!document.fullscreenElement"))
        self.js("document.exitFullscreen()")
        self.browser.key(*b.KEYS["esc"])
        self.score()


class Offline(PageCase):
    def test_the_page_plays_again_from_its_cache_with_the_server_stopped(self):
        site = self.load(lane_board("up"))
        self.js("navigator.serviceWorker.ready.then(() => navigator.serviceWorker.controller ||"
                " new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve)))")
        stamp = self.js("caches.keys()")
        self.assertEqual(len(stamp), 1)
        self.assertRegex(stamp[0], r"^pengorm-[0-9a-f]{16}$")
        site.proc.terminate()
        site.proc.wait()
        with self.assertRaises(OSError):
            b.urllib.request.urlopen(site.url, timeout=2)
        self.browser.events = []
        self.browser.call("Page.reload")
        self.browser.wait_for(lambda e: e["method"] == "Page.loadEventFired", 30)
        self.assertEqual(self.js("snake.when('ready')"), "ready")
        self.browser.key(*b.KEYS["space"])
        self.assertEqual(self.js("snake.when('playing')"), "playing")
        self.browser.key(*b.KEYS["q"])
        self.assertEqual(self.score(), SCORE + "1")


class Loading(PageCase):
    def test_every_file_is_asked_for_at_once_and_the_progress_counts_their_bytes(self):
        site = b.Site(long_board())
        self.addCleanup(site.close)
        names = ["pengorm.wasm", "pengorm.js", "tovkel01.dat", "tovkel02.dat"]
        total = sum(os.path.getsize(os.path.join(site.dir, n)) for n in names)
        self.browser.call("Network.enable")
        self.addCleanup(self.browser.call, "Network.disable")
        self.browser.call("Network.setCacheDisabled", cacheDisabled=True)
        self.addCleanup(self.browser.call, "Network.setCacheDisabled", cacheDisabled=False)
        # 400 kbit/s: the bytes come in over seconds
        self.browser.call("Network.emulateNetworkConditions", offline=False, latency=100,
                          downloadThroughput=50000, uploadThroughput=50000)
        self.addCleanup(self.browser.call, "Network.emulateNetworkConditions", offline=False, latency=0,
                        downloadThroughput=-1, uploadThroughput=-1)
        script = self.browser.call("Page.addScriptToEvaluateOnNewDocument", source="""
            window.said = [];
            new MutationObserver(() => { const o = document.getElementById('overlay');
                if (o && said[said.length - 1] !== o.textContent) said.push(o.textContent); })
              .observe(document, {subtree: true, childList: true, characterData: true});""")
        self.addCleanup(self.browser.call, "Page.removeScriptToEvaluateOnNewDocument", identifier=script["identifier"])
        self.browser.open(site.url, timeout=60)
        self.assertEqual(self.js("snake.when('ready')", timeout=60), "ready")
        self.addCleanup(lambda: self.assertEqual(self.browser.errors(), []))

        asked, done = {}, []
        for e in self.browser.events:
            name = e["params"].get("request", {}).get("url", "").rsplit("/", 1)[-1]
            if e["method"] == "Network.requestWillBeSent" and name in names:
                asked[e["params"]["requestId"]] = (len(done), name)
            elif e["method"] == "Network.loadingFinished" and e["params"]["requestId"] in asked:
                done.append(e["params"]["requestId"])
        self.assertEqual(sorted(n for _, n in asked.values()), sorted(names))
        self.assertEqual({finished_before for finished_before, _ in asked.values()}, {0})  # all asked before any came

        progress = [t for t in self.js("said") if t.startswith("Loading… ")]
        kib = round(total / 1024)
        self.assertGreaterEqual(len(progress), 5, progress)
        self.assertEqual(progress[-1], "Loading… %d of %d KiB" % (kib, kib))
        counts = [int(t.split()[1]) for t in progress]
        self.assertEqual(counts, sorted(counts))
        self.assertTrue(all(t.endswith(" of %d KiB" % kib) for t in progress), progress)


class Scaling(PageCase):
    def test_each_axis_is_a_whole_multiple_below_2x_the_next_one_shrunk_smoothly(self):
        self.addCleanup(self.browser.call, "Emulation.clearDeviceMetricsOverride")
        self.load(long_board())
        self.browser.key(*b.KEYS["space"])
        self.js("snake.when('playing').then(() => snake.whenFrames(1))")
        # the board is 320x200, the score's text screen (which stays up) 720x400; the box is 4:3
        for mode, source, sizes in [("board", (320, 200), [(400, 400), (600, 450), (800, 600), (1400, 1100)]),
                                    ("text", (720, 400), [(500, 400), (800, 600), (1024, 768), (1700, 1200)])]:
            if mode == "text":
                self.browser.key(*b.KEYS["esc"])
                self.score()
                self.js("snake.when('over')")
            branches = set()
            for width, height in sizes:
                with self.subTest(mode=mode, window=(width, height)):
                    got_source, multiples, scales = self.canvas_multiples(width, height)
                    self.assertEqual(got_source, source)
                    for axis, (multiple, scale) in enumerate(zip(multiples, scales)):
                        if scale >= 2:  # the largest whole multiple inside the box, enlarged a little
                            self.assertEqual(multiple, int(scale), axis)
                        else:  # the smallest at or above the box, shrunk: no edge softer than a pixel
                            self.assertEqual(multiple, max(1, math.ceil(scale)), axis)
                        branches.add(scale >= 2)
            self.assertEqual(branches, {True, False})

    def test_after_a_resize_the_picture_is_what_a_fresh_load_at_that_size_gives(self):
        self.addCleanup(self.browser.call, "Emulation.clearDeviceMetricsOverride")
        measure = ("[Module.page.canvas.width, Module.page.canvas.height, ...(() => {"
                   " const r = document.getElementById('screen').getBoundingClientRect();"
                   " return [r.width, r.height]; })()]")
        for first, then in [((1920, 1080), (1280, 800)), ((1280, 800), (1920, 1080)), ((1280, 800), (500, 900))]:
            looks = []
            for sizes in ([first, then], [then]):  # resized in play, and loaded at that size
                with self.subTest(first=first, then=then, fresh=len(sizes) == 1):
                    self.browser.call("Emulation.setDeviceMetricsOverride", width=sizes[0][0], height=sizes[0][1],
                                      deviceScaleFactor=1, mobile=False)
                    self.load(long_board())
                    self.browser.key(*b.KEYS["space"])
                    self.js("snake.when('playing').then(() => snake.whenFrames(3))")
                    if len(sizes) == 2:
                        self.browser.call("Emulation.setDeviceMetricsOverride", width=then[0], height=then[1],
                                          deviceScaleFactor=1, mobile=False)
                    self.js(TWO_FRAMES)
                    looks.append(self.js(measure))
                    self.browser.key(*b.KEYS["esc"])
                    self.score()
            self.assertEqual(looks[0], looks[1], (first, then))

    def test_the_picture_fills_its_rooms_width_or_height_exactly_at_4_by_3(self):
        # no step of a few pixels: three widths in a row, so that not all are a multiple of 4
        self.addCleanup(self.browser.call, "Emulation.clearDeviceMetricsOverride")
        self.load(long_board())
        self.browser.key(*b.KEYS["space"])
        self.js("snake.when('playing').then(() => snake.whenFrames(1))")
        filled = []
        for width, height in [(1401, 700), (1001, 1400), (1002, 1400), (1003, 1400)]:
            with self.subTest(window=(width, height)):
                self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                                  deviceScaleFactor=1, mobile=False)
                self.js(TWO_FRAMES)
                room, picture = self.js(
                    "['box', 'screen'].map((id) => { const r = document.getElementById(id).getBoundingClientRect();"
                    " return [r.width, r.height]; })")
                line = self.js("document.getElementById('score-line').offsetHeight")  # kept under the picture
                room = [math.floor(room[0]), math.floor(room[1]) - line]
                if picture[0] == room[0]:
                    self.assertEqual(picture[1], room[0] * 3 // 4, (room, picture))
                    filled.append(("width", room[0] % 4 != 0))
                else:
                    self.assertEqual(picture, [room[1] * 4 // 3, room[1]], (room, picture))
                    filled.append(("height", False))
        self.assertEqual({side for side, _ in filled}, {"width", "height"})
        self.assertIn(("width", True), filled)

    def test_a_frame_drawn_row_by_row_is_the_whole_frame(self):
        # Only the rows that changed are put and scaled into the canvas; at each
        # of 15 frames drawn in play, the source canvas must hold the whole frame
        # and the sharp canvas what a whole repaint of it gives.
        self.addCleanup(self.browser.call, "Emulation.clearDeviceMetricsOverride")
        self.load(long_board())
        self.browser.key(*b.KEYS["space"])
        self.js("snake.when('playing').then(() => snake.whenFrames(3))")
        for width, height in [(1024, 768), (1000, 750)]:
            with self.subTest(window=(width, height)):
                self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                                  deviceScaleFactor=1, mobile=False)
                self.js(TWO_FRAMES)
                looks = self.js(self.EACH_DRAWN % 15)
                self.assertEqual(looks, [[True, True]] * 15)

    EACH_DRAWN = """new Promise((resolve) => {
        const p = Module.page, looks = [];
        const pixels = (canvas) => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const look = () => {
          const source = pixels(p.source), frame = p.frame.data;
          const shown = pixels(p.canvas);
          p.paint();
          const whole = pixels(p.canvas);
          looks.push([source.every((v, i) => v === frame[i]), shown.every((v, i) => v === whole[i])]);
          if (looks.length === %d) {
            p.removeEventListener('drawn', look);
            resolve(looks);
          }
        };
        p.addEventListener('drawn', look);
      })"""

    def canvas_multiples(self, width, height):
        """The window's size set: the frame's size, the canvas's whole multiple of
        it on each axis, and the scale of the canvas's box on the page to the frame."""
        self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                          mobile=False)
        self.js(TWO_FRAMES)
        source = self.js("[Module.page.source.width, Module.page.source.height]")
        canvas = self.js("[Module.page.canvas.width, Module.page.canvas.height]")
        box = self.js("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                      " return [r.width, r.height]; })()")
        for c, s in zip(canvas, source):
            self.assertEqual(c % s, 0, (canvas, source))
        return tuple(source), [c // s for c, s in zip(canvas, source)], [x / s for x, s in zip(box, source)]


if __name__ == "__main__":
    unittest.main()
