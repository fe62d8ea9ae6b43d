#!/usr/bin/env bash
# check-doc-files.sh [source root]: every file or folder that doc/HACKING.md
# names in `backticks` exists. A name with a slash is a path from the root; a
# bare file name must be the name of some file of the tree. Globs,
# placeholders, a bare extension and the worked example of a new option
# (foo.cpp, scoring/upsets.cpp) are not files; apps/tournix-pool/ is the
# second program's folder, which the floors reserve before its first file.
# Prints each missing name and fails if there is any.
set -euo pipefail

cd "${1:-$(dirname "$0")/..}"
doc=doc/HACKING.md

not_a_file() {
  case $1 in
    *'*'* | *NAME* | path/to/* | /dev/* | build*/ | .cpp | .h) return 0 ;;
    foo.cpp | foo_test.cpp | scoring/upsets*) return 0 ;;
    apps/tournix-pool/) return 0 ;;
  esac
  return 1
}

declare -A basename_known=()
while IFS= read -r -d '' f; do basename_known["$f"]=1; done \
  < <(find . -type d \( -name .git -o -name 'build*' \) -prune -o -type f -printf '%f\0')

status=0
while IFS= read -r token; do
  word=${token%% *}
  # a.{h,cpp} names a.h and a.cpp
  names=("$word")
  if [[ $word =~ ^(.*)\{([^}]*)\}(.*)$ ]]; then
    IFS=, read -ra alts <<<"${BASH_REMATCH[2]}"
    names=()
    for alt in "${alts[@]}"; do names+=("${BASH_REMATCH[1]}$alt${BASH_REMATCH[3]}"); done
  fi
  for name in "${names[@]}"; do
    [[ $name == */ || $name =~ \.(cpp|h|sh|md|txt|1)$ ]] || continue
    not_a_file "$name" && continue
    if [[ $name == */* ]]; then
      [[ -e $name ]] && continue
    else
      [[ -n ${basename_known[$name]+x} ]] && continue
    fi
    echo "$doc: names $name, which does not exist"
    status=1
  done
done < <(grep -o '`[^`]*`' "$doc" | tr -d '`' | sort -u)
exit $status
