"""The player's comforts on the page, in headless Chromium: extra keys from the
settings' text in localStorage, the pause (the Pause key, the button, a pad's
Start), the volume and the mute as the worklet plays them, Save picture's PNG,
and the ten best games in IndexedDB across a reload, one of them reloaded in its fade."""
import base64
import os
import unittest

import harness as h
from harness import browser as b
from harness import coin_ahead_board, lane_board, long_board, sound_board
from harness import replay_file as rf

KEYS = dict(b.KEYS, left=("ArrowLeft", "ArrowLeft", None, 37), d=("KeyD", "d", "d", 68),
            end=("End", "End", None, 35), pause=("Pause", "Pause", None, 19), r=("KeyR", "r", "r", 82))
TWO_FRAMES = "new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))"
# The next download the page offers: [its name, its bytes in base64].
CATCH_DOWNLOAD = """window.saved = new Promise((resolve) => {
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function() {
    HTMLAnchorElement.prototype.click = click;
    fetch(this.href).then((r) => r.arrayBuffer()).then((buffer) => {
      const bytes = new Uint8Array(buffer);
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      resolve([this.download, btoa(text)]);
    });
  };
}); 0"""
PAD = """window.pads = [{index: 0, id: 'scripted', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
    buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))}];
  navigator.getGamepads = () => pads.slice();
  dispatchEvent(new Event('gamepadconnected'));
  window.push = (button) => { pads[0].buttons[button].pressed = true;
    return %s.then(() => { pads[0].buttons[button].pressed = false; return %s; }); }; 0""" % (TWO_FRAMES, TWO_FRAMES)


# The page's state once a game is seen in the best games' database, by a connection of its own.
STORED_IN_STATE = """new Promise((resolve) => {
  const look = () => {
    const open = indexedDB.open('pengorm', 1);
    open.onsuccess = () => {
      const count = open.result.transaction('best').objectStore('best').count();
      count.onsuccess = () => {
        open.result.close();
        if (count.result) resolve(Module.page.state); else setTimeout(look, 5);
      };
    };
  };
  look();
})"""


class Comforts(b.BrowserTest):
    def setUp(self):
        self.site = None

    def open(self, files=None):
        """The page at its start screen: on a new site of these files, or the same site again."""
        if files is not None:
            self.site = b.Site(files)
            self.addCleanup(self.site.close)
        self.browser.open("about:blank")
        self.browser.open(self.site.url)
        self.assertEqual(self.js("snake.when('ready')"), "ready")
        self.addCleanup(lambda: self.assertEqual(self.browser.errors(), []))

    def js(self, expression, timeout=30):
        return self.browser.evaluate(expression, timeout)

    def type(self, name):
        self.browser.key(*KEYS[name])

    def play(self):
        self.type("space")
        self.assertEqual(self.js("snake.when('playing')"), "playing")

    def click(self, selector):
        self.js("document.querySelector(%r).click()" % selector)

    def last_replay(self):
        return base64.urlsafe_b64decode(self.js("Module.page.replays.lastBase64()") + "==")

    def watch_last(self):
        """The game just played, watched from its replay: the verdict."""
        self.js("Module.page.replays.load(Module.page.replays.last, 'the last game')")
        self.type("r")
        return self.browser.wait_for_console("replay: ", 30)

    def warnings(self):
        return [text for kind, text in self.browser.console() if kind == "warning"]


