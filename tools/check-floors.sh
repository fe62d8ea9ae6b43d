#!/usr/bin/env bash
# check-floors.sh [source root [tournix-pool binary]]: the include floors. Each top folder is a
# floor; a file may include only headers of its own folder and of the floors
# below it:
#   platform 0 < pool 1 < console, web 2 < bracket, entries, scoring 3
#   < shell 4 < apps 5
# The three folders of floor 3 may include each other; console and web may
# not. apps/tournix-pool/ may include only platform, pool, web and itself.
# pool, web and apps/tournix-pool print nothing to the console: they may not
# include platform's screen or terminal headers, except terminal_text.h
# (no curses: the filter that makes text safe to show on a terminal), and
# neither may the rest of platform (only the screen model and the terminal
# driver themselves).
# pool and web reach files through platform: outside their tests they call
# none of the raw POSIX file functions (open, openat, read, pread, write,
# pwrite, fsync, rename, renameat, link, linkat, unlink, flock, mmap).
# With [tournix-pool binary] (default build/tournix-pool when it exists), that
# binary must not link ncurses.
# Test sources (*_test.cpp, *_test_util.h) may also include tests/. Other
# folders (tests, bench, fuzz) are not checked.
# tools/floors-allow.txt lists "file include" pairs that are tolerated for now.
# Prints each offending line as "file:line: include" and fails if there is any.
set -euo pipefail

cd "${1:-$(dirname "$0")/..}"
pool_binary=${2:-}
[[ -z $pool_binary && -x build/tournix-pool ]] && pool_binary=build/tournix-pool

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
  if [[ $include == platform/screen.h || $include == platform/key_input.h ||
        ( $include == platform/terminal* && $include != platform/terminal_text.h ) ]]; then
    case $file in
      pool/* | web/* | apps/tournix-pool/*) return 1 ;;
      platform/screen* | platform/terminal* | platform/key_input*) ;;
      platform/*_test.cpp) ;;
      platform/*) return 1 ;;
    esac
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

# Raw POSIX file calls in pool/ and web/, comments and string literals aside.
raw_calls='(^|[^A-Za-z0-9_.>])(open|openat|read|pread|write|pwrite|fsync|rename|renameat|renameat2|link|linkat|unlink|unlinkat|flock|mmap)[[:space:]]*\('
while IFS= read -r -d '' file; do
  [[ $file == *_test.cpp || $file == *_test_util.h ]] && continue
  while IFS=: read -r line text; do
    echo "$file:$line: raw file call: ${text#"${text%%[![:space:]]*}"}"
    status=1
  done < <(sed -E 's#"([^"\\]|\\.)*"#""#g; s#//.*$##' "$file" | grep -nE "$raw_calls" || true)
done < <(find pool web -type f \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null | sort -z)

# tournix-pool is the pool without the console: no ncurses in it.
if [[ -n $pool_binary ]]; then
  if ! libs=$(ldd "$pool_binary" 2>&1); then
    echo "$pool_binary: ldd failed: $libs"
    status=1
  elif curses=$(grep -E 'lib(ncurses|tinfo|panel|menu|form)' <<<"$libs"); then
    echo "$pool_binary: links ncurses: $(awk '{print $1}' <<<"$curses" | tr '\n' ' ')"
    status=1
  fi
fi

for pair in "${!allowed_pair[@]}"; do
  [[ -n ${used_pair[$pair]+x} ]] || echo "note: tools/floors-allow.txt: no longer needed: $pair" >&2
done
exit $status
