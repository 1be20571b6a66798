#!/usr/bin/env bash
# Builds every libFuzzer target with clang into build-fuzz/ and runs each one
# briefly over its seeds, so that a target that no longer builds or that fails
# at once on its own corpus is seen in every test run. Long fuzzing runs are
# made by hand (see fuzz/CMakeLists.txt). Usage: fuzz-smoke.sh [fuzz_NAME...]
#
# Every program the build places in build-fuzz/fuzz/ is a target: a new
# target needs no change here. A target fuzz_NAME takes its seeds from
# fuzz/corpus/NAME (and, for the image decoders, from seeds made out of the
# outside test data), further libFuzzer flags from fuzz/settings/NAME.options
# (whitespace-separated; they come after the defaults below and so win over
# them; inputs are cut at 4096 bytes unless they give -max_len=) and its
# dictionary from fuzz/settings/NAME.dict when there is one. The runs are
# reproducible (one fixed seed). An input that fails a target is kept under
# build-fuzz/findings/<target>/ and printed into the log in base64, with the
# command that replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${NEXASIM_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DNX_FUZZ=ON -DNX_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
if [ $# -gt 0 ]; then
  targets=("$@")  # only the targets named, e.g. while one is being written
else
  mapfile -t targets < <(ninja -C build-fuzz -t targets all | sed -n 's|^fuzz/\(fuzz_[a-z0-9_]*\): CXX_EXECUTABLE.*|\1|p' | sort -u)
fi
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

findings=build-fuzz/findings
rm -rf "$findings" build-fuzz/smoke
failed=0
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  dirs=()
  [ -d "fuzz/corpus/$name" ] && dirs+=("fuzz/corpus/$name")
  case $name in decoder_*) [ -d "$seeds/decoder/${name#decoder_}" ] && dirs+=("$seeds/decoder/${name#decoder_}") ;; esac
  # The script sources start from the conformance tests as well.
  case $name in script_lex|script_parse|script_run) [ -d "$corpus_dir/es3-conformance/test" ] && dirs+=("$corpus_dir/es3-conformance/test") ;; esac
  options=()
  [ -f "fuzz/settings/$name.options" ] && { read -r -a options -d '' <"fuzz/settings/$name.options" || true; }
  case " ${options[*]} " in *" -max_len="*) flags=() ;; *) flags=(-max_len=4096) ;; esac
  flags+=("${options[@]}")
  [ -f "fuzz/settings/$name.dict" ] && flags+=("-dict=fuzz/settings/$name.dict")
  # libFuzzer writes what it finds into the first folder: a scratch one, so
  # the committed seeds stay as they are.
  work=build-fuzz/smoke/$t
  mkdir -p "$work/new" "$findings/$t"
  if ! build-fuzz/fuzz/$t -seed=1 -runs=2000 -timeout=25 -rss_limit_mb=2048 "${flags[@]}" \
        -artifact_prefix="$findings/$t/" "$work/new" "${dirs[@]}" >"$work/log" 2>&1; then
    echo "fuzz-smoke: $t failed:" >&2
    tail -40 "$work/log" >&2
    cp "$work/log" "$findings/$t/log"
    for input in "$findings/$t"/*; do
      [ "$input" = "$findings/$t/log" ] && continue
      echo "fuzz-smoke: $t input $input ($(stat -c %s "$input") bytes), base64:" >&2
      base64 -w 76 "$input" >&2
      echo "fuzz-smoke: replay with build-fuzz/fuzz/$t ${flags[*]} $input" >&2
    done
    failed=1
  else
    echo "fuzz-smoke: $t $(grep -o 'Done [0-9]* runs' "$work/log" || echo ran)"
    rmdir "$findings/$t" 2>/dev/null || true
  fi
  rm -rf "$work"
done
exit $failed
