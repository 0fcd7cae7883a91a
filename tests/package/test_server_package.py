"""The board's Debian package, pengorm-server, as an administrator gets it:
built the way ./run server-package builds it, unpacked into a scratch root
with dpkg -x (nothing is installed, no service started), checked by lintian,
its systemd unit by systemd-analyze against that root (else read as text),
and the unpacked server started as its unit starts it, on a free port and a
state directory of the test's own."""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.request

import harness as h
from test_package import Unpacked, run

UNIT = "lib/systemd/system/pengorm-server.service"
SHARE = "usr/share/pengorm-server"

# What the unit must say: its own dynamic user, a state directory, and the
# file system read-only but for that.
CONFINED = {"DynamicUser": "yes", "StateDirectory": "pengorm-server", "ProtectSystem": "strict", "ProtectHome": "yes",
            "PrivateTmp": "yes", "PrivateDevices": "yes", "NoNewPrivileges": "yes", "CapabilityBoundingSet": "",
            "RestrictAddressFamilies": "AF_INET AF_INET6 AF_UNIX"}


def unit_fields(path):
    """[Service]'s NAME=VALUE lines as a dict (the last of a name wins, as systemd reads a plain value)."""
    fields, section = {}, None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                section = line
            elif section == "[Service]" and "=" in line and not line.startswith("#"):
                name, _, value = line.partition("=")
                fields[name] = value
    return fields


