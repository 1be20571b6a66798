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
# A local path is given from where the script was started; the simulator takes
# a path from the root, or a file: URL with or without a drive.
url="$root/tools/kernelhost/sample.html"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  url="$1"
  shift
  if [ -e "$url" ]; then
    url="$(realpath "$url")"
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
