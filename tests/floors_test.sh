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
  "platform/planted.cpp|platform/screen.h|bad"
  "platform/text_file.cpp|platform/terminal.h|bad"
  "platform/screen_planted.cpp|platform/terminal.h|ok"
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

# Raw POSIX file calls in pool/ and web/: reported, except in tests, in
# comments, in strings and as members of an object.
raw_cases=(
  'pool/planted.cpp|  int fd = open("x", 0);|bad'
  'web/planted.cpp|  ::rename(a, b);|bad'
  'web/planted.cpp|  if (pread(fd, b, 1, 0) < 0) return;|bad'
  'pool/planted.cpp|  std::string s = "does not open (at all)"; file.write(b, 1);  // fsync(fd)|ok'
  'pool/planted_test.cpp|  unlink("x");|ok'
  'platform/planted.cpp|  unlink("x");|ok'
)
for c in "${raw_cases[@]}"; do
  IFS='|' read -r file code expected <<<"$c"
  fresh_copy
  printf '// planted\nvoid Planted() {\n%s\n}\n' "$code" >"$work/tree/$file"
  if out=$(bash "$work/tree/tools/check-floors.sh" "$work/tree" 2>&1); then got=ok; else got=bad; fi
  if [[ $got != "$expected" ]]; then
    echo "FAIL: $file calling '$code': expected $expected, got $got: $out"; fail=1
  elif [[ $got == bad && $out != "$file:3: raw file call: "* ]]; then
    echo "FAIL: $file calling '$code': reported as: $out"; fail=1
  fi
done

# A tournix-pool binary that links ncurses fails; one that does not passes.
fresh_copy
printf 'int main() { return 0; }\n' >"$work/main.cpp"
c++ "$work/main.cpp" -o "$work/plain"
c++ "$work/main.cpp" -o "$work/with-curses" -Wl,--no-as-needed -lncursesw
if ! out=$(bash "$work/tree/tools/check-floors.sh" "$work/tree" "$work/plain" 2>&1); then
  echo "FAIL: a binary without ncurses is reported: $out"; fail=1
fi
if out=$(bash "$work/tree/tools/check-floors.sh" "$work/tree" "$work/with-curses" 2>&1); then
  echo "FAIL: a binary that links ncurses passes"; fail=1
elif [[ $out != "$work/with-curses: links ncurses: "* ]]; then
  echo "FAIL: a binary that links ncurses is reported as: $out"; fail=1
fi

# A pair in the allow-list is tolerated.
fresh_copy
printf '#include "scoring/scoring.h"\n' >"$work/tree/platform/planted.cpp"
echo "platform/planted.cpp scoring/scoring.h" >>"$work/tree/tools/floors-allow.txt"
if ! out=$(bash "$work/tree/tools/check-floors.sh" "$work/tree" 2>&1); then
  echo "FAIL: an allowed pair is reported: $out"; fail=1
fi
exit $fail
