#!/usr/bin/python3
"""End-to-end: forms sent to a local HTTP server, typed into with the handset's keys.

    forms_e2e.py KERNELHOST KERNEL [NEXASIM HANDSET]

A server on the loopback serves the form pages (Shift_JIS, EUC-JP, UTF-8) and
records every request. For each case kernelhost opens a page, presses the
handset keys (down moves the focus, digits type into a focused field, select
presses the focused button) and the server must have received exactly the
query or body bytes the case names: the successful controls in document
order, in the form's character set, percent-encoded, with only the pressed
submit button (an image button's name.x and name.y last); a value a script
gives a hidden field is sent in the page's set too. Going back after
sending shows the form with what was typed (sent once more, the same bytes
arrive), the form page coming from the memory cache a handset skin gives
(kernelhost --pref L1Cache...); going forward to a page a form made by POST sends the form again
(the host is asked first: kernelhost --answer yes sends it again, --answer no
sends nothing, and the server counts what arrives). With the virtual pointer
on, a drop-down list opened by select takes down and select until it closes,
and its choice is sent. With NEXASIM, the simulator's own buttons (nexasim
--press) type and send the first case and the pointer's case too.
"""
import http.server
import os
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from scratch_user import CAPTURE_ROOM, fail, scratch_env  # noqa: E402

DOWN, SELECT, RIGHT = 15, 12, 17


def controls(method, charset_attr=""):
    """The form every charset case uses: each control on a line of its own, so that down visits them in order."""
    return (
        f'<form action="/sent?old=1#top" method="{method}"{charset_attr}>\n'
        '<input type="text" name="name" value="">\n'
        '<br><input type="password" name="pw" value="12">\n'
        '<br><input type="checkbox" name="ck" value="日本" checked>\n'
        '<br><input type="checkbox" name="off" value="no">\n'
        '<br><input type="radio" name="r" value="a">\n'
        '<br><input type="radio" name="r" value="b" checked>\n'
        '<br><select name="s"><option>one<option selected value="二">two</select>\n'
        '<br><select name="m" multiple size="3"><option selected>x<option value="y">y'
        '<option value="z" selected>z</select>\n'
        '<br><textarea name="ta" rows="2">line1\n漢字</textarea>\n'
        '<input type="hidden" name="h" value="a b&amp;c">\n'
        '<br><input type="submit" name="b1" value="送信">\n'
        '<br><input type="submit" name="b2" value="two">\n'
        '</form>\n')


def page(charset, body):
    head = f'<html><head><meta http-equiv="Content-Type" content="text/html; charset={charset}"></head><body>\n'
    return (head + body + "</body></html>\n").encode({"Shift_JIS": "shift_jis", "EUC-JP": "euc_jp"}.get(charset, charset))


