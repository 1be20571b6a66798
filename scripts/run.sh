#!/usr/bin/env bash
# Starts the simulator on a URL or file (the bundled sample page by default),
# building first what running it needs when that is missing or out of date.
#
#   scripts/run.sh [URL | FILE] [options of nexasim...]
#
# NEXASIM_HANDSET names the handset (default NX901). Without a display, take
# a picture of the window instead:
#   scripts/run.sh [URL | FILE] --capture out.png
# Only the packages of building and running are installed (scripts/setup.sh
# run), and only the program, the control, the kernels and their data are
# built: the tests, benchmarks and fuzzing stay out (scripts/build.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
url="$root/tools/kernelhost/sample.html"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  url="$1"
  shift
fi
capture=0
for a in "$@"; do
  if [ "$a" = "--capture" ]; then capture=1; fi
done
if [ "$capture" = 0 ] && [ "${NEXASIM_DISPLAY:-}" != "headless" ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display here (DISPLAY is not set); take a picture of the window instead:" \
       "scripts/run.sh '$url' --capture out.png" >&2
  exit 1
fi
"$root/scripts/setup.sh" run
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
if [ ! -f "$root/build/build.ninja" ]; then
  (cd "$root" && cmake --preset default >/dev/null)
fi
# Quiet when nothing changed; a build's own output only when it fails.
log="$(mktemp)"
if ! cmake --build "$root/build" --target program ${NEXASIM_JOBS:+-j "$NEXASIM_JOBS"} >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "run.sh: the build failed (above)" >&2
  exit 1
fi
rm -f "$log"
exec "$root/build/bin/nexasim" --handset "${NEXASIM_HANDSET:-NX901}" "$@" "$url"
