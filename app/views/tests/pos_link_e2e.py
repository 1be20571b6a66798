#!/usr/bin/python3
"""End-to-end: a pos: link sends the position of the simulator's location setting.

    pos_link_e2e.py NEXASIM OUT.png

The handset has no receiver: the position a pos: link asks for is the one
the user typed on the location page of the dialogs, which the program keeps
as its setting "GpsLocationData" and hands the browser at its start. nexasim
runs without a display on a page whose one link is a pos: link naming an
operator page on a loopback server, presses the skin's "down" and "select"
buttons, and the server must be asked for that page with the setting's
position as its query. Without a setting nothing is asked and the browser's
box says so.
"""
import http.server
import os
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from scratch_user import fail, scratch_env  # noqa: E402

HANDSET = "NX901"
DOWN, SELECT = 15, 12
# The operator's simulation modes hand the location setting to the browser.
SIMULATION_MODE = 4
NO_POSITION = "nexasim: box: Could not get the pos parameter."
CASES = (
    ("the handset's own form", "lat=+35.39.29.157&lon=+139.44.28.888&geo=wgs84&x-acc=1",
     "/where?lat=%2B35.39.29.157&lon=%2B139.44.28.888&geo=wgs84&x-acc=1"),
    ("decimal degrees", "lat=35.658&lon=-139.7016&alt=40.5",
     "/where?lat=%2B35.39.28.800&lon=-139.42.05.760&alt=%2B40.500"),
    ("no setting", "", None),
)


class Server(http.server.ThreadingHTTPServer):
    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.paths = []


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.server.paths.append(self.path)
        body = b"<html><body>position received</body></html>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def seed_registry(config, location):
    folder = os.path.join(config, "nexasim", "registry")
    os.makedirs(folder)
    with open(os.path.join(folder, "HKEY_CURRENT_USER.reg"), "w") as f:
        f.write("NEXASIM REGISTRY 1\n[Software\\QarTalvex\\KobiII\\System]\n")
        f.write('"SimulationMode"="%d"\n"GpsLocationData"="%s"\n' % (SIMULATION_MODE, location))


def main():
    program, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    server = Server()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    where = "http%%3A%%2F%%2F127.0.0.1%%3A%d%%2Fwhere" % server.server_address[1]
    for name, location, asked in CASES:
        del server.paths[:]
        with tempfile.TemporaryDirectory() as home:
            page = os.path.join(home, "ask.html")
            with open(page, "w") as f:
                f.write('<html><body><a href="pos:?opurl=%s&title=HQ">where am I</a></body></html>\n' % where)
            env = scratch_env(home, own_registry=True,
                              drop=("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"))
            seed_registry(env["XDG_CONFIG_HOME"], location)
            # The kernel's file URLs name a drive, as the handsets' own system does.
            proc = subprocess.run([program, "--handset", HANDSET, "--press", "%d,%d" % (DOWN, SELECT),
                                   "--capture", out, "file:///C:" + page], env=env, timeout=90,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
        said = proc.stdout
        if asked is None:
            if server.paths:
                fail("%s: the server was asked for %r" % (name, server.paths), said)
            if NO_POSITION not in said.splitlines():
                fail("%s: no box said the position is missing" % name, said)
            print("%s: nothing sent, the box says so" % name)
            continue
        if proc.returncode != 0:
            fail("%s: exit code %d" % (name, proc.returncode), said)
        if server.paths != [asked]:
            fail("%s: the server was asked for %r, not %r" % (name, server.paths, asked), said)
        print("%s: the operator page was asked for %s" % (name, asked))
    server.shutdown()


if __name__ == "__main__":
    main()
