"""The replay format written from its description (docs/replays.md) alone, for
the tests to make replays of games they know and to read the game's own."""
import hashlib

MAGIC = b"PGREPLAY"
FINISHED, EMBEDDED = 1, 2


def number(v):
    out = bytearray()
    while v >= 0x80:
        out.append(v & 0x7F | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def encode(seed, frames, score_line=b"", keys=(), picture=b"", level=b"", finished=True, embed=False,
           version=1, entries=None):
    """keys: (frame, code) pairs, each a key the game found waiting at that frame's
    kbhit and read with getch. entries: the answer entries' bytes as they are, with
    their count, instead of keys."""
    out = bytearray(MAGIC + number(version))
    out.append((FINISHED if finished else 0) | (EMBEDDED if embed else 0))
    out += seed.to_bytes(4, "little") + number(frames) + number(len(score_line)) + score_line
    out += hashlib.sha256(picture).digest() + hashlib.sha256(level).digest()
    if embed:
        out += number(len(picture)) + picture + number(len(level)) + level
    if entries is None:
        body, last = bytearray(), 0
        for frame, code in keys:
            body += number((frame - last) << 1) + bytes([code])
            last = frame
        entries = (len(keys), bytes(body))
    out += number(entries[0]) + entries[1]
    return bytes(out + hashlib.sha256(out).digest())


def read_number(data, at):
    v = shift = 0
    while True:
        b = data[at]
        at += 1
        v |= (b & 0x7F) << shift
        shift += 7
        if not b & 0x80:
            return v, at


def decode(data):
    """The header's fields of a replay the game wrote: finished, seed, frames, score line."""
    assert data[:8] == MAGIC, data[:8]
    version, at = read_number(data, 8)
    flags = data[at]
    seed = int.from_bytes(data[at + 1:at + 5], "little")
    frames, at = read_number(data, at + 5)
    size, at = read_number(data, at)
    return {"version": version, "finished": bool(flags & FINISHED), "embedded": bool(flags & EMBEDDED),
            "seed": seed, "frames": frames, "score_line": data[at:at + size].decode()}
