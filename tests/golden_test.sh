#!/usr/bin/env bash
# Every subcommand and format of tournix-pool on a few fixed pools, compared
# byte for byte with the outputs kept in tests/golden/: a change that moves one
# byte of any output shows here. Times of day in the pages are masked.
#   golden_test.sh path/to/tournix-pool            compare
#   golden_test.sh path/to/tournix-pool --update   write the outputs anew
set -euo pipefail
pool_bin=$(realpath "$1")
update=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)
expected="$root/tests/golden"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The demo pool at each stage of the real 2023 tournament.
make_pool() {  # name, rounds decided
  local dir="$work/pools/$1" r
  mkdir -p "$dir"
  cp "$root"/demo/FIELD.DAT "$root"/demo/WEIGHTS.DAT "$root"/demo/TOURNIX.DAT \
    "$root"/demo/SYNONYMS.DAT "$dir"/
  for ((r = 1; r <= $2; r++)); do cp "$root/tests/data/2023/ROUND$r.DAT" "$dir"/; done
}
make_pool r0 0
make_pool r1 1
make_pool r2 2
make_pool r3 3
make_pool r6 6

out="$work/out"
mkdir -p "$out"
run() {  # case name, pool, arguments...
  local name=$1 pool=$2 status=0
  shift 2
  (cd "$work/pools/$pool" && "$pool_bin" --quiet "$@") >"$out/$name.out" 2>/dev/null || status=$?
  printf '[exit %d]\n' "$status" >>"$out/$name.out"
}
pages() {  # case name, pool, arguments of page...
  local name=$1 dir="$work/pages-$1" pool=$2 status=0 f
  shift 2
  (cd "$work/pools/$pool" && "$pool_bin" --quiet page --out "$dir" "$@") >/dev/null 2>&1 || status=$?
  {
    for f in $(cd "$dir" && ls | sort); do
      printf '=== %s\n' "$f"
      sed -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} UTC/TIME/g' "$dir/$f"
    done
    printf '[exit %d]\n' "$status"
  } >"$out/$name.out"
}

for pool in r0 r1 r2 r3 r6; do
  for format in text csv json; do
    run "$pool.standings.$format" $pool standings --format $format
    run "$pool.games.$format" $pool games --seed 7 --format $format
    run "$pool.picks.$format" $pool picks --format $format
  done
  run "$pool.check" $pool check
done
for format in text csv json; do
  run "r0.outlook.$format" r0 outlook --simulate 20000 --seed 11 --format $format
  run "r2.outlook.$format" r2 outlook --format $format
  run "r2.outlook-next.$format" r2 outlook --next --format $format
  run "r3.outlook.$format" r3 outlook --format $format
  run "r6.outlook.$format" r6 outlook --format $format
  run "r6.standings-final.$format" r6 standings --final-points 150 --format $format
done
# 31 games left: the exact walk over 2^31 outcomes, once.
run "r1.outlook.json" r1 outlook --format json
for format in text csv json; do
  run "r3.endings.$format" r3 endings --format $format
done
run "r3.endings-by-entry.csv" r3 endings --by-entry --format csv
run "r2.endings" r2 endings
run "r0.outlook-ratings.csv" r0 outlook --simulate 5000 --seed 3 --model seed --format csv
pages r2.pages r2
pages r2.entry-pages r2 --entry-pages
pages r6.pages r6

if [[ $update == --update ]]; then
  rm -rf "$expected" && mkdir -p "$expected" && cp "$out"/* "$expected"/
  echo "golden outputs written to tests/golden/"
  exit 0
fi
if ! diff -r "$expected" "$out" >"$work/diff"; then
  head -n 60 "$work/diff"
  echo "golden: outputs differ from tests/golden/ (update with --update only for a change meant to move them)"
  exit 1
fi
echo "golden: $(ls "$out" | wc -l) outputs equal"
