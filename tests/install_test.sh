#!/usr/bin/env bash
# The manual pages render without warnings, and `cmake --install` puts the
# binaries and the pages under the prefix.
set -euo pipefail
build=$1 src=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tournix-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

for page in tournix.1 tournix-pool.1; do
  warnings=$(groff -ww -man -Tutf8 "$src/doc/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "FAIL: groff warns on $page: $warnings"; exit 1; }
  if command -v man >/dev/null 2>&1; then
    warnings=$(MANWIDTH=80 man --warnings -l "$src/doc/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "FAIL: man warns on $page: $warnings"; exit 1; }
  fi
done

# As `make install` does it: stripped. A folder that is there before stays.
mkdir -p "$prefix/share/man"
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
for f in bin/tournix bin/tournix-pool share/man/man1/tournix.1 share/man/man1/tournix-pool.1; do
  [ -f "$prefix/$f" ] || { echo "FAIL: $f not installed"; exit 1; }
done
# The formats that the manual pages point to, each named in both pages.
for doc in field-and-round-files.md weights-dat.md tournix-dat.md synonyms-dat.md pix-files.md games-dat.md prizes-dat.md; do
  cmp -s "$src/doc/$doc" "$prefix/share/doc/tournix/$doc" ||
    { echo "FAIL: share/doc/tournix/$doc not installed"; exit 1; }
  for page in tournix.1 tournix-pool.1; do
    grep -qF "${doc//-/\\-}" "$src/doc/$page" || { echo "FAIL: $page does not name $doc"; exit 1; }
  done
done
for f in tournix tournix-pool; do
  [ -x "$prefix/bin/$f" ] || { echo "FAIL: bin/$f is not executable"; exit 1; }
  if readelf -S "$prefix/bin/$f" | grep -q '\.symtab'; then
    echo "FAIL: the installed $f is not stripped"
    exit 1
  fi
done
"$prefix/bin/tournix-pool" --help >/dev/null || { echo "FAIL: tournix-pool --help"; exit 1; }
make -s -C "$src" uninstall BUILD="$build" >/dev/null
left=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./share ./share/man " ] || { echo "FAIL: make uninstall left: $left"; exit 1; }
echo "install ok"
