#!/usr/bin/python3
"""End-to-end: the kernel against servers that misbehave, on the loopback.

    netfaults.py --list
    netfaults.py KERNELHOST KERNEL CASE

Each case starts its own server on 127.0.0.1 (plain, TLS, or a name server on
port 53 of a loopback address of its own), runs `kernelhost KERNEL --direct`
on the case's URL until the kernel hands over the page's communication log
(callback slot 26, sent when the load ends) or the case's bound runs out, and
checks:
- the load ended within the bound;
- what the host heard: the log's verdict (no error, or a content load error),
  the page title, the secure state, a certificate error;
- for a case that only waits (a stalled server, a silent name server), that
  the child's processor time (user + system) stayed well under the wall time,
  so the waiting was sleeping and not spinning;
- that nothing was lost: sub-resources asked for and logged with their
  status, cookies set behind odd header lines sent back.
The TLS certificates are made for the run with the openssl command: a CA the
kernel is told to trust (SSL_CERT_FILE), a valid leaf for 127.0.0.1, an
expired one, one for another host, and a self-signed one.
"""
import collections
import gzip
import os
import random
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from loopback import name_server_port, serve  # noqa: E402
from scratch_user import fail, scratch_env  # noqa: E402

# The log's verdicts in the glue's default language (Japanese): "No error." and "Content load error."
NO_ERROR = "エラーはありませんでした。"
LOAD_ERROR = "コンテンツの読み込みに失敗しました。"
# The smallest GIF: one transparent pixel.
GIF = bytes.fromhex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b")
# While a waiting case waits (from the last thing its servers heard from the kernel to the end of the run),
# the kernel may spend this share of the time on the processor; a loop that spins on a socket spends all of it.
IDLE_SHARE = 0.2
# A wait shorter than this is measured over the whole run instead.
IDLE_WINDOW = 3.0
# A gzip body that inflates to this many zero bytes.
BOMB_BYTES = 512 << 20
# The most memory a run may take while it meets the bomb.
BOMB_RSS_LIMIT = 768 << 20


def html(title, body=""):
    return ("<html><head><title>%s</title></head><body>%s</body></html>" % (title, body)).encode()


def response(status, headers=(), body=b"", length=True):
    lines = ["HTTP/1.1 " + status] + list(headers)
    if length:
        lines.append("Content-Length: %d" % len(body))
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body


def reset(conn):
    """Closes with an RST instead of a FIN."""
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()


def hold(conn, seconds=60):
    """Keeps the connection open without a word until the client goes or the time is up."""
    conn.settimeout(seconds)
    try:
        while conn.recv(4096):
            pass
    except OSError:
        pass


class World:
    """What one run's servers saw: every request, and what each connection has served."""

    def __init__(self):
        self.lock = threading.Lock()
        self.requests = []
        self.served = []
        self.port = 0
        self.tls = None
        self.dns_address = None
        self.evil_requests = []
        self.last_heard = None

    def heard(self):
        """Notes that the kernel said something to one of the servers: a wait can only begin after it."""
        self.last_heard = time.monotonic()

    def record(self, request):
        with self.lock:
            self.requests.append(request)
        self.heard()

    @property
    def targets(self):
        with self.lock:
            return [r["line"] for r in self.requests]

    def paths(self):
        with self.lock:
            return [r["path"] for r in self.requests]


def read_request(conn, pending):
    """The next request head on the connection (with what followed it), or None at its end."""
    while b"\r\n\r\n" not in pending:
        try:
            data = conn.recv(65536)
        except OSError:
            return None, b""
        if not data:
            return None, b""
        pending += data
    head, rest = pending.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    parts = lines[0].split(" ")
    target = parts[1] if len(parts) > 1 else ""
    path = target
    if "://" in target:  # the absolute form a proxy is asked with
        path = "/" + target.split("://", 1)[1].partition("/")[2]
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return {"target": target, "path": path, "headers": headers, "line": lines[0]}, rest


def sub_resource(conn, request, world, keep):
    """What every case serves beside its faulty page: the pictures and the pages after a redirect."""
    alive = ["Connection: keep-alive", "Keep-Alive: timeout=15"] if keep else ["Connection: close"]
    conn.sendall(response("200 OK", ["Content-Type: image/gif"] + alive, GIF))
    with world.lock:
        world.served.append(request["path"])
    return keep


# ---- The faults: each answers the page's request on one connection ----------------------
# A fault returns True to read the next request on the same connection.

def fault_reset_before_headers(conn, request, world):
    reset(conn)
    return False


def fault_reset_mid_headers(conn, request, world):
    conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Len")
    time.sleep(0.2)
    reset(conn)
    return False


def fault_reset_mid_body(conn, request, world):
    body = html("Cut", "x" * 4000)
    conn.sendall(response("200 OK", ["Content-Type: text/html"], body)[:-3000])
    time.sleep(0.2)
    reset(conn)
    return False


def fault_close_without_length(conn, request, world):
    # The picture at the very end shows that the whole body was read up to the close.
    body = html("Unframed", "<p>" + "y" * 50000 + "</p><img src=\"/tail.gif\">")
    conn.sendall(response("200 OK", ["Content-Type: text/html", "Connection: close"], body, length=False))
    conn.shutdown(socket.SHUT_WR)
    hold(conn, 5)
    return False


def fault_stall_after_headers(conn, request, world):
    conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\n\r\n")
    hold(conn)
    return False


def fault_one_byte_a_second(conn, request, world):
    body = html("Slow", "z" * 200)
    data = response("200 OK", ["Content-Type: text/html"], body)
    head = data.index(b"\r\n\r\n") + 4
    conn.sendall(data[:head])
    for i in range(head, len(data)):
        try:
            conn.sendall(data[i:i + 1])
        except OSError:
            return False
        time.sleep(1)
    return False