class ServerPackage(Unpacked):
    package = "pengorm-server"
    site = os.environ.get("PENGORM_SITE")  # the page, where the browser tests built it
    cmake_args = ["-DPENGORM_SERVER_SITE_DIR=" + site] if site else []

    def test_the_control_fields_name_the_server_and_its_runtime_libraries(self):
        fields = dict(line.split(": ", 1) for line in run("dpkg-deb", "--field", self.deb, "Package", "Depends")
                      .stdout.splitlines())
        self.assertEqual(fields["Package"], "pengorm-server")
        depends = [d.split()[0] for d in fields["Depends"].split(",")]
        for library in ("libc6", "libsqlite3-0", "libpq5"):
            self.assertIn(library, depends)
        self.assertTrue([d for d in depends if d.startswith("libcpp-httplib")], depends)
        self.assertFalse([d for d in depends if d.endswith("-dev") or d in ("pengorm", "libsdl2-2.0-0")], depends)

    def test_lintian_reports_no_error_nor_warning(self):
        out = run("lintian", "--fail-on", "error,warning", "--tag-display-limit", "0", self.deb)
        print("\nlintian:\n" + (out.stdout + out.stderr).strip(), file=sys.stderr)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertFalse([line for line in out.stdout.splitlines() if line[:2] in ("E:", "W:")], out.stdout)

    def test_every_file_is_where_the_unit_and_an_administrator_look_and_nothing_else(self):
        files = sorted(os.path.relpath(os.path.join(d, f), self.root) for d, _, names in os.walk(self.root)
                       for f in names)
        wanted = ["usr/sbin/pengorm-server", UNIT, "usr/share/man/man8/pengorm-server.8.gz",
                  "usr/share/doc/pengorm-server/copyright", "usr/share/doc/pengorm-server/changelog.gz",
                  SHARE + "/tovkel01.dat", SHARE + "/tovkel02.dat"]
        site = [f for f in files if f.startswith(SHARE + "/site/")]
        self.assertEqual(sorted(set(files) - set(site)), sorted(wanted))
        if self.site:
            self.assertEqual(sorted(os.path.relpath(f, SHARE + "/site") for f in site), sorted(os.listdir(self.site)))
            self.assertIn("world.js", os.listdir(self.path(SHARE + "/site")))
        self.assertTrue(os.access(self.path("usr/sbin/pengorm-server"), os.X_OK))
        out = run("man", "--warnings", "-l", self.path("usr/share/man/man8/pengorm-server.8.gz"),
                  env=dict(h.isolated_env(), MANWIDTH="80", LC_ALL="C.UTF-8"))
        self.assertEqual((out.returncode, out.stderr), (0, ""))
        for section in ("SYNOPSIS", "OPTIONS", "THE API", "FILES"):
            self.assertIn("\n" + section + "\n", out.stdout)

    def test_the_unit_is_confined_and_verifies(self):
        unit = self.path(UNIT)
        fields = unit_fields(unit)
        for name, value in CONFINED.items():
            with self.subTest(name):
                self.assertEqual(fields.get(name), value)
        start = fields["ExecStart"].split()
        self.assertEqual(start[0], "/usr/sbin/pengorm-server")
        options = dict(zip(start[1::2], start[2::2]))
        self.assertEqual(options["--state"], "/var/lib/" + CONFINED["StateDirectory"])
        self.assertEqual(options["--listen"], "127.0.0.1:8080")
        for option in ("--data",) + (("--site",) if self.site else ()):
            self.assertTrue(os.path.isdir(self.path(options[option].lstrip("/"))), option)
        if not shutil.which("systemd-analyze"):
            self.skipTest("no systemd-analyze: the unit was read as text only")
        # a copy of the root with the host's targets beside the unit, so that its order resolves
        targets = tempfile.mkdtemp(prefix="pengorm-server-verify-")
        self.addCleanup(shutil.rmtree, targets, True)
        shutil.copytree(self.root, targets, dirs_exist_ok=True, symlinks=True)
        for name in os.listdir("/lib/systemd/system"):
            if name.endswith(".target") and not os.path.exists(os.path.join(targets, "lib/systemd/system", name)):
                shutil.copy("/lib/systemd/system/" + name, os.path.join(targets, "lib/systemd/system"))
        env = dict(h.isolated_env(), MANPATH=os.path.join(targets, "usr/share/man"))
        verified = run("systemd-analyze", "--root=" + targets, "verify",
                       os.path.join(targets, UNIT), env=env)
        self.assertEqual((verified.returncode, verified.stdout + verified.stderr), (0, ""))
        security = run("systemd-analyze", "security", "--offline=yes", "--root=" + targets, "pengorm-server.service",
                       env=env)
        exposure = re.search(r"Overall exposure level for pengorm-server.service: ([\d.]+) (\w+)", security.stdout)
        self.assertTrue(exposure, security.stdout + security.stderr)
        self.assertEqual(exposure.group(2), "OK", exposure.group(0))

    def test_the_unpacked_server_serves_its_data_and_page_as_its_unit_starts_it(self):
        start = unit_fields(self.path(UNIT))["ExecStart"].split()
        options = dict(zip(start[1::2], start[2::2]))
        state = tempfile.mkdtemp(prefix="pengorm-server-state-")
        self.addCleanup(shutil.rmtree, state, True)
        args = [self.path(start[0].lstrip("/")), "--listen", "127.0.0.1:0", "--state", state,
                "--data", self.path(options["--data"].lstrip("/"))]
        if "--site" in options:
            args += ["--site", self.path(options["--site"].lstrip("/"))]
        proc = h.popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            url = re.search(r"on (http://127\.0\.0\.1:\d+)/", proc.stdout.readline()).group(1)
            digests = []
            for name in ("tovkel01.dat", "tovkel02.dat"):
                with open(self.path(SHARE + "/" + name), "rb") as f:
                    digests.append(hashlib.sha256(f.read()).hexdigest())
            level = "-".join(digests)
            with urllib.request.urlopen("%s/api/levels/%s/best" % (url, level), timeout=30) as answer:
                self.assertEqual(json.load(answer), {"level": level, "best": []})
            if self.site:
                with urllib.request.urlopen(url + "/", timeout=30) as answer:
                    self.assertIn(b'<script defer src="world.js"></script>', answer.read())
        finally:
            proc.terminate()
            proc.wait(30)
            proc.stdout.close()
            proc.stderr.close()
        self.assertEqual(proc.returncode, 0)
        self.assertIn("board.sqlite", os.listdir(state))


if __name__ == "__main__":
    unittest.main()
