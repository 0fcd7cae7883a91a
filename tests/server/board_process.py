"""The board's server as a process for the tests: started through the harness
(a HOME and XDG directories of the test's own) on a free port of its own (it is
told port 0 and says which it took) with its own state directory; a throwaway
PostgreSQL cluster; the replays to send, made by pengorm-test-replays from
fixed seeds."""
import http.client
import json
import os
import pwd
import select
import shutil
import subprocess
import tempfile

import harness as h

SERVER = os.environ.get("PENGORM_SERVER", "")
REPLAY_MAKER = os.environ.get("PENGORM_TEST_REPLAYS", "")
DATA_DIR = os.environ.get("PENGORM_DATA_DIR", "")
GAME = os.environ.get("PENGORM_GAME", "")
PG_BIN = "/usr/lib/postgresql/15/bin"


def make_replays(into):
    h.run([REPLAY_MAKER, DATA_DIR, into], check=True)
    out = {}
    for name in os.listdir(into):
        with open(os.path.join(into, name), "rb") as f:
            out[name[:-4]] = f.read()
    return out


class Answer:
    def __init__(self, status, headers, body):
        self.status, self.headers, self.body = status, headers, body

    def json(self):
        return json.loads(self.body)


class Server:
    """pengorm-server on 127.0.0.1 and a port of its own, on SQLite in root/state
    (or on PostgreSQL given its connection string)."""

    def __init__(self, root, postgres=None, args=()):
        self.root = root
        cmd = [SERVER, "--listen", "127.0.0.1:0", "--data", DATA_DIR] + list(args)
        if postgres:
            cmd += ["--postgres", postgres]
        else:
            cmd += ["--state", os.path.join(root, "board")]
        self.log = open(os.path.join(root, "server-%d.log" % len(os.listdir(root))), "wb")
        self.proc = h.popen(cmd, env=h.isolated_env(folder=os.path.join(root, "home")), stdout=subprocess.PIPE,
                            stderr=self.log)
        ready, _, _ = select.select([self.proc.stdout], [], [], 60)
        line = self.proc.stdout.readline().decode() if ready else ""
        if "http://127.0.0.1:" not in line:
            self.proc.kill()
            raise RuntimeError("the server did not start: %r" % line)
        self.port = int(line.split("http://127.0.0.1:")[1].split("/")[0])

    def request(self, method, path, body=None, headers=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
        try:
            c.request(method, path, body=body, headers=headers or {})
            r = c.getresponse()
            return Answer(r.status, {k.lower(): v for k, v in r.getheaders()}, r.read())
        finally:
            c.close()

    def post(self, replay, player="ann"):
        return self.request("POST", "/api/games?player=" + player, replay,
                            {"Content-Type": "application/octet-stream"})

    def best(self, level, limit=10):
        return self.request("GET", "/api/levels/%s/best?limit=%d" % (level, limit)).json()["best"]

    def stop(self):
        """SIGTERM and its exit status."""
        if self.proc.poll() is None:
            self.proc.terminate()
        try:
            return self.proc.wait(60)
        finally:
            self.close()

    def kill(self):
        self.proc.kill()
        self.proc.wait()
        self.close()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()
        self.log.close()


class Postgres:
    """A PostgreSQL 15 cluster of the test's own in a temporary directory, on a
    Unix socket there (no TCP port at all); as the postgres user when run as
    root, since PostgreSQL refuses to run as root."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="pengorm-pg-")
        os.chmod(self.dir, 0o755)
        self.run_as = []
        if os.getuid() == 0:
            pw = pwd.getpwnam("postgres")
            os.chown(self.dir, pw.pw_uid, pw.pw_gid)
            self.run_as = ["runuser", "-u", "postgres", "--"]
        self.data = os.path.join(self.dir, "cluster")
        self._pg("initdb", "-D", self.data, "-A", "trust", "-U", "board", "--no-sync")
        self._pg("pg_ctl", "-D", self.data, "-w", "-l", os.path.join(self.dir, "log"), "-o",
                 "-c listen_addresses='' -k %s -p 5432 -c fsync=on" % self.dir, "start")
        self.conninfo = "host=%s port=5432 user=board dbname=postgres" % self.dir

    def _pg(self, tool, *args):
        h.run(self.run_as + [os.path.join(PG_BIN, tool)] + list(args), env=h.isolated_env(folder=self.dir),
              check=True, stdout=subprocess.DEVNULL, cwd=self.dir)

    def remove(self):
        try:
            self._pg("pg_ctl", "-D", self.data, "-m", "immediate", "-w", "stop")
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)