class Keys(Comforts):
    """The page's settings are a pengorm.conf's text, read by the module as the
    desktop reads its file (what an extra key types and which keys may be one:
    tests/test_realtime_pc.cpp; the reader's table: tests/app/test_settings.cpp)."""

    def test_an_extra_key_from_the_stored_text_or_a_press_turns_as_its_dos_key(self):
        # (stored text, chosen through the panel's "press a key" (action, code), board, key typed, score, the text then)
        cases = [("left = Left\n", None, lane_board("up"), "left", 1, "left = Left\n"),
                 ("left = Left", ("right", "KeyD"), lane_board("down"), "d", 1, "left = Left\nright = D\n")]
        for text, chosen, board, key, score, after in cases:
            with self.subTest(text=text, chosen=chosen):
                self.open(board)
                self.js("localStorage.setItem('pengorm.conf', %r); 0" % text)
                self.open()  # read at the page's start
                if chosen:
                    action, code = chosen
                    self.click("#choose-" + action)
                    self.browser.key(code, code, None, 0)
                    self.js("document.getElementById('box').focus()")
                self.assertEqual(self.js("document.getElementById('settings-text').value"), after)
                self.assertEqual(self.js("localStorage.getItem('pengorm.conf')"), after)
                self.assertEqual(self.js("document.getElementById('settings-said').textContent"), "")
                self.play()
                self.type(key)
                self.assertEqual(self.end(), h.SCORE + "%d" % score)

    def test_the_panel_says_what_the_desktop_says_of_the_same_text_and_the_rest_plays(self):
        text = ("left = Lefty, Left\nright = D, Left\nleft = CapsLock, F\n; " + "x" * 250
                + "\nend = End\nvolume = loud\n")
        said = ["pengorm.conf:1: no key is named 'Lefty'", "pengorm.conf:2: 'Left' is already bound to left",
                "pengorm.conf:3: 'CapsLock' is a modifier or a lock, which types nothing of its own",
                "pengorm.conf:3: 'F' is already bound to the page",
                "pengorm.conf:6: volume is a whole number from 0 to 100, not 'loud'"]
        self.open(lane_board("down"))
        self.js("localStorage.setItem('pengorm.conf', %r); 0" % text)
        self.open()
        self.assertEqual(self.js("document.getElementById('settings-said').textContent"), "; ".join(said))
        self.play()
        self.type("d")  # bound on the line after the one that failed
        self.assertEqual(self.end(), h.SCORE + "1")


class Pause(Comforts):
    def whole_game(self, pause=None, resume=None):
        """coin_ahead_board played to its end, paused at frame 8 if asked: (score line, replay)."""
        self.open(coin_ahead_board())
        self.js(PAD)
        self.play()
        if pause:
            self.js("snake.whenFrames(8)")
            self.js("window.sound = []; const speaker = Module.page.speaker, change = speaker.change.bind(speaker);"
                    " speaker.change = (t, at, divisor) => { window.sound.push(divisor); change(t, at, divisor); }; 0")
            pause()
            self.assertEqual(self.js("Module.page.pause.paused"), True)
            self.js("window.sound = []; 0")
            at = self.js("snake.framesSeen.length")
            # sixty of the page's animation frames paused (a second at the display's 60 Hz): the
            # game's frames would be some fourteen on were its clock running
            self.js(b.animation_frames(60))
            self.assertEqual(self.js("snake.framesSeen.length"), at)
            self.assertEqual(self.js("[document.getElementById('paused').hidden, document.title]"),
                             [False, "Snake (paused)"])
            # the speaker silenced as the pause began, and nothing sounded after
            self.assertIn(self.js("sound"), ([], [0]))
            resume()
            self.assertEqual(self.js("[Module.page.pause.paused, document.title]"), [False, "Snake"])
        line = self.end()
        return line, self.last_replay()

    def test_a_paused_game_ends_as_one_never_paused_and_its_replay_plays_to_the_same_end(self):
        line, replay = self.whole_game()
        self.assertEqual(line, h.SCORE + "1")
        frames = rf.decode(replay)["frames"]
        ways = {
            "the Pause key, then Q (not passed on: it would turn away from the coin)":
                (lambda: self.type("pause"), lambda: self.type("q")),
            "the button, twice": (lambda: self.click("#pause"), lambda: self.click("#pause")),
            "a pad's Start, twice": (lambda: self.js("push(9)"), lambda: self.js("push(9)")),
            "the Pause key, then a pad's left (not passed on either)":
                (lambda: self.type("pause"), lambda: self.js("push(14)")),
        }
        for way, (pause, resume) in ways.items():
            with self.subTest(way=way):
                paused_line, paused_replay = self.whole_game(pause, resume)
                self.assertEqual(paused_line, line)
                header = rf.decode(paused_replay)
                self.assertEqual((header["finished"], header["score_line"]), (True, line + "\n"))
                # One time in 225 the first retrace wait finds a retrace under way and
                # waits for the next as well (as on a DOS PC): one more frame counted.
                self.assertLessEqual(abs(header["frames"] - frames), 1, (header["frames"], frames))
                self.assertEqual(self.watch_last(), "replay: the replay played to its end: " + line)

    def test_the_pause_button_is_only_for_a_game_in_play(self):
        self.open(long_board())
        self.assertTrue(self.js("document.getElementById('pause').disabled"))
        self.play()
        self.js("snake.whenFrames(2)")
        self.assertFalse(self.js("document.getElementById('pause').disabled"))
        self.type("pause")
        self.type("esc")  # ends the pause alone: the game goes on
        self.assertFalse(self.js("Module.page.pause.paused"))
        self.js("snake.whenFrames(snake.framesSeen.length + 3)")
        self.assertEqual(self.js("Module.page.state"), "playing")
        self.assertEqual([t for _, t in self.browser.console() if t.startswith(h.SCORE)], [])
        self.type("esc")
        self.assertEqual(self.end(), h.SCORE + "0")
        self.assertTrue(self.js("document.getElementById('pause').disabled"))


