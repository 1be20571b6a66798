#!/usr/bin/env bash
# Configures and builds into build/ (or build-asan/ with "asan"), with at
# most NEXASIM_JOBS jobs when it is set.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" ${NEXASIM_JOBS:+-j "$NEXASIM_JOBS"}
