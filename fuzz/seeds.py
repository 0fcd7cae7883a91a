"""Writes the fuzzers' seed corpora (fuzz/corpus/TARGET/): small pictures, levels
and games made with the real-time tests' board maker. Run it with Debian's
/usr/bin/python3 (which sees python3-xlib) after a change of the input layouts;
`./run fuzz` grows its own corpus from these in the build tree. With --check it
writes nothing and fails, naming them, if the committed seeds are not what it makes."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import harness as h  # noqa: E402
from harness import replay_file as rf  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def sized(b):
    """A part of a fuzz input: a 3-byte length, then the bytes."""
    return len(b).to_bytes(3, "little") + b


def keys(*events):
    """(frames after the last key, ascii, scan code) each."""
    return b"".join(bytes(e) for e in events)


def main(check=False):
    with open(os.path.join(HERE, "..", "data", "tovkel02.dat"), "rb") as f:
        shipped_level = f.read()
    board = h.Board()
    board.cell(h.START[0] + 24, h.START[1], h.DEADLY)
    picture = board.pcx()
    busy = h.Board()
    for x in range(0, 320, 16):
        busy.cell(x, 136, h.MONEY)
    busy_picture = busy.pcx()
    image_end = len(picture) - 769
    lf_level = shipped_level.replace(b"\r\n", b"\n")

    corpus = {
        "picture": {
            "board": picture,
            "busy": busy_picture,
            "header-only": picture[:128],
            "cut-in-the-image": picture[:image_end // 2],
            "no-marker": picture[:image_end],
            "short-palette": picture[:image_end + 200],
            "runs-over-the-end": picture[:128] + bytes([255, 7]) * 1100 + b"\x0c" + bytes(768),
        },
        "level": {
            "shipped": shipped_level,
            "lf": lf_level,
            "three-lines": shipped_level[:126],
            "empty": b"",
        },
        "game": {
            "dies": sized(picture) + sized(h.level()) + sized(b"") + b"",
            "shipped-level-turns": sized(busy_picture) + sized(shipped_level)
            + sized(keys((3, 113, 0x10), (4, 134, 0x1A), (6, 113, 0x10), (60, 27, 1))) + bytes(range(40)),
            "lf-level": sized(busy_picture) + sized(lf_level) + sized(keys((1, 0, 0x86), (2, 0, 0x71))) + b"\x07" * 16,
        },
        "check": {
            "board": sized(picture) + h.level(),
            "shipped-level": sized(busy_picture) + shipped_level,
            "lf-cut": sized(picture[:image_end]) + lf_level[:500],
        },
    }
    dies = {"picture": picture, "level": h.level()}
    corpus["replay"] = {
        "dies": rf.encode(seed=7, frames=1, score_line=b"Your Score: 0\n", **dies),
        "dies-embedded": rf.encode(seed=7, frames=1, score_line=b"Your Score: 0\n", embed=True, **dies),
        "turns-then-esc": rf.encode(seed=3, frames=9, keys=[(2, 113), (4, 134), (5, 0), (8, 27)], embed=True,
                                    picture=busy_picture, level=shipped_level),
        "unfinished": rf.encode(seed=1, frames=6, keys=[(3, 113)], finished=False, embed=True,
                                picture=busy_picture, level=lf_level),
        "single-answers": rf.encode(seed=2, frames=4, entries=(2, b"\x03\x00\x00\x01\x01\x01\x1b"), **dies),
        "version-2": rf.encode(seed=1, frames=1, version=2, **dies),
    }
    dies_embedded = corpus["replay"]["dies-embedded"]
    level_name = "a" * 64 + "-" + "b" * 64

    def post(body, player=b"ann", head=b""):
        return (b"POST /api/games?player=" + player + b" HTTP/1.1\r\nHost: board\r\n" + head
                + b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)
    corpus["server"] = {
        "post-embedded": post(dies_embedded),
        "post-twice-kept-alive": post(dies_embedded) + post(dies_embedded, b"bo"),
        "post-bad-name": post(dies_embedded, b"%E2%80%AEx"),
        "post-chunked": b"POST /api/games?player=ann HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
        + b"%x\r\n" % len(dies_embedded) + dies_embedded + b"\r\n0\r\n\r\n",
        "post-huge-length": b"POST /api/games?player=ann HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n",
        "best": b"GET /api/levels/" + level_name.encode() + b"/best?limit=5 HTTP/1.1\r\n\r\n",
        "game": b"GET /api/games/" + b"0" * 64 + b" HTTP/1.1\r\nIf-None-Match: \"x\"\r\n\r\n",
        "page-head": b"HEAD /index.html HTTP/1.1\r\nAccept-Encoding: gzip\r\n\r\n",
    }
    differ = []
    for target, files in corpus.items():
        d = os.path.join(HERE, "corpus", target)
        if check:
            kept = sorted(os.listdir(d)) if os.path.isdir(d) else []
            differ += ["%s/%s (not made)" % (target, n) for n in kept if n not in files]
            for name, data in files.items():
                path = os.path.join(d, name)
                if not os.path.exists(path) or open(path, "rb").read() != data:
                    differ.append("%s/%s" % (target, name))
            continue
        os.makedirs(d, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)
    for d in differ:
        print("fuzz/corpus/%s differs from what fuzz/seeds.py makes" % d, file=sys.stderr)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(check="--check" in sys.argv[1:]))