class Sound(Comforts):
    def peak(self, full=None, share=None):
        """The sound board's game as the worklet played it: the level of the jingle's
        steady tones, the sample nine tenths of the way up their loudness (a click's
        peak moves with its length, and a quantum a loaded host rendered late rings
        above the rest), or the loudest of all when no tone is heard; with full,
        that it is share of full's (a steady tone's level, which its band-limited
        edges move by well under 3 %)."""
        def level(samples):
            self.assertGreater(len(samples), h.RATE)
            tones = h.segments(samples, 800) + h.segments(samples, 650)
            peak = max(abs(s) for s in samples)
            if tones:
                self.assertEqual(len(tones), 3, tones)
                edge = h.RATE // 100  # 10 ms: the tone's rise and fall left out
                levels = sorted(abs(x) for start, end in tones
                                for x in samples[int(start * h.RATE) + edge:int(end * h.RATE) - edge])
                peak = levels[len(levels) * 9 // 10]
            if share:
                self.assertAlmostEqual(peak / full, share, delta=0.03)
            elif full:
                self.assertEqual(peak, 0)
            return peak

        return self.sound_of_a_game(self.play, h.SCORE + "1", level)

    def test_the_volume_scales_the_speaker_and_the_mute_silences_it_and_both_are_kept(self):
        self.open(sound_board())
        full = self.peak()
        self.assertGreater(full, 1000)
        # (volume set with the slider, mute button clicks, the level as a share of full)
        for volume, mutes, share in [(50, 0, 0.5), (0, 0, 0), (100, 1, 0), (25, 2, 0.25)]:
            with self.subTest(volume=volume, mutes=mutes):
                self.js("localStorage.clear()")
                self.open()
                self.js("const s = document.getElementById('volume'); s.value = '%d';"
                        " s.dispatchEvent(new Event('input')); 0" % volume)
                for _ in range(mutes):
                    self.click("#mute")
                self.peak(full, share)
                self.open()  # kept across a reload
                self.assertEqual(self.js("[document.getElementById('volume').value,"
                                         " document.getElementById('mute').textContent]"),
                                 [str(volume), "Unmute" if mutes % 2 else "Mute"])

    def test_a_stored_volume_that_cannot_be_read_is_full_volume(self):
        self.open(long_board())
        for stored in ["loud", "150", "-1", "50.5", ""]:
            with self.subTest(stored=stored):
                self.js("localStorage.setItem('pengorm.volume', %r); localStorage.setItem('pengorm.muted', 'yes'); 0"
                        % stored)
                self.open()
                self.assertEqual(self.js("[document.getElementById('volume').value, Module.page.speaker.gain]"),
                                 ["100", 1])
        self.play()  # and the game plays
        self.js("snake.whenFrames(2)")
        self.type("esc")
        self.assertEqual(self.end(), h.SCORE + "0")


class Picture(Comforts):
    def test_save_picture_is_the_frame_at_1600_by_1200_each_pixel_5_by_6(self):
        self.open(long_board())
        self.play()
        self.js("snake.whenFrames(5)")
        self.click("#pause")  # the frame stands still
        self.js(CATCH_DOWNLOAD)
        self.click("#save-picture")
        name, png = self.js("saved")
        self.assertRegex(name, r"^pengorm-\d{8}-\d{6}\.png$")
        frame = self.js("(() => { const f = Module.page.frame; let t = '';"
                        " for (let i = 0; i < f.data.length; i += 0x8000)"
                        " t += String.fromCharCode.apply(null, f.data.subarray(i, i + 0x8000));"
                        " return [f.width, f.height, btoa(t)]; })()")
        self.assertEqual(frame[:2], [320, 200])
        source = base64.b64decode(frame[2])
        width, height, rows = b.read_png(base64.b64decode(png))
        self.assertEqual((width, height), (1600, 1200))
        for y in range(200):
            for x in range(320):
                pixel = tuple(source[(y * 320 + x) * 4:(y * 320 + x) * 4 + 3])
                block = {rows[y * 6 + dy][x * 5 + dx] for dy in range(6) for dx in range(5)}
                self.assertEqual(block, {pixel}, (x, y))
        # the board's patches, as the DAC widens them
        self.assertEqual(rows[168 * 6][80 * 5], h.PATCH_LEFT)
        self.assertEqual(rows[168 * 6][240 * 5], h.PATCH_RIGHT)
        # the desktop's Print writes the same pixels to the same bytes: one writer, built twice
        desktop = h.run([os.environ["PENGORM_PNG_TOOL"], "1600", "1200"],
                        input=bytes(c for row in rows for pixel in row for c in pixel), capture_output=True)
        self.assertEqual((desktop.returncode, desktop.stderr), (0, b""))
        self.assertEqual(desktop.stdout, base64.b64decode(png))
        self.click("#pause")
        self.type("esc")
        self.end()

    def test_the_desktops_picture_and_mute_keys_ask_the_page_and_leave_the_pause_as_it_is(self):
        self.open(long_board())
        self.js("localStorage.setItem('pengorm.conf', 'mute = F9\\n'); 0")
        self.open()
        self.play()
        self.js("snake.whenFrames(3)")
        self.click("#pause")
        self.js(CATCH_DOWNLOAD)
        ctrl = 2  # the protocol's modifier bit
        for kind in ("keyDown", "keyUp"):
            self.browser.call("Input.dispatchKeyEvent", type=kind, code="F5", key="F5", modifiers=ctrl,
                              windowsVirtualKeyCode=116, nativeVirtualKeyCode=116)
        name, _ = self.js("saved")
        self.assertRegex(name, r"^pengorm-\d{8}-\d{6}\.png$")
        self.browser.key("F9", "F9", None, 120)
        self.assertEqual(self.js("[Module.page.settings.muted, Module.page.pause.paused]"), [True, True])
        self.click("#pause")
        self.type("esc")
        self.end()


class BestGames(Comforts):
    def listed(self):
        return self.js("[...document.querySelectorAll('#best li span')].map((s) => Number(s.textContent.split(' ')[0]))")

    def hand_over(self, replay, score):
        """A finished game, as the module hands its replay and score over."""
        self.js("Module.page.emit('replay', {bytes: Uint8Array.from(atob(%r), (c) => c.charCodeAt(0)),"
                " score: %d, watched: false}); 0" % (base64.b64encode(replay).decode(), score))

    def test_five_games_are_listed_in_the_order_the_desktops_table_keeps_them(self):
        # the same five games as KeepScore.FiveGamesInTheOrderThePageListsThem (tests/app/test_best_scores.cpp)
        scores = [3, 5, 3, 0, 5]
        self.open(coin_ahead_board())
        replays = [rf.encode(seed=game, frames=10, score_line=(h.SCORE + "%d\n" % s).encode()) for game, s in enumerate(scores)]
        for replay, score in zip(replays, scores):
            self.hand_over(replay, score)
        # each is added once the stored list has been read: all five, however late that read comes
        kept = self.js("new Promise((resolve) => { const look = () => Module.page.scores.best.length >= 5"
                       " ? resolve(Module.page.scores.best.map((g) => btoa(String.fromCharCode.apply(null, g.replay))))"
                       " : setTimeout(look, 10); look(); })")
        self.assertEqual([replays.index(base64.b64decode(k)) for k in kept], [1, 4, 0, 2, 3])
        self.assertEqual(self.listed(), [5, 5, 3, 3, 0])

    def test_the_ten_best_are_kept_best_first_across_a_reload_with_watch_and_save_replay(self):
        self.open(coin_ahead_board())
        self.assertEqual(self.listed(), [])
        self.play()
        self.js("snake.whenFrames(2)")
        self.type("esc")
        self.assertEqual(self.end(), h.SCORE + "0")
        self.play()
        self.assertEqual(self.end(), h.SCORE + "1")
        played = self.last_replay()
        self.assertEqual(self.listed(), [1, 0])
        # eleven more, as the module hands a game's replay over: only the ten best stay
        for score in [5, 3, 0, 9, 2, 7, 1, 4, 8, 6, 3]:
            self.hand_over(rf.encode(seed=score, frames=10 + score, score_line=(h.SCORE + "%d\n" % score).encode()), score)
        best = [9, 8, 7, 6, 5, 4, 3, 3, 2, 1]
        self.assertEqual(self.listed(), best)
        self.js("new Promise((resolve) => setTimeout(resolve, 200))")  # the last write
        self.open()
        self.assertEqual(self.js("new Promise((resolve) => setTimeout(() => resolve(0), 300))"), 0)
        self.assertEqual(self.listed(), best)
        # the game played is the later 1: the last; Save replay gives its bytes, Watch plays it
        self.js(CATCH_DOWNLOAD)
        self.click("#best li:last-child button:nth-of-type(2)")
        name, data = self.js("saved")
        self.assertRegex(name, r"^pengorm-best-1-\d{8}-\d{6}\.pgr$")
        self.assertEqual(base64.b64decode(data), played)
        self.click("#best li:last-child button:nth-of-type(1)")
        self.type("r")
        self.assertEqual(self.browser.wait_for_console("replay: ", 30),
                         "replay: the replay played to its end: " + h.SCORE + "1")
        self.assertEqual(self.js("snake.when('over')"), "over")
        self.assertEqual(self.listed(), best)  # a watched game is no new one

    def test_a_game_is_kept_as_its_score_line_shows_so_a_tab_closed_in_its_fade_keeps_it(self):
        self.open(sound_board())  # score 1 in twelve frames, whatever the seed
        # the game's state when the page hands the game to its store: how soon the browser's
        # database has it written is the host's (a loaded one takes longer than the fade)
        self.js("window.handedIn = null; { const scores = Module.page.scores, add = scores.add.bind(scores);"
                " scores.add = (...game) => { handedIn = Module.page.state; return add(...game); }; } 0")
        self.play()
        self.assertEqual(self.browser.wait_for_console(h.SCORE, 20), h.SCORE + "1")
        self.assertEqual(self.js("handedIn"), "playing")  # as the score line stands, in the fade
        self.js(STORED_IN_STATE)  # then written, as another connection to the database sees it
        self.open()  # the player gone: the tab reloaded
        self.assertEqual(self.js("Module.page.scores.loaded.then(() => 0)"), 0)
        self.assertEqual(self.listed(), [1])
        self.click("#best li:last-child button:nth-of-type(1)")
        self.type("r")
        self.assertEqual(self.browser.wait_for_console("replay: ", 30),
                         "replay: the replay played to its end: " + h.SCORE + "1")

    def test_a_browser_that_keeps_nothing_still_plays_with_one_line(self):
        script = self.browser.call("Page.addScriptToEvaluateOnNewDocument",
                                   source="indexedDB.open = () => { throw new Error('storage refused'); };")
        self.addCleanup(self.browser.call, "Page.removeScriptToEvaluateOnNewDocument",
                        identifier=script["identifier"])
        self.open(coin_ahead_board())
        for game in range(2):
            self.play()
            self.assertEqual(self.end(), h.SCORE + "1")
        line = "best games are not kept in this browser: storage refused"
        self.assertEqual(self.warnings(), [line])
        self.assertEqual(self.js("document.getElementById('best-said').textContent"), line)
        self.assertEqual(self.listed(), [1, 1])  # shown for this visit alone
        self.open()
        self.assertEqual(self.listed(), [])
        self.assertEqual(self.warnings(), [line])


class Phone(Comforts):
    """The comforts on a phone, upright and on its side, by touch."""

    def setUp(self):
        super().setUp()
        self.addCleanup(self.browser.call, "Emulation.clearDeviceMetricsOverride")
        self.addCleanup(self.browser.call, "Emulation.setTouchEmulationEnabled", enabled=False)

    def tap(self, selector):
        x, y = self.js("(() => { const r = document.querySelector(%r).getBoundingClientRect();"
                       " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % selector)
        self.browser.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[dict(x=x, y=y)])
        self.browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        self.js(TWO_FRAMES)

    def test_each_panel_opens_inside_the_screen_every_control_a_fingers_size_and_a_tap_closes_it(self):
        games = [base64.b64encode(rf.encode(seed=n, frames=10 + n, score_line=(h.SCORE + "%d\n" % n).encode())).decode()
                 for n in range(10)]
        for width, height in [(390, 844), (844, 390)]:
            with self.subTest(size=(width, height)):
                self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                                  deviceScaleFactor=2, mobile=True)
                self.browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
                self.open(long_board())
                for score, game in enumerate(games):
                    self.js("Module.page.emit('replay', {bytes: Uint8Array.from(atob(%r), (c) => c.charCodeAt(0)),"
                            " score: %d, watched: false}); 0" % (game, score))
                self.assertEqual(self.js("new Promise((resolve) => { const look = () => document.querySelectorAll("
                                         "'#best li').length >= 10 ? resolve(10) : setTimeout(look, 10); look(); })"),
                                 10)
                for panel in ("#settings", "#best"):
                    self.tap(panel + " > summary")
                    self.assertTrue(self.js("document.querySelector(%r).open" % panel), panel)
                    # each control, scrolled to if the panel scrolls: whole on the screen, a finger's size
                    controls = self.js("""[...document.querySelectorAll('#comforts :is(button, summary, input)')]
                        .filter((c) => c.offsetParent).map((c) => {
                          c.scrollIntoView({block: 'nearest', inline: 'nearest'});
                          const r = c.getBoundingClientRect();
                          return [c.id || c.textContent, r.left, r.top, r.right, r.bottom]; })""")
                    inside = self.js("document.querySelectorAll('%s .panel button, %s .panel input').length"
                                     % (panel, panel))
                    self.assertGreaterEqual(inside, 3, panel)  # three keys' fields, or ten games' buttons
                    for name, left, top, right, bottom in controls:
                        self.assertGreaterEqual(right - left, 44, (panel, name))
                        self.assertGreaterEqual(bottom - top, 44, (panel, name))
                        self.assertGreaterEqual(min(left, top), 0, (panel, name))
                        self.assertLessEqual(right, width, (panel, name))
                        self.assertLessEqual(bottom, height, (panel, name))
                    self.tap(panel + " > summary")  # the open panel leaves its summary to be tapped
                    self.assertFalse(self.js("document.querySelector(%r).open" % panel), panel)
                self.assertEqual(self.js("[scrollX, scrollY]"), [0, 0])


if __name__ == "__main__":
    unittest.main()