def fault_endless_continue(conn, request, world):
    """Answers "go on" and never anything else, as fast as the client reads, until it goes."""
    deadline = time.monotonic() + 30
    try:
        while time.monotonic() < deadline:
            conn.sendall(b"HTTP/1.1 100 Continue\r\n\r\n" * 64)
            time.sleep(0.01)
    except OSError:
        pass
    return False


def fault_garbage_status(conn, request, world):
    noise = random.Random(7)
    conn.sendall(b"\x16\x03\x01\x02\x00\xff" + bytes(noise.randrange(256) for _ in range(3000)))
    conn.shutdown(socket.SHUT_WR)
    hold(conn, 5)
    return False


def fault_http09(conn, request, world):
    conn.sendall(html("Ninety", "an answer without a status line"))
    conn.shutdown(socket.SHUT_WR)
    hold(conn, 5)
    return False


def page_with_cookie_behind(conn, headers, title, cookie):
    """A kept-alive page whose Set-Cookie and framing come after HEADERS, with a picture that shows the cookie."""
    body = html(title, "<img src=\"/check.gif\">")
    conn.sendall(response("200 OK", list(headers) + ["Content-Type: text/html", "Set-Cookie: %s; path=/" % cookie,
                                                    "Connection: keep-alive", "Keep-Alive: timeout=15"], body))
    return True


def fault_huge_header(conn, request, world):
    return page_with_cookie_behind(conn, ["X-Huge: " + "h" * (1 << 20)], "Huge", "huge=kept")


def fault_big_header(conn, request, world):
    return page_with_cookie_behind(conn, ["X-Big: " + "b" * 100000], "Big", "big=kept")


COOKIES = 3000
# The cookies a domain keeps: each one more evicts the oldest.
COOKIES_KEPT = 20


def fault_many_cookies(conn, request, world):
    return page_with_cookie_behind(conn, ["Set-Cookie: c%d=%d; path=/" % (i, i) for i in range(COOKIES)], "Cookies",
                                   "last=kept")


def check_latest_cookies(run):
    asked = [r for r in run.world.requests if r["path"] == "/check.gif"]
    if not asked:
        return ["the page's picture was never asked for"]
    sent = sorted(c.strip() for c in asked[0]["headers"].get("cookie", "").split(";") if c.strip())
    kept = sorted(["last=kept"] + ["c%d=%d" % (i, i) for i in range(COOKIES - COOKIES_KEPT + 1, COOKIES)])
    return [] if sent == kept else ["the picture was asked for with the cookies %r, not the %d latest" % (sent[:30], COOKIES_KEPT)]


