"""Replays across the PCs: a game recorded in headless Chromium verifies with
`pengorm --verify`, and one recorded by the desktop under Xvfb plays in the
page, from its link, to the same score line. The page's replay controls: Save
replay downloads it, Copy link puts the link on the clipboard, a file picked
or dropped is loaded, the start screen says so, Esc stops a watched replay."""
import base64
import os
import tempfile
import unittest

import harness as h
from harness import browser as b
from harness import replay_file as rf
from real import test_replays as desktop  # the desktop's replay tests: their board, files and runs
from real.test_replays import Folder, coin_board, verify

R = ("KeyR", "r", "r", 82)


def unbase64url(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


class ReplaysInThePage(b.BrowserTest):
    def setUp(self):
        self.files = coin_board()
        self.site = b.Site(self.files)
        self.addCleanup(self.site.close)

    def open(self, fragment=""):
        self.browser.open("about:blank")  # a new document, even where only the fragment differs
        self.browser.open(self.site.url + fragment)
        self.assertEqual(self.browser.evaluate("snake.when('ready')"), "ready")
        self.addCleanup(lambda: self.assertEqual(self.browser.errors(), []))

    def play_steered_game(self):
        """A game in the page steered at frames of its own, ended with Esc: its score line."""
        self.browser.key(*b.KEYS["space"])
        self.assertEqual(self.browser.evaluate("snake.when('playing')"), "playing")
        for frames, key in [(4, "å"), (7, "q"), (9, "q"), (12, "å"), (15, "q"), (19, "esc")]:
            self.browser.evaluate("snake.whenFrames(%d)" % frames)
            self.browser.key(*b.KEYS[key])
        line = self.browser.wait_for_console(h.SCORE, 15)
        self.assertEqual(self.browser.evaluate("snake.when('over')"), "over")
        return line

    def watch(self):
        """R on the start screen: the loaded replay plays; its verdict."""
        self.browser.key(*R)
        self.assertEqual(self.browser.evaluate("snake.when('playing')"), "playing")
        return self.browser.wait_for_console("replay: ", 30)

    def test_a_game_recorded_in_the_page_verifies_on_the_command_line(self):
        self.open()
        line = self.play_steered_game()
        data = unbase64url(self.browser.evaluate("Module.page.replays.lastBase64()"))
        header = rf.decode(data)
        self.assertEqual((header["finished"], header["score_line"]), (True, line + "\n"))
        folder = Folder(self.files)
        self.addCleanup(folder.close)
        folder.write("page.pgr", data)
        run = verify(folder, "page.pgr")
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, line + "\n", ""))
        # and the page plays it back to the same line, from its own link
        link = self.browser.evaluate("Module.page.replays.link()")
        self.open(link[len(self.site.url):])
        self.assertIn("press R to watch it", self.overlay())
        self.assertEqual(self.watch(), "replay: the replay played to its end: " + line)

    def test_a_desktop_recording_plays_in_the_page_to_the_same_score_line(self):
        window = desktop.InAWindow("test_a_steered_and_recorded_game_verifies_to_the_score_line_it_printed")
        window.setUp()  # an Xvfb of its own, and the same board
        try:
            printed = window.record_steered_game("desktop.pgr")
            data = window.folder.read("desktop.pgr")
        finally:
            window.doCleanups()
        link = "#replay=" + base64.urlsafe_b64encode(data).decode().rstrip("=")
        self.open(link)
        self.assertEqual(self.overlay(),
                         "replay loaded (from the link): press R to watch it; click or another key to play")
        self.assertEqual(self.watch(), "replay: the replay played to its end: " + printed.rstrip("\n"))
        self.assertEqual([t for _, t in self.browser.console() if t.startswith(h.SCORE)], [printed.rstrip("\n")])

    def test_save_replay_downloads_it_and_copy_link_puts_its_link_on_the_clipboard(self):
        downloads = tempfile.mkdtemp(prefix="pengorm-downloads-")
        self.addCleanup(lambda: [os.remove(os.path.join(downloads, f)) for f in os.listdir(downloads)]
                        and None or os.rmdir(downloads))
        self.browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads, eventsEnabled=True)
        self.open()
        self.assertTrue(self.browser.evaluate("document.getElementById('save-replay').disabled"))
        self.play_steered_game()
        self.browser.evaluate("document.getElementById('save-replay').click()")
        done = self.browser.wait_for(lambda e: e["method"] == "Browser.downloadProgress"
                                     and e["params"]["state"] == "completed", 15)
        self.assertTrue(done)
        names = [n for n in os.listdir(downloads) if n.endswith(".pgr")]
        self.assertEqual(len(names), 1, os.listdir(downloads))
        with open(os.path.join(downloads, names[0]), "rb") as f:
            self.assertEqual(f.read(), unbase64url(self.browser.evaluate("Module.page.replays.lastBase64()")))

        origin = self.site.url.rstrip("/")
        self.browser.call("Browser.grantPermissions", origin=origin,
                          permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
        self.browser.evaluate("Module.page.replays.copyLink()")
        self.assertEqual(self.browser.evaluate("navigator.clipboard.readText()"),
                         self.browser.evaluate("Module.page.replays.link()"))
        self.assertTrue(self.browser.evaluate("Module.page.replays.link()").startswith(self.site.url + "#replay="))

    def test_a_replay_picked_or_dropped_is_loaded_and_esc_stops_it(self):
        self.open()
        self.assertEqual(self.overlay(), "click or press a key to play")
        line = self.play_steered_game()
        made = self.browser.evaluate("Module.page.replays.lastBase64()")
        self.open()
        self.assertEqual(self.overlay(), "click or press a key to play")
        # dropped on the page
        self.browser.evaluate("""(() => {
            const t = %r.replace(/-/g, '+').replace(/_/g, '/');
            const bytes = Uint8Array.from(atob(t + '='.repeat((4 - t.length %% 4) %% 4)), (c) => c.charCodeAt(0));
            const dt = new DataTransfer();
            dt.items.add(new File([bytes], 'dropped.pgr'));
            dispatchEvent(new DragEvent('drop', {dataTransfer: dt, cancelable: true}));
        })()""" % made)
        self.browser.evaluate("new Promise((r) => setTimeout(r, 0))")
        self.assertEqual(self.browser.evaluate("Module.page.replays.loaded && Module.page.replays.loaded.name"), "dropped.pgr")
        self.assertEqual(self.overlay(),
                         "replay loaded (dropped.pgr): press R to watch it; click or another key to play")
        self.assertEqual(self.watch(), "replay: the replay played to its end: " + line)
        # picked with the file picker, watched, and stopped with Esc
        folder = Folder({"picked.pgr": unbase64url(made)})
        self.addCleanup(folder.close)
        document = self.browser.call("DOM.getDocument")
        node = self.browser.call("DOM.querySelector", nodeId=document["root"]["nodeId"], selector="#replay-file")
        self.browser.call("DOM.setFileInputFiles", files=[folder.path("picked.pgr")], nodeId=node["nodeId"])
        self.browser.evaluate("new Promise((r) => setTimeout(r, 50))")
        self.assertEqual(self.browser.evaluate("Module.page.replays.loaded.name"), "picked.pgr")
        self.assertIn("replay loaded (picked.pgr): press R to watch it; click or another key to play again",
                      self.overlay())
        self.browser.key(*R)
        self.browser.evaluate("snake.when('playing')")
        self.browser.evaluate("snake.whenFrames(%d)" % (self.browser.evaluate("snake.framesSeen.length") + 3))
        self.browser.key(*b.KEYS["esc"])
        verdicts = self.browser.evaluate("snake.when('over').then(() => Module.page.replays.verdicts)")
        self.assertEqual(len(verdicts), 2)
        self.assertFalse(verdicts[1]["ok"])
        self.assertRegex(verdicts[1]["text"], r"^stopped by Esc at frame \d+$")

    def test_a_replay_the_page_cannot_read_is_refused_in_one_line_and_the_next_key_plays(self):
        good = rf.encode(seed=7, frames=1, score_line=(h.SCORE + "0\n").encode(), picture=self.files["tovkel01.dat"],
                         level=self.files["tovkel02.dat"])
        link = base64.urlsafe_b64encode(good).decode().rstrip("=")
        changed = link[:16] + ("A" if link[16] != "A" else "B") + link[17:]  # in the seed: only the checksum tells
        other = rf.encode(seed=1, frames=1, picture=b"another", level=b"board")
        folder = Folder({"oversized.pgr": good + bytes(8 << 20), "icon-32.png": open(
            os.path.join(self.site.dir, "icon-32.png"), "rb").read()})
        self.addCleanup(folder.close)
        cases = [
            ("a cut link", "#replay=" + link[:len(link) // 2 + 1], None, "truncated replay file (it ends after "),
            ("characters changed", "#replay=" + changed, None, "corrupt replay file (its checksum does not match)"),
            ("a garbage hash", "#replay=not*a%replay", None, "not a replay file"),
            ("a picked file that is no replay", "", "icon-32.png", "not a replay file"),
            ("a replay of other data", "#replay=" + base64.urlsafe_b64encode(other).decode().rstrip("="), None,
             "played on other data: /data/tovkel01.dat"),
            ("an oversized one", "", "oversized.pgr", "replay file over 7 MiB"),
            ("another version", "#replay=" + base64.urlsafe_b64encode(rf.encode(
                seed=1, frames=1, version=2, picture=self.files["tovkel01.dat"], level=self.files["tovkel02.dat"])
            ).decode().rstrip("="), None, "replay format version 2; this pengorm reads version 1"),
            ("an unfinished one", "#replay=" + base64.urlsafe_b64encode(rf.encode(
                seed=1, frames=3, finished=False, picture=self.files["tovkel01.dat"], level=self.files["tovkel02.dat"])
            ).decode().rstrip("="), None, "the replay is unfinished: its game was stopped at frame 3"),
        ]
        # the most answers a recorder writes: read, and offered, with the page's heap as it is
        most = rf.encode(seed=7, frames=desktop.MAX_ANSWERS // 2, picture=self.files["tovkel01.dat"],
                         level=self.files["tovkel02.dat"],
                         entries=(desktop.MAX_ANSWERS // 2, b"\x02\x71" * (desktop.MAX_ANSWERS // 2)))
        folder.write("most.pgr", most)
        cases.append(("the most a recorder writes", "", "most.pgr", None))
        for name, fragment, picked, says in cases:
            with self.subTest(name):
                self.open(fragment)
                if picked:
                    document = self.browser.call("DOM.getDocument")
                    node = self.browser.call("DOM.querySelector", nodeId=document["root"]["nodeId"],
                                             selector="#replay-file")
                    self.browser.call("DOM.setFileInputFiles", files=[folder.path(picked)], nodeId=node["nodeId"])
                    self.browser.evaluate("""new Promise((r) => { const look = () =>
                        document.getElementById('replay-refusal').hidden && !Module.page.replays.loaded
                          ? setTimeout(look, 10) : r(); look(); })""")
                if says is None:
                    self.assertEqual(self.browser.evaluate("Module.page.replays.loaded.name"), picked)
                    self.assertTrue(self.browser.evaluate("document.getElementById('replay-refusal').hidden"))
                    self.assertEqual(self.browser.errors(), [])
                    continue
                shown = self.browser.evaluate("""(() => { const e = document.getElementById('replay-refusal');
                    return e.hidden ? null : e.textContent; })()""")
                self.assertIsNotNone(shown, "no refusal shown")
                self.assertIn(says, shown)
                self.assertEqual(shown.count("\n"), 0)
                self.assertIsNone(self.browser.evaluate("Module.page.replays.loaded"))
                self.assertTrue(self.browser.evaluate("document.getElementById('watch').hidden"))
                self.assertEqual(self.overlay(), "click or press a key to play")
                # the next key plays a game of its own, to its score line
                self.browser.key(*R)
                self.assertEqual(self.browser.evaluate("snake.when('playing')"), "playing")
                self.browser.evaluate("snake.whenFrames(3)")
                self.browser.key(*b.KEYS["esc"])
                self.assertTrue(self.browser.wait_for_console(h.SCORE, 15).startswith(h.SCORE))
                self.assertEqual(self.browser.evaluate("snake.when('over')"), "over")
                self.assertEqual(self.browser.evaluate("Module.page.replays.verdicts"), [])
                self.assertEqual(self.browser.errors(), [])

    def test_the_watch_button_by_click_or_tap_and_a_pads_y_watch_the_loaded_replay(self):
        deadly = h.quick_board()
        self.site.close()
        self.site = b.Site(deadly)
        good = rf.encode(seed=7, frames=1, score_line=(h.SCORE + "0\n").encode(), picture=deadly["tovkel01.dat"],
                         level=deadly["tovkel02.dat"])
        self.open("#replay=" + base64.urlsafe_b64encode(good).decode().rstrip("="))
        self.browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.addCleanup(self.browser.call, "Emulation.setTouchEmulationEnabled", enabled=False)

        def tap():
            r = self.browser.evaluate("(() => { const r = document.getElementById('watch').getBoundingClientRect();"
                                      " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
            self.browser.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[dict(x=r[0], y=r[1])])
            self.browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

        ways = [
            ("a click", lambda: self.browser.evaluate("document.getElementById('watch').click()")),
            ("a tap", tap),
            ("a pad's Y", lambda: self.browser.evaluate("Module.page.padPressed(3)")),  # the standard mapping's Y
        ]
        for n, (name, way) in enumerate(ways, 1):
            with self.subTest(name):
                self.assertFalse(self.browser.evaluate("document.getElementById('watch').hidden"))
                way()
                verdicts = self.browser.evaluate("""new Promise((r) => { const look = () =>
                    Module.page.replays.verdicts.length >= %d && document.body.dataset.state === 'over'
                      ? r(Module.page.replays.verdicts) : setTimeout(look, 10); look(); })""" % n, timeout=60)
                self.assertEqual([v["text"] for v in verdicts], ["the replay played to its end: " + h.SCORE + "0"] * n)


if __name__ == "__main__":
    unittest.main()