PAGES = {
    "/get": page("Shift_JIS", controls("get")),
    "/post": page("Shift_JIS", controls("POST")),
    "/eucjp": page("Shift_JIS", controls("post", ' accept-charset="EUC-JP"')),
    # Typed text, a text area's Japanese text and Japanese attribute values (a hidden
    # value, a button's caption) leave a UTF-8 page in UTF-8.
    "/utf8": page("UTF-8", '<form action="/sent" method="post">\n<input type="text" name="name" value="">\n'
                           '<br><textarea name="ta" rows="2">漢字</textarea>\n<input type="hidden" name="h" value="値">\n'
                           '<br><input type="submit" name="b" value="送信"></form>\n'),
    # The input style 4 makes the keys digits; 3 (letters) leaves them letters.
    "/nxstyle": page("Shift_JIS", '<form action="/sent" method="get"><input type="text" name="n" nxstyle="4">\n'
                                  '<br><input type="text" name="a" nxstyle="3">\n'
                                  '<br><input type="submit" name="b" value="go"></form>\n'),
    # The input style 1 types hiragana and 2 half-width katakana by the keys' kana.
    "/kana": page("Shift_JIS", '<form action="/sent" method="get"><input type="text" name="h" nxstyle="1">\n'
                               '<br><input type="text" name="k" nxstyle="2">\n'
                               '<br><input type="submit" name="b" value="go"></form>\n'),
    # A button element's content is laid out in its box; select on it sends its name and value.
    "/button": page("Shift_JIS", '<form action="/sent" method="get"><input type="hidden" name="h" value="1">\n'
                                 '<button name="go" value="v">Go <b>now</b></button></form>\n'),
    # No accept-charset: the form goes in the charset the page came in.
    "/eucpage": page("EUC-JP", '<form action="/sent" method="get"><input type="text" name="t">\n'
                               '<input type="hidden" name="h" value="値"><br><input type="submit" name="b" value="送信">'
                               '</form>\n'),
    # A script gives the hidden field a Japanese value and sends the form: it goes in the page's set.
    **{f"/scripted-{charset}": page(charset, '<form name="f" action="/sent" method="get">'
                                             '<input type="hidden" name="h" value="x">\n'
                                             '<input type="button" value="go" '
                                             'onclick="document.f.h.value = \'変更\'; document.f.submit()"></form>\n')
       for charset in ("Shift_JIS", "EUC-JP", "ISO-2022-JP", "UTF-8")},
    # The server answers these actions with a redirect of the status they name.
    "/to303": page("Shift_JIS", '<form action="/sent-303" method="post"><input type="text" name="t">\n'
                                '<br><input type="submit" name="b" value="go"></form>\n'),
    "/to307": page("Shift_JIS", '<form action="/sent-307" method="post"><input type="text" name="t">\n'
                                '<br><input type="submit" name="b" value="go"></form>\n'),
    "/upload": page("Shift_JIS", '<form action="/sent" method="post" enctype="multipart/form-data">\n'
                                 '<input type="file" name="up"><br><input type="submit" name="b" value="go"></form>\n'),
    # A drop-down list at the top left, where the virtual pointer starts, with its button just below.
    "/pointed": page("Shift_JIS", '<form action="/sent" method="get"><select name="s"><option>one'
                                  '<option selected>two<option>three</select>\n'
                                  '<br><input type="submit" name="b" value="go"></form>\n'),
    # A list box of three rows there instead: the pointer steps plainly over its height to the button.
    "/pointedlist": page("Shift_JIS", '<form action="/sent" method="get"><select name="m" size="3"><option>x'
                                      '<option selected>y<option>z</select>\n'
                                      '<br><input type="submit" name="b" value="go"></form>\n'),
    "/pointedtext": page("Shift_JIS", '<form action="/sent" method="get"><input type="text" name="t">\n'
                                      '<br><input type="submit" name="b" value="go"></form>\n'),
    "/image": page("Shift_JIS", '<form action="/sent" method="post"><input type="hidden" name="h" value="1">\n'
                                '<input type="image" name="go" src="/nothing.gif" alt="go" width="20" height="10">'
                                '</form>\n'),
}

# The focus visits: name, pw, ck, off, r a, r b, s, m, ta, b1, b2.
TO_B1 = [DOWN] * 10
TYPED = [DOWN, 2, 2, RIGHT, 3]  # "b", then "d": the letter ends with right
# What every charset case sends before its button (the password as the page gave it).
SJIS_FIELDS = "name=bd&pw=12&ck=%93%FA%96%7B&r=b&s=%93%F1&m=x&m=z&ta=line1%0D%0A%8A%BF%8E%9A&h=a+b%26c"
EUC_FIELDS = "name=bd&pw=12&ck=%C6%FC%CB%DC&r=b&s=%C6%F3&m=x&m=z&ta=line1%0D%0A%B4%C1%BB%FA&h=a+b%26c"

