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

SCORE = "Your Score: "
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
        line = self.browser.wait_for_console(SCORE, 15)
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
        self.assertEqual([t for _, t in self.browser.console() if t.startswith(SCORE)], [printed.rstrip("\n")])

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

    def test_a_replay_of_other_data_is_refused_and_no_game_starts(self):
        other = rf.encode(seed=1, frames=1, picture=b"another", level=b"board")
        self.open("#replay=" + base64.urlsafe_b64encode(other).decode().rstrip("="))
        self.browser.key(*R)
        self.assertIn("replay: played on other data: /data/tovkel01.dat", self.browser.wait_for_console("replay: ", 10))
        self.assertEqual(self.browser.evaluate("snake.when('over')"), "over")
        self.assertEqual(self.browser.evaluate("snake.framesSeen.length"), 0)


if __name__ == "__main__":
    unittest.main()
