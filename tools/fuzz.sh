#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, address and
# undefined-behaviour sanitizers) in build-fuzz/ and runs each for a bounded
# time on a copy of its seed corpus, so that the repository's corpus is never
# written. Fails if any target finds a crash, a hang, a leak or runaway memory;
# the input that did it is kept in build-fuzz/fuzz-run/<target>/.
#
#   tools/fuzz.sh [seconds-per-target [target...]]     (default 60 s, all)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
[ $# -gt 0 ] && shift
build=$root/${BUILD_FUZZ:-build-fuzz}

tools/install-deps.sh fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DTOURNIX_FUZZ=ON \
  -DTOURNIX_TESTS_ENABLED=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in "${targets[@]}"; do
  run=$build/fuzz-run/$target
  rm -rf "$run"
  mkdir -p "$run/corpus"
  if [ -d "fuzz/corpus/$target" ]; then cp "fuzz/corpus/$target"/* "$run/corpus/"; fi
  if "$build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=512 -timeout=10 \
      -max_len=8192 -print_final_stats=1 -artifact_prefix="$run/" "$run/corpus" \
      >"$run/log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log")
    added=$(sed -n 's/^stat::new_units_added: *//p' "$run/log")
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$run/log")
    echo "fuzz: $target: ${runs:-?} runs in ${seconds} s, ${added:-0} new inputs, peak ${rss:-?} MB, no findings"
  else
    echo "fuzz: $target: FAILED (log and input in $run)" >&2
    grep -v '^#' "$run/log" | tail -n 40 >&2
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in: ${failed[*]}" >&2
  exit 1
fi
