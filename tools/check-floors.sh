#!/usr/bin/env bash
# check-floors.sh [source root]: the include floors. Each top folder is a
# floor; a file may include only headers of its own folder and of the floors
# below it:
#   platform 0 < pool 1 < console, web 2 < bracket, entries, scoring 3
#   < shell 4 < apps 5
# The three folders of floor 3 may include each other; console and web may
# not. apps/tournix-pool/ may include only platform, pool, web and itself.
# pool, web and apps/tournix-pool print nothing to the console: they may not
# include platform's screen or terminal headers, except terminal_text.h
# (no curses: the filter that makes text safe to show on a terminal).
# Test sources (*_test.cpp, *_test_util.h) may also include tests/. Other
# folders (tests, bench, fuzz) are not checked.
# tools/floors-allow.txt lists "file include" pairs that are tolerated for now.
# Prints each offending line as "file:line: include" and fails if there is any.
set -euo pipefail

cd "${1:-$(dirname "$0")/..}"

declare -A rank=([platform]=0 [pool]=1 [console]=2 [web]=2 [bracket]=3 [entries]=3 [scoring]=3
                 [shell]=4 [apps]=5)

declare -A allowed_pair=()
if [[ -f tools/floors-allow.txt ]]; then
  while read -r file include _; do
    [[ -z "$file" || "$file" == \#* ]] && continue
    allowed_pair["$file $include"]=1
  done < tools/floors-allow.txt
fi

# May `file` (in folder `from`) include `include` (of folder `to`)?
allowed() {
  local file=$1 include=$2 from=${1%%/*} to=${2%%/*}
  if [[ $from == pool || $from == web || $file == apps/tournix-pool/* ]] &&
     [[ $include == platform/screen.h ||
        ( $include == platform/terminal* && $include != platform/terminal_text.h ) ]]; then
    return 1
  fi
  if [[ $file == apps/tournix-pool/* ]]; then
    [[ $to == platform || $to == pool || $to == web || $include == apps/tournix-pool/* ||
       ( $to == tests && ( $file == *_test.cpp || $file == *_test_util.h ) ) ]]
    return
  fi
  [[ $to == "$from" ]] && return 0
  if [[ -z ${rank[$to]+x} ]]; then
    [[ $to == tests && ( $file == *_test.cpp || $file == *_test_util.h ) ]]
    return
  fi
  (( rank[$to] < rank[$from] )) && return 0
  (( rank[$to] == 3 && rank[$from] == 3 ))
}

status=0
declare -A used_pair=()
dirs=()
for dir in "${!rank[@]}"; do [[ -d $dir ]] && dirs+=("$dir"); done
while IFS= read -r -d '' file; do
  while IFS=: read -r line text; do
    [[ $text =~ \"([^\"]*)\" ]] || continue
    include=${BASH_REMATCH[1]}
    [[ $include == */* ]] || continue  # a name beside the file
    allowed "$file" "$include" && continue
    if [[ -n ${allowed_pair["$file $include"]+x} ]]; then
      used_pair["$file $include"]=1
      continue
    fi
    echo "$file:$line: $text"
    status=1
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

for pair in "${!allowed_pair[@]}"; do
  [[ -n ${used_pair[$pair]+x} ]] || echo "note: tools/floors-allow.txt: no longer needed: $pair" >&2
done
exit $status
