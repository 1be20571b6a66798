"""The captures the picture tests take: kernelhost loads one of their pages
headless, sends the keys and captures the window."""
import os
import subprocess


def capturer(kernelhost, kernel, pages, texts, out_dir, failures):
    """Writes TEXTS (page name: text) into PAGES and gives capture(name, page, keys): the
    window as an RGB picture, or None with the failure added to FAILURES. KEYS is the
    --keys text, or a tuple of it and the --then texts that follow."""
    from PIL import Image

    for page, text in texts.items():
        with open(os.path.join(pages, page), "w") as f:
            f.write(text)
    env = dict(os.environ, NEXASIM_DISPLAY="headless")

    def capture(name, page, keys):
        out = os.path.join(out_dir, "capture.png")
        command = [kernelhost, kernel, "--direct", "--url",
                   "file:///C:" + os.path.join(os.path.abspath(pages), page), "--capture", out]
        first, *later = keys if isinstance(keys, tuple) else (keys,)
        if first:
            command += ["--keys", first]
        for then in later:
            command += ["--then", then]
        run = subprocess.run(command, env=env, capture_output=True, timeout=120)
        if run.returncode != 0 or not os.path.exists(out):
            failures.append("%s: kernelhost ended with %d" % (name, run.returncode))
            return None
        picture = Image.open(out).convert("RGB")
        os.remove(out)
        return picture

    return capture