CASES = [
    # name, page, keys, (method, path, body)
    ("GET by the first button", "/get", TYPED + [DOWN] * 9 + [SELECT],
     ("GET", "/sent?" + SJIS_FIELDS + "&b1=%91%97%90M", b"")),
    ("GET by the second button", "/get", TYPED + [DOWN] * 10 + [SELECT],
     ("GET", "/sent?" + SJIS_FIELDS + "&b2=two", b"")),
    ("POST by the first button", "/post", TYPED + [DOWN] * 9 + [SELECT],
     ("POST", "/sent?old=1", (SJIS_FIELDS + "&b1=%91%97%90M").encode())),
    ("POST by the second button", "/post", TYPED + [DOWN] * 10 + [SELECT],
     ("POST", "/sent?old=1", (SJIS_FIELDS + "&b2=two").encode())),
    ("POST in EUC-JP", "/eucjp", TYPED + [DOWN] * 10 + [SELECT],
     ("POST", "/sent?old=1", (EUC_FIELDS + "&b2=two").encode())),
    ("POST from a UTF-8 page", "/utf8", TYPED + [DOWN] * 2 + [SELECT],
     ("POST", "/sent", b"name=bd&ta=%E6%BC%A2%E5%AD%97&h=%E5%80%A4&b=%E9%80%81%E4%BF%A1")),
    ("digits by the input style", "/nxstyle", [DOWN, 2, 2, 3, DOWN, 2, 2, 3, DOWN, SELECT],
     ("GET", "/sent?n=223&a=bd&b=go", b"")),
    # Hiragana ka (2, 2 pressed twice: ki) then sa; katakana a, then ka: Shift_JIS 82AB 82B3 and B1 B6.
    ("kana by the input style", "/kana", [DOWN, 2, 2, 3, DOWN, 1, 2, DOWN, SELECT],
     ("GET", "/sent?h=%82%AB%82%B3&k=%B1%B6&b=go", b"")),
    # The star gives the kana before it its marks: ha, ba, pa; half-width ka, ga (B6 DE).
    ("voicing marks by the star", "/kana", [DOWN, 6, 10, 10, DOWN, 2, 10, DOWN, SELECT],
     ("GET", "/sent?h=%82%CF&k=%B6%DE&b=go", b"")),
    ("GET from an EUC-JP page", "/eucpage", TYPED + [DOWN, SELECT], ("GET", "/sent?t=bd&h=%C3%CD&b=%C1%F7%BF%AE", b"")),
    *((f"a value a script gives, sent from a page in {charset}", f"/scripted-{charset}", [DOWN, SELECT],
       ("GET", "/sent?h=" + query, b""))
      for charset, query in (("Shift_JIS", "%95%CF%8DX"), ("EUC-JP", "%CA%D1%B9%B9"),
                             ("ISO-2022-JP", "%1B%24BJQ99%1B%28B"), ("UTF-8", "%E5%A4%89%E6%9B%B4"))),
    ("a POST the server sends on by 303 arrives as a GET without its body", "/to303", TYPED + [DOWN, SELECT],
     [("POST", "/sent-303", b"t=bd&b=go"), ("GET", "/sent-landed", b"")]),
    ("a POST the server sends on by 307 is posted again with its body", "/to307", TYPED + [DOWN, SELECT],
     [("POST", "/sent-307", b"t=bd&b=go"), ("POST", "/sent-landed", b"t=bd&b=go")]),
    ("a button element pressed with select", "/button", [DOWN, SELECT], ("GET", "/sent?h=1&go=v", b"")),
    ("an image button pressed with select", "/image", [DOWN, SELECT],
     ("POST", "/sent", b"h=1&go.x=0&go.y=0")),
]
# name, page, key groups (the first --keys, each further one --then), the requests sent in order, and
# kernelhost's further options.
POST_B1 = ("POST", "/sent?old=1", (SJIS_FIELDS + "&b1=%91%97%90M").encode())
# The check box pressed off with select before sending.
UNTICKED = ("POST", "/sent?old=1", (SJIS_FIELDS.replace("&ck=%93%FA%96%7B", "") + "&b1=%91%97%90M").encode())
# The first radio button checked with select instead of the one the page checks.
OTHER_RADIO = ("POST", "/sent?old=1", (SJIS_FIELDS.replace("&r=b", "&r=a") + "&b1=%91%97%90M").encode())
# The memory cache of a handset skin's defaults: a step back takes the form page typed into from there.
SKIN_CACHE = ["--pref", "L1CacheEntries=10", "--pref", "L1CacheTotalSize=512000", "--pref",
              "L1CacheContentSize=102400"]
