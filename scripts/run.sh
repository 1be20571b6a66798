#!/usr/bin/env bash
# Builds and starts the simulator on a URL (a bundled sample page by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default
url="${1:-}"
if [ -x build/bin/nexasim ]; then
  exec build/bin/nexasim ${url:+"$url"}
fi
# Until the main program exists, the test host shows what the kernel does.
exec build/bin/kernelhost nexasim_0901.dll --direct ${url:+--url "$url"}
