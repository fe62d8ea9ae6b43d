#!/usr/bin/env bash
# tools/check-floors.sh on a copy of the source tree: it passes as it is, and
# each planted include below either passes or is reported as "file:line:".
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

fresh_copy() {
  rm -rf "$work/tree" && mkdir "$work/tree"
  for dir in platform pool console web bracket entries scoring shell apps tools; do
    [[ -d "$src/$dir" ]] && cp -R "$src/$dir" "$work/tree/"
  done
  return 0
}

fresh_copy
if ! out=$(bash "$work/tree/tools/check-floors.sh" "$work/tree" 2>&1); then
  echo "FAIL: the tree as it is: $out"; fail=1
fi

# file | planted include | expected: ok or bad
cases=(
  "platform/planted.cpp|bracket/bracket.h|bad"
  "pool/planted.cpp|platform/text.h|ok"
  "pool/planted.cpp|platform/screen.h|bad"
  "web/planted.cpp|platform/terminal.h|bad"
  "bracket/planted.cpp|platform/screen.h|ok"
  "console/planted.cpp|web/page.h|bad"
  "web/planted.cpp|pool/pool.h|ok"
  "bracket/planted.cpp|scoring/scoring.h|ok"
  "scoring/planted.cpp|shell/shell.h|bad"
  "shell/planted.cpp|apps/tournix/x.h|bad"
  "apps/tournix/planted.cpp|shell/shell.h|ok"
  "apps/tournix-pool/planted.cpp|web/page.h|ok"
  "apps/tournix-pool/planted.cpp|shell/shell.h|bad"
  "apps/tournix-pool/planted.cpp|apps/tournix/x.h|bad"
  "apps/tournix-pool/planted.cpp|tests/pools.h|bad"
  "apps/tournix-pool/planted_test.cpp|tests/pools.h|ok"
  "entries/planted.cpp|tests/test_util.h|bad"
  "entries/planted_test.cpp|tests/test_util.h|ok"
  "tests/planted.cpp|apps/tournix/x.h|ok"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$c"
  fresh_copy
  mkdir -p "$work/tree/$(dirname "$file")"
  printf '// planted\n#include <string>\n#include "%s"\n' "$include" >"$work/tree/$file"
  if out=$(bash "$work/tree/tools/check-floors.sh" "$work/tree" 2>&1); then got=ok; else got=bad; fi
  if [[ $got != "$expected" ]]; then
    echo "FAIL: $file including $include: expected $expected, got $got: $out"; fail=1
  elif [[ $got == bad && $out != "$file:3: #include \"$include\"" ]]; then
    echo "FAIL: $file including $include: reported as: $out"; fail=1
  fi
done

# A pair in the allow-list is tolerated.
fresh_copy
printf '#include "scoring/scoring.h"\n' >"$work/tree/platform/planted.cpp"
echo "platform/planted.cpp scoring/scoring.h" >>"$work/tree/tools/floors-allow.txt"
if ! out=$(bash "$work/tree/tools/check-floors.sh" "$work/tree" 2>&1); then
  echo "FAIL: an allowed pair is reported: $out"; fail=1
fi
exit $fail
