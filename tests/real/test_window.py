"""The window as the desktop sees it, under an Xvfb of its own: its UTF-8 title
and class (the menu entry's id), its place left to the window manager, the Caps
Lock hint in its title, and the picture's pixels, all the same size at the
default size and never softer than one screen pixel at an odd one."""
import glob
import os
import time
import unittest

from Xlib import X

import harness as h

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "Snake \u2014 Q turns left, [ (right of P) turns right, Esc ends"  # Xvfb's layout is US
RED, BLUE = (255, 0, 0), (0, 0, 255)  # DAC (63, 0, 0) and (0, 0, 63)


def desktop_id():
    (entry,) = glob.glob(os.path.join(HERE, "../../dist/*.desktop.in"))
    with open(entry) as f:
        lines = f.read().splitlines()
    return os.path.basename(entry)[:-len(".desktop.in")], lines


def stripes_board():
    """Nothing ahead of the snake for many seconds; below the free area, one
    source pixel wide stripes of red and blue: upright ones (source rows
    136..167) and lying ones (rows 168..199)."""
    b = h.Board()
    b.palette[40] = (252, 0, 0)
    b.palette[41] = (0, 0, 252)
    for y in range(136, 200):
        for x in range(320):
            b.pixels[y * 320 + x] = 40 + (x % 2 if y < 168 else y % 2)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": h.level()}


def coverages(line):
    """How many screen pixels each stripe of a line of red/blue pixels covers,
    a blended pixel shared between its two by its mix; the first and last
    stripes, cut by the line's ends, left out."""
    out, current, covered = [], None, 0.0
    for r, g, b in line:
        red = r / 255.0
        assert g == 0 and abs(r + b - 255) <= 2, (r, g, b)
        mine = red if current == RED else 1.0 - red
        if current is None:
            current, covered = (RED if red >= 0.5 else BLUE), 1.0
        elif mine >= 0.999:
            covered += 1.0
        else:
            out.append(covered + mine)
            current = BLUE if current == RED else RED
            covered = 1.0 - mine
    return out[1:]


def blended_runs(line):
    """The longest run of pixels neither red nor blue in a line."""
    longest = run = 0
    for px in line:
        run = 0 if px in (RED, BLUE) else run + 1
        longest = max(longest, run)
    return longest