STEPS = [
    # Back there, the focus is on the button that sent the form again.
    ("back shows what was typed and ticked", "/post",
     [TYPED + [DOWN, DOWN, SELECT] + [DOWN] * 7 + [SELECT], ["back"], [SELECT]], [UNTICKED, UNTICKED], SKIN_CACHE),
    # Back there, the radio button the user checked is its group's only check.
    ("back shows the radio button the user checked", "/post",
     [TYPED + [DOWN] * 4 + [SELECT] + [DOWN] * 5 + [SELECT], ["back"], [SELECT]], [OTHER_RADIO, OTHER_RADIO],
     SKIN_CACHE),
    ("forward sends the form again", "/post", [TYPED + [DOWN] * 9 + [SELECT], ["back"], ["forward"]],
     [POST_B1, POST_B1], []),
]
# Going forward to the page a POST made asks the host once; its yes sends the form again, its no sends nothing.
ASKED = [
    ("forward asks and yes sends again", "/post", [TYPED + [DOWN] * 9 + [SELECT], ["back"], ["forward"]],
     [POST_B1, POST_B1], "yes"),
    ("forward asks and no sends nothing", "/post", [TYPED + [DOWN] * 9 + [SELECT], ["back"], ["forward"]],
     [POST_B1], "no"),
]
QUESTION = "slot 0 NotifyShowMessageBox"
# With the virtual pointer on (kernelhost --pointer, nexasim --pointer): select over the drop-down list opens
# it, the open list takes down and select (the pointer stays on the list), then down snaps the pointer to the
# button and select clicks it. A list box clicked edits in place and takes down and select the same way;
# a text field clicked edits and takes the keypad's letters.
POINTED = [
    ("a drop-down list chosen from with the pointer on", "/pointed", [SELECT, DOWN, SELECT, DOWN, SELECT],
     ("GET", "/sent?s=three&b=go", b"")),
    ("a list box chosen from with the pointer on", "/pointedlist", [SELECT, DOWN, SELECT] + [DOWN] * 6 + [SELECT],
     ("GET", "/sent?m=z&b=go", b"")),
    # The pointer is hidden while the field edits: down leaves the edit, and only the next down is the pointer's.
    ("a text field typed into with the pointer on", "/pointedtext", [SELECT, 2, 2, RIGHT, 3, DOWN, DOWN, SELECT],
     ("GET", "/sent?t=bd&b=go", b"")),
]
# A file chosen for the upload field (the field, then the button): the part carries the file's own name in the
# page's charset, without its folders, and the file's bytes.
UPLOADS = [
    ("a file of a plain name is uploaded", "plain.txt"),
    ("a file of a Japanese name is uploaded", "日本の表.txt"),
]
UPLOAD_BYTES = b"line\r\n--not a boundary\r\n\x00\xff"


def make_handler(requests):
    class Handler(http.server.BaseHTTPRequestHandler):
        def answer(self, method, body):
            requests.append((method, self.path, body))
            if self.path in ("/sent-303", "/sent-307"):
                self.send_response(int(self.path[-3:]))
                self.send_header("Location", "/sent-landed")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            content = PAGES.get(self.path.split("?")[0], b"<html><body>sent</body></html>")
            if self.path.startswith("/sent") or self.path not in PAGES:
                content = b"<html><body>sent</body></html>"
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(content)))
            self.end_headers()
            self.wfile.write(content)

        def do_GET(self):
            self.answer("GET", b"")

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            self.answer("POST", self.rfile.read(length))

        def log_message(self, *args):
            pass

    return Handler


def run_case(command, env, requests, name, expected, questions=None):
    """Runs one program over a case's page; the failure found, or None. With QUESTIONS, the host must have been
    asked that many yes-or-no questions."""
    del requests[:]
    at = command.index("--capture") + 2
    run = subprocess.run(command[:at] + CAPTURE_ROOM + command[at:], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=120)
    sent = [r for r in requests if r[1].startswith("/sent")]
    if run.returncode != 0:
        return f"{name}: {command[0]} exited with {run.returncode}: {run.stderr.decode()[-400:]}"
    if sent != expected:
        return f"{name}: the server got {sent}, not {expected}"
    asked = sum(1 for line in run.stdout.splitlines() if line.startswith(QUESTION.encode()))
    if questions is not None and asked != questions:
        return f"{name}: the host was asked {asked} times, not {questions}"
    return None


