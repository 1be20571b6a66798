#!/usr/bin/env bash
# Builds every libFuzzer target with clang into build-fuzz/ and runs each one
# briefly over its seeds, so that a target that no longer builds or that fails
# at once on its own corpus is seen in every test run. Long fuzzing runs are
# made by hand (see fuzz/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${NEXASIM_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DNX_FUZZ=ON -DNX_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
mapfile -t targets < <(ninja -C build-fuzz -t targets all | grep -o '^fuzz_[a-z0-9_]*' | sort -u)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz-smoke: no fuzz targets configured" >&2; exit 1; }
if ! cmake --build build-fuzz -j "$jobs" $(printf -- '--target %s ' "${targets[@]}") >build-fuzz/build.log 2>&1; then
  grep -B2 -A12 -E 'error|FAILED' build-fuzz/build.log | head -80 >&2
  exit 1
fi

seeds=build-fuzz/seeds
rm -rf "$seeds" && mkdir -p "$seeds"
corpus_dir=$(sed -n 's/^NX_CORPUS_DIR:PATH=//p' build-fuzz/CMakeCache.txt)
if [ -d "$corpus_dir" ]; then
  python3 fuzz/seed_decoders.py "$corpus_dir" "$seeds/decoder" >/dev/null
fi

failed=0
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  dirs=()
  [ -d "fuzz/corpus/$name" ] && dirs+=("fuzz/corpus/$name")
  case $name in decoder_*) [ -d "$seeds/decoder/${name#decoder_}" ] && dirs+=("$seeds/decoder/${name#decoder_}") ;; esac
  work=$(mktemp -d)
  # libFuzzer writes what it finds into the first folder: a scratch one, so
  # the committed seeds stay as they are.
  mkdir "$work/new"
  if ! (cd "$work" && "$OLDPWD/build-fuzz/fuzz/$t" -runs=2000 -max_len=4096 -timeout=25 -rss_limit_mb=2048 \
        "$work/new" "${dirs[@]/#/$OLDPWD/}" >"$work/log" 2>&1); then
    echo "fuzz-smoke: $t failed:" >&2
    tail -40 "$work/log" >&2
    failed=1
  else
    echo "fuzz-smoke: $t $(grep -o 'Done [0-9]* runs' "$work/log" || echo ran)"
  fi
  rm -rf "$work"
done
exit $failed
