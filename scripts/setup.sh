#!/usr/bin/env bash
# Installs the Debian packages that building and running the simulator need
# ("run"), or those and everything the tests, benchmarks and fuzzing need
# (the default, "all"). Idempotent and quiet when everything is there.
#
#   scripts/setup.sh [run|all]
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev  # the build configures the tests beside the program
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libssl-dev
  libfreetype-dev libfontconfig-dev libsdl2-dev libx11-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  libmupdf-dev  # the PDF engine under the PDF glue library
)
develop_packages=(
  git libgmock-dev libbenchmark-dev
  libxml2-dev  # the peer of the HTML parser benchmark
  clang libclang-rt-14-dev  # fuzzing
  dnsmasq-base
  openssl  # the throwaway certificates of the network fault tests
  xvfb xauth python3-pil python3-xlib
  unicode-data libicu-dev
  python3-tinycss2
  mupdf-tools qpdf  # reference drawings and the linearised and encrypted PDF fixtures
  chromium  # the peer of the page benchmark, for the benchmarks only
  duktape-dev libmujs-dev  # the peers of the script benchmark, for the benchmarks only
)

case "${1:-all}" in
  run) packages=("${run_packages[@]}") ;;
  all) packages=("${run_packages[@]}" "${develop_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [run|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
