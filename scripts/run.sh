#!/usr/bin/env bash
# Builds and starts the simulator with the default handset on a URL (a bundled sample page by default).
#
#   scripts/run.sh [URL] [options of nexasim...]
#
# NEXASIM_HANDSET names the handset (default NX901). Without a display, run
# it headless with a picture of the window:
#   NEXASIM_DISPLAY=headless scripts/run.sh [URL] --capture out.png
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# The kernels read file: URLs with a drive, as on the handset's host: a local
# path (from where the script was started), or a file: URL without a drive,
# becomes file:///C:/path.
url="file:///C:$root/tools/kernelhost/sample.html"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  url="$1"
  shift
  if [ -e "$url" ]; then
    url="file:///C:$(realpath "$url")"
  elif [ "${url#file:///}" != "$url" ] && [ "${url#file:///[A-Za-z]:}" = "$url" ]; then
    url="file:///C:/${url#file:///}"
  fi
fi
cd "$root"
handset="${NEXASIM_HANDSET:-NX901}"
if [ "${NEXASIM_DISPLAY:-}" != "headless" ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display here (DISPLAY is not set); run it headless with a picture of the window instead:" \
       "NEXASIM_DISPLAY=headless scripts/run.sh '$url' --capture out.png" >&2
  exit 1
fi
scripts/setup.sh
scripts/build.sh default
exec build/bin/nexasim --handset "$handset" "$@" "$url"