def header_names(count):
    """COUNT distinct short header names, so that all of them fit within the kernel's header limit."""
    digits = "abcdefghijklmnopqrstuvwxyz0123456789"
    return ["X" + digits[i // 1296] + digits[i // 36 % 36] + digits[i % 36] for i in range(count)]


def fault_many_headers(conn, request, world):
    return page_with_cookie_behind(conn, [name + ":1" for name in header_names(25000)], "Many", "many=kept")


def fault_nul_header(conn, request, world):
    return page_with_cookie_behind(conn, ["X-Nul: before\x00after"], "Nul", "nul=kept")


def fault_negative_length(conn, request, world):
    body = html("Negative")
    data = response("200 OK", ["Content-Type: text/html", "Content-Length: -5", "Connection: close"], body,
                    length=False)
    conn.sendall(data)
    conn.shutdown(socket.SHUT_WR)
    hold(conn, 5)
    return False


def chunked(conn, size_line):
    conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n" +
                 size_line + b"\r\n" + html("Chunk") + b"\r\n")
    hold(conn)
    return False


def fault_chunk_not_hex(conn, request, world):
    return chunked(conn, b"zz")


def fault_chunk_huge(conn, request, world):
    return chunked(conn, b"FFFFFFFFFFFFFFFFFFFF")


_bomb = []


def bomb():
    """BOMB_BYTES zeros, gzip-coded (made once per run)."""
    if not _bomb:
        packer = zlib.compressobj(9, zlib.DEFLATED, 31)
        block = bytes(1 << 20)
        parts = [packer.compress(block) for _ in range(BOMB_BYTES >> 20)]
        _bomb.append(b"".join(parts) + packer.flush())
    return _bomb[0]


def fault_gzip_bomb(conn, request, world):
    conn.sendall(response("200 OK", ["Content-Type: text/html", "Content-Encoding: gzip", "Connection: close"],
                          bomb()))
    hold(conn, 30)
    return False


def fault_gzip_truncated(conn, request, world):
    whole = gzip.compress(html("Truncated", "".join("<p>%d</p>" % i for i in range(3000))))
    conn.sendall(response("200 OK", ["Content-Type: text/html", "Content-Encoding: gzip", "Connection: keep-alive"],
                          whole[:len(whole) // 2]))
    return True


def fault_gzip_twice(conn, request, world):
    body = gzip.compress(gzip.compress(html("Twice")))
    conn.sendall(response("200 OK", ["Content-Type: text/html", "Content-Encoding: gzip, gzip",
                                     "Connection: close"], body))
    return False


def fault_redirect_loop(conn, request, world):
    step = len(world.paths())
    conn.sendall(response("302 Found", ["Location: /loop/%d" % step, "Connection: keep-alive"], b""))
    return True


def redirect_to(location):
    """A page that sends the load on to LOCATION (None: no Location at all); the page there is "Landed"."""
    def fault(conn, request, world):
        if request["path"] != "/":
            conn.sendall(response("200 OK", ["Content-Type: text/html", "Connection: close"], html("Landed")))
            return False
        headers = ["Connection: close"] + ([] if location is None else
                                           ["Location: " + location.replace("{port}", str(world.port))])
        conn.sendall(response("302 Found", headers, b""))
        return False
    return fault


def fault_close_mid_headers(conn, request, world):
    conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Len")
    conn.shutdown(socket.SHUT_WR)
    hold(conn, 5)
    return False


def fault_length_too_long(conn, request, world):
    body = html("Long", "l" * 100)
    conn.sendall(response("200 OK", ["Content-Type: text/html", "Content-Length: %d" % (len(body) + 500)], body,
                          length=False))
    conn.shutdown(socket.SHUT_WR)
    hold(conn, 5)
    return False


def fault_unasked_not_modified(conn, request, world):
    conn.sendall(b"HTTP/1.1 304 Not Modified\r\nContent-Type: text/html\r\n\r\n")
    return True


def fault_no_content_chunked(conn, request, world):
    """A page answered with "no content", framed as chunked with no chunk at all, on a connection kept open."""
    conn.sendall(b"HTTP/1.1 204 No Content\r\nTransfer-Encoding: chunked\r\nConnection: keep-alive\r\n\r\n")
    hold(conn)
    return False


def fault_auth_loop(conn, request, world):
    conn.sendall(response("401 Unauthorized", ["WWW-Authenticate: Basic realm=\"loop\"", "Content-Type: text/html",
                                              "Connection: keep-alive"], html("Denied")))
    return True


def fault_proxy_auth_loop(conn, request, world):
    conn.sendall(response("407 Proxy Authentication Required",
                          ["Proxy-Authenticate: Basic realm=\"proxy\"", "Content-Type: text/html",
                           "Connection: keep-alive"], html("Denied")))
    return True


PICTURES = 20
# A kept-alive connection serves this many responses; the request after them is answered with an RST.
RESET_AFTER = 3


def fault_keepalive_page(conn, request, world):
    body = html("Pictures", "".join("<img src=\"/p/%d.gif\">" % i for i in range(PICTURES)))
    conn.sendall(response("200 OK", ["Content-Type: text/html", "Connection: keep-alive", "Keep-Alive: timeout=15"],
                          body))
    return True


def fault_valid_page(conn, request, world):
    conn.sendall(response("200 OK", ["Content-Type: text/html", "Connection: close"], html("Fine")))
    return False


def fault_status_line_cut(conn, request, world):
    conn.sendall(b"HTTP/1.1 2")
    conn.shutdown(socket.SHUT_WR)
    hold(conn, 5)
    return False


def length_claimed(claim):
    """A small kept-alive page whose Content-Length says CLAIM, then the end of the connection."""
    def fault(conn, request, world):
        conn.sendall(response("200 OK", ["Content-Type: text/html", "Content-Length: " + claim,
                                         "Connection: keep-alive"], html("Claimed"), length=False))
        conn.shutdown(socket.SHUT_WR)
        hold(conn, 5)
        return False
    return fault


def chunks(body):
    """A chunked page whose body is BODY as it stands, then the end of the connection."""
    def fault(conn, request, world):
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n" + body)
        conn.shutdown(socket.SHUT_WR)
        hold(conn, 5)
        return False
    return fault


def chunk(data):
    return b"%x\r\n%s\r\n" % (len(data), data)


def coded(coding, data, close=True):
    """A page whose body is DATA (or what DATA, a procedure, makes) under the Content-Encoding CODING."""
    def fault(conn, request, world):
        body = data() if callable(data) else data
        conn.sendall(response("200 OK", ["Content-Type: text/html", "Content-Encoding: " + coding,
                                         "Connection: " + ("close" if close else "keep-alive")], body))
        if close:
            conn.shutdown(socket.SHUT_WR)
            hold(conn, 5)
        return not close
    return fault


def deflated(data, wbits):
    packer = zlib.compressobj(9, zlib.DEFLATED, wbits)
    return packer.compress(data) + packer.flush()


LONG_PAGE = html("Deflated", "".join("<p>%d</p>" % i for i in range(3000)))


def challenge(*values):
    """Answers every request with a 401 carrying the WWW-Authenticate VALUES."""
    def fault(conn, request, world):
        conn.sendall(response("401 Unauthorized", ["WWW-Authenticate: " + v for v in values] +
                              ["Content-Type: text/html", "Connection: keep-alive"], html("Denied")))
        return True
    return fault


def cut_mid_head(conn):
    """Begins an answer and closes the connection (a FIN) in the middle of its head."""
    conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: ima")
    conn.shutdown(socket.SHUT_WR)
    conn.close()


def fault_never_answers(conn, request, world):
    hold(conn)
    return False


def fault_length_too_short(conn, request, world):
    """A kept-alive page whose body runs past its Content-Length: the extra bytes are no answer to anything."""
    body = html("Short", "".join("<img src=\"/p/%d.gif\">" % i for i in range(PICTURES)))
    conn.sendall(response("200 OK", ["Content-Type: text/html", "Connection: keep-alive", "Keep-Alive: timeout=15",
                                     "Content-Length: %d" % len(body)], body + b"<p>extra</p>" * 20, length=False))
    return True


def fault_interim_with_body(conn, request, world):
    conn.sendall(b"HTTP/1.1 103 Early Hints\r\nContent-Length: 5\r\n\r\nhello" +
                 response("200 OK", ["Content-Type: text/html", "Connection: close"], html("After")))
    return False


MIXED = 60


def fault_mixed_crowd(conn, request, world):
    """A page of pictures on kept-alive connections where every fifth picture is cut in its body and every
    seventh in its head, and the connection ends there."""
    if request["path"] == "/":
        body = html("Mixed", "".join("<img src=\"/loop/%d.gif\">" % i for i in range(MIXED)))
        conn.sendall(response("200 OK", ["Content-Type: text/html", "Connection: keep-alive"], body))
        return True
    number = int(request["path"].split("/")[-1].split(".")[0])
    whole = response("200 OK", ["Content-Type: image/gif", "Connection: keep-alive", "Keep-Alive: timeout=15"], GIF)
    if number % 5 == 4:
        conn.sendall(whole[:-10])
        conn.shutdown(socket.SHUT_WR)
        return False
    if number % 7 == 6:
        conn.sendall(whole[:20])
        conn.shutdown(socket.SHUT_WR)
        return False
    time.sleep(0.02)
    conn.sendall(whole)
    with world.lock:
        world.served.append(request["path"])
    return True


SLOW_PICTURES = 40


def fault_slow_kept_crowd(conn, request, world):
    """A page of pictures on kept-alive connections whose every answer takes a while to come."""
    if request["path"] == "/":
        body = html("Slow crowd", "".join("<img src=\"/loop/s%d.gif\">" % i for i in range(SLOW_PICTURES)))
        conn.sendall(response("200 OK", ["Content-Type: text/html", "Connection: keep-alive"], body))
        return True
    time.sleep(0.25)
    conn.sendall(response("200 OK", ["Content-Type: image/gif", "Connection: keep-alive", "Keep-Alive: timeout=15"],
                          GIF))
    with world.lock:
        world.served.append(request["path"])
    return True


def check_slow_crowd(run):
    missing = [i for i in range(SLOW_PICTURES) if "/loop/s%d.gif" % i not in run.world.served]
    asked = len(run.world.requests)
    problems = ["pictures %r were never served" % missing[:20]] if missing else []
    if asked > SLOW_PICTURES + 1:
        problems.append("the server was asked %d times for %d pictures" % (asked, SLOW_PICTURES))
    return problems


def check_mixed(run):
    missing = [i for i in range(MIXED) if i % 5 != 4 and i % 7 != 6 and "/loop/%d.gif" % i not in run.world.served]
    return ["pictures %r were never served whole" % missing[:20]] if missing else []


CROWD = 150


def fault_crowd_page(conn, request, world):
    body = html("Crowd", "".join("<img src=\"/c/%d.gif\">" % i for i in range(CROWD)))
    conn.sendall(response("200 OK", ["Content-Type: text/html", "Connection: close"], body))
    return False


def check_crowd(run):
    missing = [i for i in range(CROWD) if "/c/%d.gif" % i not in run.world.served]
    return ["pictures %r were never served" % missing[:20]] if missing else []


# ---- Servers ----------------------------------------------------------------------------

def serve_connection(conn, case, world):
    world.heard()
    conn.settimeout(60)
    served = 0
    pending = b""
    try:
        if case.server in TLS_CERTS:
            conn = world.tls[case.server].wrap_socket(conn, server_side=True)
        elif case.server == "silent":
            hold(conn)
            return
        while True:
            request, pending = read_request(conn, pending)
            if request is None:
                return
            world.record(request)
            if case.reset_after and served >= case.reset_after:
                (case.cut or reset)(conn)
                return
            served += 1
            page = request["path"] == "/" or request["path"].startswith("/loop/")
            keep = case.fault(conn, request, world) if page else sub_resource(conn, request, world,
                                                                               case.reset_after > 0)
            if not keep:
                return
    except OSError:
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def listen(address, handler):
    """A listening socket on ADDRESS (port 0: any) whose connections HANDLER serves, each in a thread."""
    sock = socket.socket()
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(address)
    sock.listen(64)
    serve(sock, handler)
    return sock


# ---- Certificates -----------------------------------------------------------------------

TLS_CERTS = ("tls-valid", "tls-expired", "tls-wrong-host", "tls-self-signed")

CA_CONFIG = """[ca]
default_ca = test
[test]
database = db/index.txt
new_certs_dir = db
serial = db/serial
default_md = sha256
policy = any
copy_extensions = none
unique_subject = no
[any]
commonName = supplied
[loopback]
subjectAltName = IP:127.0.0.1
[elsewhere]
subjectAltName = DNS:elsewhere.invalid
"""


def openssl(folder, *args):
    proc = subprocess.run(("openssl",) + args, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True)
    if proc.returncode != 0:
        fail("openssl %s: %s" % (" ".join(args), proc.stdout))


def make_certificates(folder):
    """The CA's file and a server context per certificate kind."""
    os.makedirs(os.path.join(folder, "db"))
    open(os.path.join(folder, "db", "index.txt"), "w").close()
    with open(os.path.join(folder, "db", "serial"), "w") as f:
        f.write("01\n")
    with open(os.path.join(folder, "ca.cnf"), "w") as f:
        f.write(CA_CONFIG)
    openssl(folder, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
            "-days", "2", "-subj", "/CN=netfaults CA")
    openssl(folder, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", "leaf.key", "-out", "leaf.csr",
            "-subj", "/CN=127.0.0.1")
    today = time.gmtime()
    signed = {
        "tls-valid": ("loopback", "-days", "2"),
        "tls-wrong-host": ("elsewhere", "-days", "2"),
        "tls-expired": ("loopback", "-startdate", "%04d0101000000Z" % (today.tm_year - 3),
                        "-enddate", "%04d0101000000Z" % (today.tm_year - 2)),
    }
    for kind, (extensions, *dates) in signed.items():
        openssl(folder, "ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca.key",
                "-in", "leaf.csr", "-out", kind + ".pem", "-extensions", extensions, "-notext", *dates)
    openssl(folder, "req", "-x509", "-key", "leaf.key", "-out", "tls-self-signed.pem", "-days", "2",
            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1")
    contexts = {}
    for kind in TLS_CERTS:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(folder, kind + ".pem"), os.path.join(folder, "leaf.key"))
        contexts[kind] = context
    return os.path.join(folder, "ca.pem"), contexts


# ---- The name server --------------------------------------------------------------------

DNS_NAME = "fault.test"


def dns_question(query):
    """The question section's end, and whether the query asks for DNS_NAME's address."""
    at, labels = 12, []
    while at < len(query) and query[at]:
        labels.append(query[at + 1:at + 1 + query[at]].decode("latin-1"))
        at += 1 + query[at]
    end = at + 5
    qtype = struct.unpack(">H", query[at + 1:at + 3])[0] if end <= len(query) else 0
    return end, ".".join(labels).lower() == DNS_NAME and qtype == 1


def dns_answer(query, addresses, truncated=False, query_id=None):
    end, _ = dns_question(query)
    flags = 0x8180 | (0x0200 if truncated else 0)
    qid = struct.unpack(">H", query[:2])[0] if query_id is None else query_id
    records = b"".join(b"\xc0\x0c" + struct.pack(">HHIH", 1, 1, 60, 4) + socket.inet_aton(a) for a in addresses)
    return struct.pack(">HHHHHH", qid, flags, 1, len(addresses), 0, 0) + query[12:end] + records


def dns_silent(sock, query, sender, world, seen):
    pass


def dns_late(sock, query, sender, world, seen):
    # Only the first try is answered, after the resolver has sent its retry.
    if seen == 1:
        threading.Timer(6.0, sock.sendto, (dns_answer(query, ["127.0.0.1"]), sender)).start()


# Enough records that the whole answer is over 512 bytes.
LARGE_ANSWER = ["127.0.0.1"] * 40


def dns_truncated(sock, query, sender, world, seen):
    # As a server does for an answer too large for a datagram: what fits, marked truncated, and the
    # whole answer over TCP.
    fits = (512 - dns_question(query)[0]) // 16
    sock.sendto(dns_answer(query, LARGE_ANSWER[:fits], truncated=True), sender)


def dns_spoofed(sock, query, sender, world, seen):
    evil = [world.dns_address]
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as other:
        other.bind((world.dns_address, 0))
        other.sendto(dns_answer(query, evil), sender)  # the right id from the wrong port
    qid = struct.unpack(">H", query[:2])[0]
    sock.sendto(dns_answer(query, evil, query_id=qid ^ 0x5a5a), sender)  # the wrong id from the right port
    threading.Timer(0.3, sock.sendto, (dns_answer(query, ["127.0.0.1"]), sender)).start()


def start_name_server(case, world):
    """A name server on port 53 of a loopback address of the run's own (so runs side by side do not meet)."""
    udp, address, stream = name_server_port(lambda address: listen((address, 53), lambda conn: dns_over_tcp(conn)))
    world.dns_address = address
    if case.dns == dns_spoofed:
        # The address the spoofed answers give: a server there must never be asked.
        def evil(conn):
            request, _ = read_request(conn, b"")
            if request:
                world.evil_requests.append(request["path"])
                conn.sendall(response("200 OK", ["Content-Type: text/html", "Connection: close"], html("Evil")))
            conn.close()
        world.evil = listen((address, world.port), evil)

    def answer_queries():
        seen = collections.Counter()
        while True:
            query, sender = udp.recvfrom(4096)
            _, ours = dns_question(query)
            if not ours:
                udp.sendto(struct.pack(">HHHHHH", struct.unpack(">H", query[:2])[0], 0x8183, 0, 0, 0, 0), sender)
                continue
            world.heard()
            seen[query[12:]] += 1
            case.dns(udp, query, sender, world, seen[query[12:]])

    threading.Thread(target=answer_queries, daemon=True).start()
    world.dns_sockets = (udp, stream)
    return address


def dns_over_tcp(conn):
    conn.settimeout(10)
    try:
        size = struct.unpack(">H", conn.recv(2))[0]
        query = b""
        while len(query) < size:
            query += conn.recv(size - len(query))
        whole = dns_answer(query, LARGE_ANSWER)
        conn.sendall(struct.pack(">H", len(whole)) + whole)
    except (OSError, struct.error):
        pass
    conn.close()


# ---- Checks -----------------------------------------------------------------------------

def log_of(out):
    at = out.find('slot 26 NXHTMLExt_NotifyAddLog "http')
    return out[at:] if at >= 0 else None


def status_logged(log, url):
    """The status the log gives for URL, or None when it has no request for it."""
    at = log.find("URL: %s\nStatus code: " % url)
    if at < 0:
        return None
    return log[at:].split("\n")[1].split(": ", 1)[1]


def check_cookie(name):
    def check(run):
        asked = [r for r in run.world.requests if r["path"] == "/check.gif"]
        if not asked:
            return ["the page's picture was never asked for"]
        if name not in asked[0]["headers"].get("cookie", ""):
            return ["the picture was asked for without the cookie %s that the page set: %r"
                    % (name, asked[0]["headers"].get("cookie"))]
        return []
    return check


def check_page_framing(run):
    # The header lines behind the NUL byte reach the log too.
    problems = check_cookie("nul=kept")(run)
    logged = run.log[run.log.find("URL: " + run.url + "\n"):] if run.log else ""
    if "Content-Type: text/html\n" not in logged.split("--- --- ---")[0]:
        problems.append("the log lost the Content-Type behind the NUL byte")
    return problems


def check_tail_read(run):
    return [] if "/tail.gif" in run.world.paths() else ["the picture at the end of the unframed body was not asked for"]


def check_all_pictures(run):
    problems = []
    for i in range(PICTURES):
        url = "%sp/%d.gif" % (run.url, i)
        if "/p/%d.gif" % i not in run.world.served:
            problems.append("picture %d was never served whole" % i)
        elif run.log and status_logged(run.log, url) != "200":
            problems.append("the log has no status 200 for picture %d (%s)" % (i, status_logged(run.log, url)))
    return problems


def check_page_status(status):
    def check(run):
        logged = status_logged(run.log or "", run.url)
        return [] if logged == status else ["the log gives the page the status %s, not %s" % (logged, status)]
    return check


def check_page_only(run):
    return [] if run.world.paths() == ["/"] else ["the load went on to %r" % run.world.paths()[1:]]


def check_bounded_requests(run):
    asked = len(run.world.requests)
    return [] if asked <= 32 else ["the server was asked %d times: the attempts have no limit" % asked]


def check_clean_targets(run):
    """Every request line the server read has three words of printable ASCII: nothing the redirect carried
    (blanks, raw bytes of other scripts) went into it as it was."""
    bad = [t for t in run.world.targets if len(t.split(" ")) != 3 or any(c < 0x21 or c > 0x7e for c in
                                                                         t.encode("latin-1").replace(b" ", b""))]
    problems = ["request lines %r are not clean" % bad[:3]] if bad else []
    if not any(t.startswith("GET /loop/") for t in run.world.targets):
        problems.append("the redirect was not followed: %r" % run.world.targets)
    return problems


def check_bounded_mixed(run):
    asked = len(run.world.requests)
    return [] if asked <= 4 * MIXED else ["the server was asked %d times for %d pictures" % (asked, MIXED)]


def check_proxy_asked(run):
    targets = [r["target"] for r in run.world.requests]
    if not targets or "://" not in targets[0]:
        return ["the request did not go through the proxy: %r" % targets[:3]]
    return check_bounded_requests(run)


def check_not_evil(run):
    return ["the server at a spoofed answer's address was asked for %r" % run.world.evil_requests] \
        if run.world.evil_requests else []


def check_bomb_memory(run):
    rss = run.max_rss
    return [] if rss < BOMB_RSS_LIMIT else ["the run took %d MiB while it met the gzip bomb" % (rss >> 20)]


def check_secure(run):
    return [] if "slot 11 NotifySSLState 0" in run.out else ["the host never heard the secure state"]


def check_certificate_refused(run):
    problems = []
    if "slot 11 NotifySSLState 0" in run.out:
        problems.append("the host heard the secure state for a page whose certificate was refused")
    heard = any(line.startswith(("slot 0 ", "slot 10 ")) for line in run.out.splitlines())
    if not heard and not any(word in (run.log or "") for word in ("ertificate", "証明書")):
        problems.append("the host heard no certificate error (no message, no error notice, nothing in the log)")
    return problems


Case = collections.namedtuple("Case", "name fault bound outcome title idle checks server dns reset_after prefs "
                                      "run_ms cut")


def case(name, fault, bound, outcome, title=None, idle=False, checks=(), server="http", dns=None, reset_after=0,
         prefs=(), run_ms=None, cut=None):
    """BOUND: seconds in which the load must end; OUTCOME: "ok" (the log says no error), "error" (it says a content
    load error) or "any"; TITLE: the title the host must hear; IDLE: the waiting must sleep; CHECKS: what must
    not be lost; RUN_MS: run this long whether or not the load ended (for what happens after it); CUT: how a
    kept-alive connection ends after RESET_AFTER answers (an RST when none)."""
    return Case(name, fault, bound, outcome, title, idle, checks, server, dns, reset_after, prefs, run_ms, cut)


PROXY_PREFS = ("UseProxy=1", "ProxyHost=127.0.0.1", "ProxyHTTPPort={port}", "ProxyHTTPSPort={port}")

CASES = [
    case("reset-before-headers", fault_reset_before_headers, 5, "error"),
    case("reset-mid-headers", fault_reset_mid_headers, 5, "error"),
    case("reset-mid-body", fault_reset_mid_body, 5, "error"),
    case("close-without-length", fault_close_without_length, 5, "ok", "Unframed", checks=(check_tail_read,)),
    # The response time-out (20 s) ends it.
    case("stall-after-headers", fault_stall_after_headers, 25, "error", idle=True),
    # The whole response has the response time-out (20 s), however the bytes trickle.
    case("one-byte-a-second", fault_one_byte_a_second, 25, "error", idle=True),
    # Interim answers count as progress, so only their number can end it.
    case("endless-continue", fault_endless_continue, 10, "error"),
    case("garbage-status-line", fault_garbage_status, 5, "any"),
    case("http09", fault_http09, 5, "any", "Ninety"),
    # A header over the kernel's limit for a response header (256 KiB) fails the load at once.
    case("huge-header", fault_huge_header, 5, "error"),
    case("big-header", fault_big_header, 5, "ok", "Big", checks=(check_cookie("big=kept"),)),
    case("many-cookies", fault_many_cookies, 10, "ok", "Cookies", checks=(check_latest_cookies,)),
    case("many-headers", fault_many_headers, 10, "ok", "Many", checks=(check_cookie("many=kept"),)),
    case("nul-header", fault_nul_header, 5, "ok", "Nul", checks=(check_page_framing,)),
    case("negative-length", fault_negative_length, 5, "any"),
    case("chunk-size-not-hex", fault_chunk_not_hex, 5, "error"),
    case("chunk-size-huge", fault_chunk_huge, 5, "error"),
    case("gzip-bomb", fault_gzip_bomb, 30, "any", checks=(check_bomb_memory,)),
    case("gzip-truncated", fault_gzip_truncated, 5, "error"),
    case("gzip-twice", fault_gzip_twice, 5, "ok", "Twice"),
    case("redirect-loop", fault_redirect_loop, 10, "error", checks=(check_bounded_requests,)),
    case("close-mid-headers", fault_close_mid_headers, 5, "error"),
    case("length-too-long", fault_length_too_long, 5, "error"),
    # "Not modified" to a load that named no copy brings no page: the page for an answer without one.
    case("not-modified-unasked", fault_unasked_not_modified, 5, "any", "ページがありません"),
    case("no-content-chunked", fault_no_content_chunked, 5, "any"),
    case("redirect-relative", redirect_to("loop/x/../landed?q=1"), 5, "ok", "Landed"),
    # A redirect that cannot be followed fails the load; the log still names the 302 that came.
    case("redirect-without-location", redirect_to(None), 5, "error", checks=(check_page_status("302"),)),
    case("redirect-empty-location", redirect_to(""), 5, "error", checks=(check_page_status("302"),)),
    case("redirect-to-file", redirect_to("file:///etc/hostname"), 5, "error",
         checks=(check_page_status("302"), check_page_only)),
    case("auth-401-loop", fault_auth_loop, 10, "error", checks=(check_bounded_requests,)),
    case("auth-407-loop", fault_proxy_auth_loop, 10, "error", checks=(check_proxy_asked,), prefs=PROXY_PREFS),
    case("keepalive-reset", fault_keepalive_page, 10, "ok", "Pictures", checks=(check_all_pictures,),
         reset_after=RESET_AFTER),
    # Held kept-alive connections are waited on, not polled.
    case("keepalive-idle", fault_keepalive_page, 10, "ok", "Pictures", idle=True, checks=(check_all_pictures,),
         reset_after=1000, run_ms=6000),
    case("keepalive-cut-mid-headers", fault_keepalive_page, 10, "ok", "Pictures", checks=(check_all_pictures,),
         reset_after=RESET_AFTER, cut=cut_mid_head),
    case("status-line-cut", fault_status_line_cut, 5, "error"),
    # Lengths past what a 32-bit count holds fail: read to the close, a body cut short came out complete.
    case("length-past-32-bits", length_claimed("4294967296"), 5, "error", checks=(check_page_only,)),
    case("length-past-64-bits", length_claimed("99999999999999999999999"), 5, "error", checks=(check_page_only,)),
    case("length-sign-bit", length_claimed("2147483648"), 5, "error", checks=(check_page_only,)),
    case("chunked-whole", chunks(chunk(html("Chunked")[:20]) + chunk(html("Chunked")[20:]) + b"0\r\n\r\n"), 5,
         "ok", "Chunked"),
    case("chunk-size-missing", chunks(html("Chunked") + b"\r\n0\r\n\r\n"), 5, "error"),
    case("chunk-size-negative", chunks(b"-10\r\n" + html("Chunked") + b"\r\n0\r\n\r\n"), 5, "error"),
    case("chunk-last-missing", chunks(chunk(html("Chunked"))), 5, "error"),
    case("chunk-cut-mid-data", chunks(b"1000\r\n" + html("Chunked")), 5, "error"),
    case("deflate-raw", coded("deflate", deflated(LONG_PAGE, -15)), 5, "ok", "Deflated"),
    case("deflate-zlib", coded("deflate", deflated(LONG_PAGE, 15)), 5, "ok", "Deflated"),
    case("deflate-truncated", coded("deflate", deflated(LONG_PAGE, 15)[:600], close=False), 5, "error"),
    case("deflate-corrupt", coded("deflate", b"\x78\x9c" + bytes(range(256)) * 4), 5, "error"),
    case("deflate-bomb", coded("deflate", lambda: deflated(bytes(BOMB_BYTES), 15)), 30, "any", checks=(check_bomb_memory,)),
    case("gzip-bad-magic", coded("gzip", b"\x1f\x8c" + gzip.compress(LONG_PAGE)[2:]), 5, "error"),
    case("gzip-cut-in-header", coded("gzip", gzip.compress(LONG_PAGE)[:6]), 5, "error"),
    case("redirect-to-script", redirect_to("javascript:alert(1)"), 5, "error", checks=(check_page_only,)),
    case("redirect-to-ftp", redirect_to("ftp://127.0.0.1/x"), 5, "error", checks=(check_page_only,)),
    case("redirect-to-about", redirect_to("about:blank"), 5, "any", checks=(check_page_only,)),
    # A challenge that cannot be answered leaves the answer itself as the page.
    case("auth-no-challenge", challenge(), 5, "any", "Denied", checks=(check_page_only,)),
    case("auth-unknown-scheme", challenge("NTLM", "Negotiate"), 5, "any", "Denied", checks=(check_page_only,)),
    case("auth-no-realm", challenge("Basic charset=\"UTF-8\""), 5, "any", "Denied", checks=(check_page_only,)),
    case("auth-huge-realm", challenge("Basic realm=\"%s\"" % ("r" * 200000)), 10, "error",
         checks=(check_bounded_requests,)),
    case("auth-malformed", challenge("Basic realm=\"open", "Digest", "Digest realm=\"d\", nonce=", ""), 10, "error",
         checks=(check_bounded_requests,)),
    case("auth-repeated", challenge(*["Basic realm=\"r%d\"" % i for i in range(500)]), 10, "error",
         checks=(check_bounded_requests,)),
    # The response time-out (20 s) ends it.
    case("never-answers", fault_never_answers, 25, "error", idle=True),
    case("length-too-short", fault_length_too_short, 10, "ok", "Short", checks=(check_all_pictures,)),
    case("interim-with-body", fault_interim_with_body, 5, "ok", "After"),
    case("redirect-huge-location", redirect_to("/loop/" + "l" * 300000), 10, "any"),
    case("redirect-blocked-port", redirect_to("http://127.0.0.1:25/"), 5, "error", checks=(check_page_only,)),
    case("redirect-port-out-of-range", redirect_to("http://127.0.0.1:99999/"), 5, "error",
         checks=(check_page_only,)),
    case("redirect-empty-host", redirect_to("http:///x"), 5, "any"),
    case("redirect-open-bracket", redirect_to("http://[::1/"), 5, "error", checks=(check_page_only,)),
    case("redirect-scheme-only", redirect_to("http:"), 5, "any"),
    case("redirect-protocol-relative", redirect_to("//127.0.0.1:{port}/loop/landed"), 5, "ok", "Landed"),
    case("mixed-crowd", fault_mixed_crowd, 30, "any", "Mixed", checks=(check_mixed, check_bounded_mixed)),
    case("redirect-with-blanks", redirect_to("/loop/a b\tc"), 5, "ok", "Landed", checks=(check_clean_targets,)),
    case("redirect-raw-utf8", redirect_to("/loop/\u5929\u6c17".encode("utf-8").decode("latin-1")), 5, "ok", "Landed",
         checks=(check_clean_targets,)),
    case("redirect-raw-shift-jis", redirect_to("/loop/\u5929\u6c17".encode("shift_jis").decode("latin-1")), 5, "ok",
         "Landed", checks=(check_clean_targets,)),
    case("redirect-with-fragment", redirect_to("/loop/x#frag"), 5, "ok", "Landed", checks=(check_clean_targets,)),
    case("slow-kept-crowd", fault_slow_kept_crowd, 30, "ok", "Slow crowd", checks=(check_slow_crowd,)),
    case("crowd", fault_crowd_page, 30, "ok", "Crowd", checks=(check_crowd,)),
    case("tls-valid", fault_valid_page, 5, "ok", "Fine", checks=(check_secure,), server="tls-valid"),
    case("tls-self-signed", fault_valid_page, 5, "error", checks=(check_certificate_refused,),
         server="tls-self-signed"),
    case("tls-expired", fault_valid_page, 5, "error", checks=(check_certificate_refused,), server="tls-expired"),
    case("tls-wrong-host", fault_valid_page, 5, "error", checks=(check_certificate_refused,),
         server="tls-wrong-host"),
    # The handshake has the connect time-out (20 s).
    case("tls-never-answering", fault_valid_page, 25, "error", idle=True, server="silent"),
    # Three tries, 5, 10 and 15 s apart.
    case("dns-silent", fault_valid_page, 35, "error", idle=True, dns=dns_silent),
    case("dns-late", fault_valid_page, 10, "ok", "Fine", dns=dns_late),
    case("dns-truncated", fault_valid_page, 5, "ok", "Fine", dns=dns_truncated),
    case("dns-spoofed", fault_valid_page, 5, "ok", "Fine", checks=(check_not_evil,), dns=dns_spoofed),
]


class Run:
    def __init__(self, case_, world, url, child):
        self.case, self.world, self.url = case_, world, url
        self.out, self.wall, self.cpu, self.max_rss, self.status, self.samples = child
        self.log = log_of(self.out)

    def waiting_share(self):
        """The share of the wall time that the kernel spent on the processor while it waited, and the wait's
        length: from the last thing the servers heard to the last sample of the child's processor time."""
        began = self.world.last_heard
        if began is not None and self.samples and self.samples[-1][0] - began >= IDLE_WINDOW:
            first = next(s for s in self.samples if s[0] >= began)
            last = self.samples[-1]
            if last[0] - first[0] >= IDLE_WINDOW:
                return (last[1] - first[1]) / (last[0] - first[0]), last[0] - first[0]
        return self.cpu / self.wall, self.wall


def processor_time(pid):
    """The user and system time so far of the running process PID, in seconds (None once it is gone)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run_kernel(kernelhost, kernel, case_, world, url, prefs, env, folder):
    """Runs kernelhost on URL: the child's output, wall and processor time, peak memory, exit status, and samples
    (time, processor time) taken while it ran."""
    command = [kernelhost, kernel, "--direct", "--url", url]
    if case_.run_ms:
        command += ["--run-ms", str(case_.run_ms)]
    else:
        command += ["--until-slot", "26", "--run-ms", str(case_.bound * 1000)]
    for pref in prefs:
        command += ["--pref", pref]
    with open(os.path.join(folder, "out.txt"), "w+b") as out:
        started = time.monotonic()
        proc = subprocess.Popen(command, env=env, cwd=folder, stdout=out, stderr=subprocess.STDOUT)
        deadline = started + case_.bound + (case_.run_ms or 0) / 1000 + 60
        samples = []
        while True:
            used = processor_time(proc.pid)
            if used is not None:
                samples.append((time.monotonic(), used))
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                proc.kill()
                pid, status, usage = os.wait4(proc.pid, 0)
                break
            time.sleep(0.05)
        proc.returncode = os.waitstatus_to_exitcode(status)
        wall = time.monotonic() - started
        out.seek(0)
        text = out.read().decode("utf-8", "replace").replace("\r\n", "\n")
    return text, wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024, proc.returncode, samples


def run_case(kernelhost, kernel, case_):
    world = World()
    with tempfile.TemporaryDirectory() as folder:
        env = scratch_env(folder, drop=("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"))
        scheme = "http"
        if case_.server in TLS_CERTS:
            env["SSL_CERT_FILE"], world.tls = make_certificates(os.path.join(folder, "certs"))
            scheme = "https"
        elif case_.server == "silent":
            scheme = "https"
        server = listen(("127.0.0.1", 0), lambda conn: serve_connection(conn, case_, world))
        world.port = server.getsockname()[1]
        host = "127.0.0.1"
        prefs = [p.format(port=world.port) for p in case_.prefs]
        if case_.dns:
            prefs.append("PrimaryDNS=" + start_name_server(case_, world))
            host = DNS_NAME
        url = "%s://%s:%d/" % (scheme, host, world.port)
        if case_.fault == fault_gzip_bomb:
            bomb()
        child = run_kernel(kernelhost, kernel, case_, world, url, prefs, env, folder)
        server.close()
    return Run(case_, world, url, child)


def judge(run):
    """What went wrong in RUN, as texts."""
    c = run.case
    problems = []
    if run.status != 0:
        problems.append("kernelhost ended with status %d" % run.status)
    if run.log is None:
        problems.append("the load did not end within %d s (no communication log)" % c.bound)
    elif c.outcome == "ok" and NO_ERROR not in run.log:
        problems.append("the log does not say the load had no error")
    elif c.outcome == "error" and (LOAD_ERROR not in run.log or NO_ERROR in run.log):
        problems.append("the log does not report a content load error")
    if c.title and 'slot 7 NotifyPageTitle "%s"' % c.title not in run.out:
        problems.append("the host never heard the page title %r" % c.title)
    share, length = run.waiting_share()
    if c.idle and share > IDLE_SHARE:
        problems.append("the wait spun: %d %% of %.1f s on the processor" % (share * 100, length))
    for check in c.checks:
        problems += check(run)
    return problems


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(c.name for c in CASES))
        return
    kernelhost, kernel, name = sys.argv[1:4]
    kernelhost = os.path.abspath(kernelhost)
    chosen = [c for c in CASES if c.name == name]
    if not chosen:
        fail("no case %s" % name)
    run = run_case(kernelhost, kernel, chosen[0])
    problems = judge(run)
    share, length = run.waiting_share()
    print("%s: %.1f s, %.2f s of processor time (%d %% of the last %.1f s), %d MiB, %d requests"
          % (name, run.wall, run.cpu, share * 100, length, run.max_rss >> 20, len(run.world.requests)))
    if problems:
        lines = run.out.splitlines()
        print("\n".join(lines[:200]))
        fail("; ".join(problems))
    print("ok")


if __name__ == "__main__":
    main()