class Window(unittest.TestCase):
    def start(self, xvfb, files=None, **env):
        game = h.Game(files or stripes_board(), display=xvfb.name, log_frames=True, extra_env=env)
        self.addCleanup(game.close)
        return game

    def test_the_title_is_utf_8_and_the_class_is_the_menu_entrys_id(self):
        entry_id, lines = desktop_id()
        self.assertIn("StartupWMClass=" + entry_id, lines)
        with h.Xvfb() as x:
            screen = h.Screen(x.name)
            for locale in ("C", "C.UTF-8"):  # a player's C locale too: the game makes its own UTF-8
                with self.subTest(locale=locale):
                    game = self.start(x, LC_ALL=locale)
                    w = screen.find_window()
                    name = w.get_full_property(screen.d.get_atom("_NET_WM_NAME"), screen.d.get_atom("UTF8_STRING"))
                    self.assertIsNotNone(name)
                    self.assertEqual(name.value.decode("utf-8"), TITLE)
                    self.assertEqual(w.get_wm_class(), (entry_id, entry_id))
                    game.kill()

    def test_the_window_manager_places_a_second_copy_beside_the_first(self):
        with h.Xvfb() as x:
            screen = h.Screen(x.name)
            wm = screen.window_manager()
            self.addCleanup(h.stop, wm)
            places = []
            for n in (1, 2):
                self.start(x)
                windows = self.managed_windows(screen, n)
                places = [self.place(screen, w) for w in windows]
            self.assertEqual(len(set(places)), 2, places)

    @staticmethod
    def managed_windows(screen, count, timeout=15.0):
        """The game's viewable windows wherever openbox put them, once there are count."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            found = h.viewable_windows(screen.d, lambda title: title == TITLE)
            if len(found) == count:
                return found
            time.sleep(0.01)
        raise AssertionError("not %d windows" % count)

    @staticmethod
    def place(screen, window):
        at = window.translate_coords(screen.d.screen().root, 0, 0)
        g = window.get_geometry()
        return (-at.x, -at.y, g.width, g.height)

    def test_caps_lock_during_play_is_said_in_the_title_and_gone_when_it_is_off(self):
        with h.Xvfb() as x:
            screen = h.Screen(x.name)
            game = self.start(x)
            w = screen.find_window()
            game.wait_for_frames(2)  # in play
            for key_state, wanted in [("on", "Caps Lock is on: capital letters do not steer"), ("off", TITLE)]:
                with self.subTest(caps_lock=key_state):
                    screen.keys(w, "Caps_Lock")
                    self.wait_for_title(w, wanted, game)
            self.assertEqual(game.proc.poll(), None, "still playing")

    @staticmethod
    def wait_for_title(window, part, game, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            title = h.window_title(window) or ""
            if part in title and (part != TITLE or title == TITLE):
                return title
            time.sleep(0.01)
        raise AssertionError("the title %r never held %r" % (h.window_title(window), part))

    def test_at_the_default_size_every_source_pixel_is_drawn_the_same_size(self):
        # A desktop large enough for five times 320x240: every column 5 pixels wide, every row 6 tall.
        with h.Xvfb(2048, 1536) as x:
            screen = h.Screen(x.name)
            game = self.start(x)
            w = screen.find_window()
            screen.wait_for_colour(w, RED)  # faded in
            game.wait_for_frames(len(game.frames()) + 1)
            g = w.get_geometry()
            self.assertEqual((g.width, g.height), (1600, 1200))
            raw = w.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
            stride = g.width * 4
            for y in range(g.height):
                row = raw[y * stride:(y + 1) * stride]
                if y % 6:
                    self.assertEqual(row, raw[(y - y % 6) * stride:(y - y % 6 + 1) * stride], "row %d" % y)
                    continue
                for x0 in range(0, stride, 20):
                    self.assertEqual(row[x0:x0 + 20], row[x0:x0 + 4] * 5, "block at %d,%d" % (x0 // 4, y))
            _, _, rows = screen.shoot(w)
            stripes = rows[1200 * 150 // 200]
            self.assertEqual(coverages(stripes), [5.0] * 318)

    def test_at_an_odd_size_every_pixel_keeps_its_size_and_no_edge_is_softer_than_one_pixel(self):
        with h.Xvfb() as x:
            screen = h.Screen(x.name)
            game = self.start(x)
            w = screen.find_window()
            screen.wait_for_colour(w, RED)  # faded in
            w.configure(x=0, y=0, width=1000, height=750)  # 3.125 x 3.75 screen pixels a source pixel
            screen.d.sync()
            shown = len(game.wait_for_frames(2))
            # drawn at the new size: the display thread draws after the frame's log line, and a
            # loaded host's late draw still shows the old size stretched, so look again a frame
            # later, as long as the game plays on (the board has many seconds ahead of it)
            for _ in range(50):
                shown = len(game.wait_for_frames(shown + 2))
                width, height, rows = screen.shoot(w)
                upright = rows[750 * 150 // 200]
                lying = [rows[y][500] for y in range(750 * 169 // 200, 750)]
                if (width, height) == (1000, 750) and blended_runs(upright) == blended_runs(lying) == 1:
                    break
            self.assertEqual((width, height), (1000, 750))
            for name, line, size in [("columns", upright, 1000 / 320), ("rows", lying, 750 / 200)]:
                with self.subTest(name):
                    self.assertEqual(blended_runs(line), 1)  # smoothed, by one pixel at most
                    sizes = coverages(line)
                    self.assertGreater(len(sizes), 10)
                    for s in sizes:
                        self.assertAlmostEqual(s, size, delta=0.25)


if __name__ == "__main__":
    unittest.main()
