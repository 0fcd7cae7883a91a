"""callers_home.py take|compare FILE: what the caller's own HOME holds of the
game's (its best scores and replays, its settings, its pictures), written to
FILE before the tests and compared with it after them. Any difference fails the
run: no test may touch the player's own files. ctest runs the two as the setup
and the cleanup of the fixture every game-starting entry requires."""
import glob
import os
import re
import sys


def base(var, home, sub):
    value = os.environ.get(var, "")
    return value if value.startswith("/") else os.path.join(home, sub)


def pictures(home, config):
    """The pictures folder, as the game finds it: user-dirs.dirs, else ~/Pictures."""
    try:
        with open(os.path.join(config, "user-dirs.dirs")) as f:
            for line in f:
                m = re.match(r'\s*XDG_PICTURES_DIR="(.*)"', line)
                if m:
                    return m.group(1).replace("$HOME", home)
    except OSError:
        pass
    return os.path.join(home, "Pictures")


def places():
    home = os.environ.get("HOME", "")
    if not home.startswith("/"):
        return []
    config = base("XDG_CONFIG_HOME", home, ".config")
    return [os.path.join(base("XDG_DATA_HOME", home, ".local/share"), "pengorm"), os.path.join(config, "pengorm"),
            os.path.join(pictures(home, config), "pengorm-*.png")]


def listing():
    """One line a place: none, or each file in it with its size and change time."""
    lines = []
    for place in places():
        found = sorted(glob.glob(place) if "*" in place else
                       [os.path.join(r, n) for r, _, names in os.walk(place) for n in names])
        if not found and not os.path.isdir(place):
            lines.append("%s: none" % place)
        for path in found:
            st = os.lstat(path)
            lines.append("%s %d %d" % (path, st.st_size, st.st_mtime_ns))
    return lines


def main(action, file):
    now = listing()
    if action == "take":
        with open(file, "w") as f:
            f.write("".join(line + "\n" for line in now))
        print("\n".join(now))
        return 0
    with open(file) as f:
        before = f.read().splitlines()
    if now == before:
        print("the caller's HOME is as the tests found it")
        return 0
    print("the tests changed the caller's own files:")
    for line in sorted(set(before) - set(now)):
        print("  before: " + line)
    for line in sorted(set(now) - set(before)):
        print("  after:  " + line)
    return 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
