#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Idempotent and quiet when everything is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libssl-dev
  openssl  # the throwaway certificates of the network fault tests
  libxml2-dev  # the peer of the HTML parser benchmark
  libfreetype-dev libfontconfig-dev libsdl2-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  clang libclang-rt-14-dev
  dnsmasq-base
  xvfb xauth python3-pil python3-xlib
  unicode-data libicu-dev
  python3-tinycss2
  chromium  # the peer of the page benchmark, for the benchmarks only
)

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
