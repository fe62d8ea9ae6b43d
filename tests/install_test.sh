#!/usr/bin/env bash
# The manual page renders without warnings, and `cmake --install` puts the
# binary and the page under the prefix.
set -euo pipefail
build=$1 src=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tournix-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

warnings=$(groff -ww -man -Tutf8 "$src/doc/tournix.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "FAIL: groff warns: $warnings"; exit 1; }
if command -v man >/dev/null 2>&1; then
  warnings=$(MANWIDTH=80 man --warnings -l "$src/doc/tournix.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "FAIL: man warns: $warnings"; exit 1; }
fi

# As `make install` does it: stripped.
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
for f in bin/tournix share/man/man1/tournix.1; do
  [ -f "$prefix/$f" ] || { echo "FAIL: $f not installed"; exit 1; }
done
[ -x "$prefix/bin/tournix" ] || { echo "FAIL: bin/tournix is not executable"; exit 1; }
if readelf -S "$prefix/bin/tournix" | grep -q '\.symtab'; then
  echo "FAIL: the installed binary is not stripped"
  exit 1
fi
make -s -C "$src" uninstall BUILD="$build" >/dev/null
left=$(find "$prefix" -type f)
[ -z "$left" ] || { echo "FAIL: make uninstall left: $left"; exit 1; }
echo "install ok"
