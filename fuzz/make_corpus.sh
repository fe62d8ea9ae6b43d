#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/ from
# the 2023 data in tests/data/2023 and a few hand-made files. Run it again
# after changing an input layout; the fuzz runs themselves never write there.
set -euo pipefail
cd "$(dirname "$0")/.."
data=tests/data/2023
out=fuzz/corpus
rm -rf "$out"
mkdir -p "$out"

sep() { printf '\xff'; }
flags() { printf "\\x$1"; }
lf_only() { tr -d '\r' <"$1"; }
cr_only() { tr -d '\n' <"$1"; }
# The winners of a round when the first team of every game wins.
first_wins() { awk 'NR % 2 == 1' "$1"; }
# Every third line of a file quoted.
quoted() { awk '{ sub(/\r$/, ""); if (NR % 3 == 0) printf "\"%s\"\r\n", $0; else printf "%s\r\n", $0 }' "$1"; }
rounds() { for r in $(seq 1 "$1"); do sep; cat "$data/ROUND$r.DAT"; done; }
# An entry: the player line, then the 63 picks of a bracket.
entry_perfect() { printf '%s\r\n' "$1"; cat "$data"/ROUND[1-6].DAT; }
entry_favourites() {
  printf '%s\r\n' "$1"
  local prev="$data/FIELD.DAT" tmp
  tmp=$(mktemp -d)
  for r in 1 2 3 4 5 6; do
    first_wins "$prev" >"$tmp/$r"
    cat "$tmp/$r"
    prev="$tmp/$r"
  done
  rm -rf "$tmp"
}
# A 10-byte header of the text-file target: flags, shift, eight reads.
text_header() { printf "\\x$1\\x$2\\x01\\x02\\x00\\x05\\x1d\\x0e\\x03\\x19"; }

d=$out/field_file_fuzz
mkdir -p "$d"
{ flags 00; cat $data/FIELD.DAT; rounds 6; } >"$d/2023-whole-season"
{ flags 03; cat $data/FIELD.DAT; rounds 2; } >"$d/2023-debug-load-twice"
{ flags 00; cat $data/FIELD.DAT; } >"$d/field-only"
{ flags 00; head -n 63 $data/FIELD.DAT; } >"$d/field-63-lines"
{ flags 00; cr_only $data/FIELD.DAT; sep; cr_only $data/ROUND1.DAT; } >"$d/cr-only"
{ flags 00; lf_only $data/FIELD.DAT; sep; lf_only $data/ROUND1.DAT; sep; lf_only $data/ROUND2.DAT; } >"$d/lf-only"
{ flags 00; quoted $data/FIELD.DAT; sep; quoted $data/ROUND1.DAT; } >"$d/quoted-names"
{ flags 00; cat $data/FIELD.DAT; sep; sed '3s/.*/Nobody\r/' $data/ROUND1.DAT; } >"$d/inconsistent-winner"
{ flags 00; cat $data/FIELD.DAT; printf '\x1a'; sep; head -n 20 $data/ROUND1.DAT; printf '\x1a'; tail -n 12 $data/ROUND1.DAT; } >"$d/ctrl-z"
{ flags 08; cat $data/FIELD.DAT; sep; sep; cat $data/ROUND2.DAT; } >"$d/round1-missing"
{ flags 00; } >"$d/empty-field"