def run_upload(command, env, requests, name, file_name):
    """Runs one upload; the failure found, or None."""
    del requests[:]
    run = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    sent = [r for r in requests if r[1].startswith("/sent")]
    if run.returncode != 0:
        return f"{name}: {command[0]} exited with {run.returncode}: {run.stderr.decode()[-400:]}"
    if len(sent) != 1 or sent[0][0] != "POST":
        return f"{name}: the server got {[(m, p) for m, p, _ in sent]}, not one POST"
    part = b'name="up"; filename="' + file_name.encode("shift_jis") + b'"'
    if part not in sent[0][2] or UPLOAD_BYTES not in sent[0][2]:
        return f"{name}: the upload lacks {part!r} or the file's bytes: {sent[0][2][:400]!r}"
    return None


def main():
    kernelhost, kernel = sys.argv[1:3]
    nexasim, handset = (sys.argv[3:5] + [None, None])[:2]
    requests = []
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(requests))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    failures = []
    runs = []
    try:
        with tempfile.TemporaryDirectory() as home:
            env = scratch_env(home)
            env["NEXASIM_DISPLAY"] = "headless"
            runs = []
            for name, path, keys, expected in CASES:
                pressed = ",".join(str(k) for k in keys)
                url = f"http://127.0.0.1:{port}{path}"
                runs.append((name, [kernelhost, kernel, "--direct", "--url", url, "--keys", pressed, "--capture",
                                    os.path.join(home, "page.png")],
                             expected if isinstance(expected, list) else [expected]))
            for name, path, groups, expected, options in STEPS:
                command = [kernelhost, kernel, "--direct", "--url", f"http://127.0.0.1:{port}{path}", "--capture",
                           os.path.join(home, "page.png")] + options
                for i, group in enumerate(groups):
                    command += ["--keys" if i == 0 else "--then", ",".join(str(k) for k in group)]
                runs.append((name, command, expected))
            for name, path, groups, expected, answer in ASKED:
                command = [kernelhost, kernel, "--direct", "--url", f"http://127.0.0.1:{port}{path}", "--capture",
                           os.path.join(home, "page.png"), "--answer", answer]
                for i, group in enumerate(groups):
                    command += ["--keys" if i == 0 else "--then", ",".join(str(k) for k in group)]
                runs.append((name, command, expected, 1))
            for name, path, keys, expected in POINTED:
                runs.append((name, [kernelhost, kernel, "--direct", "--pointer", "--url",
                                    f"http://127.0.0.1:{port}{path}", "--keys", ",".join(str(k) for k in keys),
                                    "--capture", os.path.join(home, "page.png")], [expected]))
            if nexasim:
                name, path, keys, expected = POINTED[0]
                runs.append((name + " in the simulator", [nexasim, "--handset", handset, "--pointer", "--press",
                                                          ",".join(str(k) for k in keys), "--capture",
                                                          os.path.join(home, "window.png"), "/mode:8",
                                                          f"http://127.0.0.1:{port}{path}"], [expected]))
                name, path, keys, expected = CASES[0]
                runs.append((name + " in the simulator", [nexasim, "--handset", handset, "--press",
                                                          ",".join(str(k) for k in keys), "--capture",
                                                          os.path.join(home, "window.png"),
                                                          f"http://127.0.0.1:{port}{path}"], [expected]))
            for name, command, expected, *questions in runs:
                found = run_case(command, env, requests, name, expected, *questions)
                if found:
                    failures.append(found)
            for name, file_name in UPLOADS:
                chosen = os.path.join(home, file_name)
                with open(chosen, "wb") as f:
                    f.write(UPLOAD_BYTES)
                found = run_upload([kernelhost, kernel, "--direct", "--url", f"http://127.0.0.1:{port}/upload",
                                    "--keys", ",".join(str(k) for k in [DOWN, SELECT, DOWN, SELECT]),
                                    "--choose-file", chosen], env, requests, name, file_name)
                if found:
                    failures.append(found)
    finally:
        server.shutdown()
    for f in failures:
        print("FAIL: " + f)
    print(f"{len(runs) + len(UPLOADS) - len(failures)} passed, {len(failures)} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
