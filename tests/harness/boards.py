"""Crafted data files for the built game: a 320x200 picture that is neutral
everywhere but where a test sets cells, encoded by the build's own
pengorm-picture, and a level of walls; and the boards the tests share."""
import os

from harness.process import run


NEUTRAL = 30   # passed by the head, but blocks every placement
DEADLY = 5     # 1..23 kills
MONEY = 50     # 48..54 is eaten
FREE = 0       # where the slimes and the money are placed

START = (8, 104)  # the head's cell; it heads right, 8 pixels a frame


class Board:
    """A 320x200 picture: neutral everywhere, a free area of cells for the
    slimes and the money (rows 1..5, columns 20..39), the sprite strip at the
    top left, and whatever a test sets at cell centres."""

    def __init__(self):
        self.pixels = bytearray([NEUTRAL]) * 64000
        self.palette = [(i, i, i) for i in range(256)]
        for y in range(8, 48):
            for x in range(160, 320):
                self.pixels[y * 320 + x] = FREE
        strip = [10] * 8 + [31] * 8 + [32] * 24 + [MONEY] * 24  # wall, segment, slime x3, money x3
        for y in range(8):
            for x, v in enumerate(strip):
                self.pixels[y * 320 + x] = v

    def cell(self, x, y, value):
        """Sets the centre pixel of the cell at (x, y), the one the head probes."""
        self.pixels[(y + 4) * 320 + x + 4] = value

    def fill(self, x0, y0, x1, y1, value):
        for y in range(y0, y1):
            self.pixels[y * 320 + x0:y * 320 + x1] = bytes([value]) * (x1 - x0)

    def pcx(self):
        """The picture file, from the build's one PCX encoder."""
        raw = bytes(self.pixels) + bytes(c for rgb in self.palette for c in rgb)
        return run([picture_tool(), "--encode"], input=raw, capture_output=True, check=True).stdout


def picture_tool():
    return os.environ.get("PENGORM_PICTURE_TOOL") or os.path.join(os.path.dirname(__file__),
                                                                "../../build/tools/pengorm-picture")


def level(walls=()):
    """25 lines of 40 cells, CR LF after each; (column, row) pairs are walls."""
    rows = [bytearray(b"0" * 40) for _ in range(25)]
    for c, r in walls:
        rows[r][c] = ord("1")
    return b"".join(bytes(r) + b"\r\n" for r in rows)


PATCH_LEFT = (202, 101, 49)   # the long board's patches as shown: DAC (50, 25, 12) widened
PATCH_RIGHT = (20, 255, 130)  # DAC (5, 63, 32)


def quick_board():
    """Death on the first step: one frame, score 0, the whole game start to score line in
    about two seconds."""
    b = Board()
    x, y = START
    b.cell(x + 8, y, DEADLY)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": level()}


def long_board():
    """Nothing ahead of the head for minutes, and two big patches of known
    colour across the bottom (left and right halves of rows 136..199)."""
    b = Board()
    b.fill(0, 136, 160, 200, 40)
    b.fill(160, 136, 320, 200, 41)
    b.palette[40] = (200, 100, 48)
    b.palette[41] = (20, 252, 128)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": level()}


def turn_board(direction):
    """The head's first step decides: straight on or the other turn is death at
    once; the right turn (up for q, down for å) eats and dies one frame later.
    Score 1 only if the key typed during the start-up fade is taken in the
    first frame, whatever the random numbers do."""
    b = Board()
    x, y = START
    dy = -8 if direction == "up" else 8
    b.cell(x + 8, y, DEADLY)
    b.cell(x, y - dy, DEADLY)
    b.cell(x, y + dy, MONEY)
    b.cell(x, y + 2 * dy, DEADLY)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": level()}



def lane_board(direction, frames=30):
    """turn_board's turn, taken in any of the first frames: the head runs along a
    lane, the money beside it on the turn's side for that many frames and death
    past it, on the other side and at its end. Score 1 if the turn is taken by
    then, for a test whose point is that an input steers, not the frame it lands in."""
    b = Board()
    x, y = START
    dy = -8 if direction == "up" else 8
    for i in range(frames + 1):
        b.cell(x + 8 * i, y - dy, DEADLY)
        b.cell(x + 8 * i, y + dy, MONEY)
        b.cell(x + 8 * i, y + 2 * dy, DEADLY)
    b.cell(x + 8 * (frames + 1), y, DEADLY)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": level()}


def sound_board():
    """Money in the first cell, then eleven free frames, then death: one eat tone,
    twelve clicks, the jingle."""
    b = Board()
    x, y = START
    b.cell(x + 8, y, MONEY)
    b.cell(x + 8 * 12, y, DEADLY)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": level()}


def coin_ahead_board():
    """Money 15 cells ahead, death 30 ahead: score 1 after a fixed count of
    frames, whatever the random numbers do."""
    b = Board()
    x, y = START
    b.cell(x + 8 * 15, y, MONEY)
    b.cell(x + 8 * 30, y, DEADLY)
    return {"tovkel01.dat": b.pcx(), "tovkel02.dat": level()}
