#!/usr/bin/env bash
# Runs the benchmarks of two builds alternately, K times each, and prints the
# ratio of their medians (after / before) for every figure both report:
#   tools/bench-compare.sh BEFORE-BUILD AFTER-BUILD [K] [DATA-DIR]
# Each build is a build-bench/ folder (make bench, make bench-outlook). The
# scale benchmark runs with --max 100000 on pools kept in DATA-DIR.
set -euo pipefail
before=$1 after=$2 runs=${3:-5} data=${4:-bench-compare-data}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$data"
for ((i = 1; i <= runs; i++)); do
  for side in before after; do
    build=$before
    [[ $side == after ]] && build=$after
    "$build/tournix_bench" "$data/$side" --max 100000 --repeat 1 >"$out/$side.scale.$i"
    "$build/tournix_outlook_bench" >"$out/$side.outlook.$i"
  done
  echo "run $i of $runs done" >&2
done
python3 - "$out" "$runs" <<'PY'
import re, statistics, sys
out, runs = sys.argv[1], int(sys.argv[2])
def figures(path):
    found = {}
    for line in open(path):
        m = re.match(r"^(\S.*?\S)\s+(\d+)\s+round (\d)\s+([\d.]+) s", line)
        if m:
            found["%s, %s entries, round %s" % m.group(1, 2, 3)] = float(m.group(4))
        m = re.match(r"^(\S+)\s+(\d+) entries,\s+(\d+) games left.*?:\s+([\d.]+) s", line)
        if m:
            found["outlook %s, %s entries, %s left" % m.group(1, 2, 3)] = float(m.group(4))
        m = re.match(r"^next-demo\s+(\d+) entries,.*? outlook ([\d.]+) s, outlook --next ([\d.]+) s", line)
        if m:
            found["outlook, demo pool after round 1"] = float(m.group(2))
            found["outlook --next, demo pool after round 1"] = float(m.group(3))
    return found
sides = {}
for side in ("before", "after"):
    runs_of = {}
    for i in range(1, runs + 1):
        for kind in ("scale", "outlook"):
            for name, value in figures("%s/%s.%s.%d" % (out, side, kind, i)).items():
                runs_of.setdefault(name, []).append(value)
    sides[side] = {name: statistics.median(v) for name, v in runs_of.items()}
print("%-58s %10s %10s %7s" % ("figure (median of %d)" % runs, "before s", "after s", "ratio"))
for name, b in sides["before"].items():
    a = sides["after"].get(name)
    if a is None or b <= 0:
        continue
    print("%-58s %10.4f %10.4f %7.3f" % (name, b, a, a / b))
PY
