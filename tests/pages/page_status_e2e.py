#!/usr/bin/python3
"""End-to-end: an answer the handset does not show leaves the window on the page it was on.

    page_status_e2e.py KERNELHOST KERNEL OUT_DIR

A server on the loopback serves a page, an error answer without a body (404) and a reset-content answer (205).
kernelhost opens the page and then each answer, and writes the kernel window. The BREK08-1st kernel stays on the
page for both: its window is the page's as drawn alone. The newest kernel shows its built-in error page for
both instead.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from loopback import http_server  # noqa: E402
from scratch_user import fail, scratch_env  # noqa: E402

PAGE = b"<html><body><p>The page the window was on.</p></body></html>"


def answer(path, headers):
    if path == "/missing":
        return 404, "text/html", b"", []
    if path == "/reset":
        return 205, "text/html", b"", []
    return 200, "text/html", PAGE, []


def capture(kernelhost, kernel, folder, urls, out):
    command = [kernelhost, kernel, "--direct", "--capture", out, "--capture-timeout", "40000"]
    for url in urls:
        command += ["--url", url]
    env = scratch_env(folder, drop=("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"))
    proc = subprocess.run(command, env=env, cwd=folder, timeout=120, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if proc.returncode != 0:
        print(proc.stdout)
        fail("kernelhost exit code %d" % proc.returncode)
    with open(out, "rb") as f:
        return f.read()


def main():
    kernelhost, kernel, out_dir = os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
    os.makedirs(out_dir, exist_ok=True)
    server = http_server(answer)
    base = "http://127.0.0.1:%d" % server.server_address[1]
    try:
        with tempfile.TemporaryDirectory() as folder:
            alone = capture(kernelhost, kernel, folder, [base + "/page"],
                            os.path.join(out_dir, "page-status-alone-%s.png" % kernel))
            stays = kernel == "nexasim_0801"
            for path in ("/reset", "/missing"):
                name = "page-status-%s-%s.png" % (path[1:], kernel)
                after = capture(kernelhost, kernel, folder, [base + "/page", base + path], os.path.join(out_dir, name))
                if (after == alone) != stays:
                    fail("%s after the page: the window %s" % (path, "left the page" if stays else "stayed on it"))
    finally:
        server.shutdown()
    print("ok")


if __name__ == "__main__":
    main()
