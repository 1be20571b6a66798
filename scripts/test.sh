#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: all of them in the
# normal build, the unit tests again under the sanitizers, and each fuzz
# target briefly over its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# NEXASIM_JOBS limits the build and the test run to that many jobs.
jobs="${NEXASIM_JOBS:-$(nproc)}"
export NEXASIM_JOBS="$jobs"

scripts/build.sh default
ctest --preset default -j "$jobs"

scripts/build.sh asan
# The kernel's tests run with the memory tank compacting before every
# allocation, so that a pointer kept across an allocating call is caught.
TOVA_TEST_COMPACT_EVERY_ALLOC=1 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --preset asan -j "$jobs"

# Every fuzz target builds and runs over its seeds.
scripts/fuzz-smoke.sh
