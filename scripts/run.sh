#!/usr/bin/env bash
# Builds and starts the simulator on a URL (a bundled sample page by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default
url="${1:-file://$PWD/tools/kernelhost/sample.html}"
if [ -x build/bin/nexasim ]; then
  exec build/bin/nexasim "$url"
fi
echo "run.sh: the main program is not built yet; the test host runs the BREK09-1st kernel on $url instead." >&2
exec build/bin/kernelhost nexasim_0901.dll --direct --url "$url" --run-ms 2000