d=$out/text_file_fuzz
mkdir -p "$d"
{ text_header 00 00; cat $data/FIELD.DAT; } >"$d/crlf"
{ text_header 00 00; cr_only $data/ROUND2.DAT; } >"$d/cr-only"
{ text_header 00 00; lf_only $data/ROUND2.DAT; } >"$d/lf-only"
{ text_header 00 00; printf 'a\r\n\n\r\rb\n\r\r\nc'; } >"$d/mixed-ends"
{ text_header 00 00; printf '1\r\n\r\n  -3 apples\r\n\t 4x\r\n 32767\r\n-32768\r\n'; } >"$d/integers"
{ text_header 00 00; printf 'one\r\ntw\x1ao\r\nthree\r\n'; } >"$d/ctrl-z"
{ text_header 00 00; printf '\0\0\0\r\n\0 7\0\r\n'; } >"$d/nul-bytes"
{ text_header 00 00; printf '%0300d\r\nshort\r\n' 0; } >"$d/long-line"
{ text_header 01 01; printf '\r\nafter the buffer\r\n'; } >"$d/crlf-across-buffer"
{ text_header 01 00; printf '\r\n5\r\n'; } >"$d/line-at-buffer-start"

d=$out/weights_file_fuzz
mkdir -p "$d"
printf '1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n' >"$d/one-to-six"
printf '1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n' >"$d/all-ones"
printf '1\r\n\r\n2\r\n\r\n3\r\n\r\n4\r\n\r\n5\r\n\r\n6\r\n' >"$d/blank-lines-between"
printf '1\r\n2\r\n3\r\n4\r\n5\r\n' >"$d/five-lines"
printf '1\r\n2\r\n3\r\n4\r\n5\r\n\r\n' >"$d/five-and-blank"
printf '1\r\n2\r\n3\r\n4 apples\r\n5\r\n6\r\n7\r\n' >"$d/seven-lines-text-behind"
printf -- '-32768\r\n32767\r\n+0\r\n32768\r\n' >"$d/sixteen-bit-limits"
printf '1\r\nx\r\n' >"$d/not-a-number"

d=$out/standings_fuzz
mkdir -p "$d"
weights=$'1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n'
{ flags 00; entry_perfect "Ann"; entry_favourites "\"Bob the quoted\""; sep; printf '%s' "$weights"; sep; cat $data/FIELD.DAT; rounds 2; } >"$d/two-players-round2"
{ flags 01; entry_favourites "Cy"; sep; printf '%s' "$weights"; sep; cat $data/FIELD.DAT; } >"$d/debug-field-only"
{ flags 00; entry_perfect "Dee" | sed -n "1,60p"; sep; printf '%s' "$weights"; sep; cat $data/FIELD.DAT; rounds 6; } >"$d/cut-off-entry"
{ flags 00; sep; printf '%s' "$weights"; sep; cat $data/FIELD.DAT; } >"$d/empty-picks-file"

d=$out/all_picks_fuzz
mkdir -p "$d"
{ flags 00; entry_perfect "Ann [140]"; entry_favourites "\"Bob\""; } >"$d/two-players"
{ flags 01; entry_perfect "Cy"; printf '\r\n'; } >"$d/debug-blank-line-after"
{ flags 00; entry_favourites "Dee" | sed -n "1,40p"; } >"$d/cut-off-entry"

d=$out/synonyms_fuzz
mkdir -p "$d"
printf 'defeated\r\nbeat\r\nedged past\r\n\r\nrouted\r\n' >"$d/words"
printf 'a phrase much longer than twenty-four\r\nwon\n' >"$d/long-and-lf"
for i in $(seq 1 260); do printf 'w%d\r\n' "$i"; done >"$d/260-lines"

d=$out/pix_import_fuzz
mkdir -p "$d"
{ flags 00; entry_perfect "Ann [140]"; sep; cat $data/FIELD.DAT; sep; entry_favourites "Bob"; } >"$d/valid-into-picks-file"
{ flags 02; entry_favourites "Cy [99]"; sep; cat $data/FIELD.DAT; } >"$d/valid-create-picks-file"
{ flags 00; entry_perfect "Dee" | sed '40s/.*/Nobody\r/'; sep; cat $data/FIELD.DAT; sep; } >"$d/rejected-pick"
{ flags 00; sep; cat $data/FIELD.DAT; sep; } >"$d/empty-pix"
find "$out" -type f -printf "%s\n" | awk '{ s += $1 } END { print "fuzz corpus: " NR " files, " s " bytes" }'
