"""The world board's server as the clients' tests run it: the built
pengorm-server on a free port of 127.0.0.1 (port 0: it binds one and says
which), with a state directory of its own, the data it checks replays on and,
if given, the page to serve; stopped with SIGTERM, its state removed."""
import os
import re
import shutil
import subprocess
import tempfile

from harness.process import stop


def server_binary():
    return os.environ.get("PENGORM_SERVER") or os.path.join(os.path.dirname(__file__), "../../build/pengorm-server")


def shipped_data():
    return os.environ.get("PENGORM_DATA_DIR") or os.path.join(os.path.dirname(__file__), "../../build/data")


class BoardServer:
    def __init__(self, data=None, site=None):
        self.dir = tempfile.mkdtemp(prefix="pengorm-board-")
        self.state = os.path.join(self.dir, "state")
        self.log = os.path.join(self.dir, "stderr")
        args = [server_binary(), "--listen", "127.0.0.1:0", "--state", self.state, "--data", data or shipped_data(),
                "--workers", "2"]
        if site:
            args += ["--site", site]
        with open(self.log, "wb") as err:
            self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=err, text=True)
        line = self.proc.stdout.readline()  # the board says where it listens, once it does
        found = re.search(r"on (http://127\.0\.0\.1:\d+)/", line)
        if not found:
            self.close()
            with open(self.log) as f:
                raise RuntimeError("pengorm-server did not start: %r %s" % (line, f.read()))
        self.url = found.group(1)

    def close(self):
        """Stopped (SIGTERM answers what is in flight, then it exits 0); its exit status."""
        stop(self.proc, 10)
        self.proc.stdout.close()
        shutil.rmtree(self.dir, ignore_errors=True)
        return self.proc.returncode
