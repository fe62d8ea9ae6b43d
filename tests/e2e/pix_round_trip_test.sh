# .PIX round trip on a copy of the demo pool: two files made with option C,
# one confirmed and one declined, a third by hand with a misspelt pick;
# option F adds and deletes the confirmed one and leaves the other two, and
# the all-picks report shows the new entry with its tiebreaker.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/entries_lib.sh"
e2e_setup "$1"
pool_from_demo
cp "$E2E_DIR/TOURNIX.DAT" "$E2E_DIR/before"

# Option C for one player; sets PIX_MADE to the name of the file it made.
make_pix() {
  local name=$1 tiebreaker=$2 key=$3 answer=$4 file
  e2e_wait_for "  PLAYER OPTIONS:"
  e2e_type c
  e2e_wait_for "  Enter your name (first and last)"
  e2e_type "$name"
  e2e_keys Enter
  e2e_wait_for "  Enter the tiebreaker (total number of points in championship game)"
  [[ -n $tiebreaker ]] && e2e_type "$tiebreaker"
  e2e_keys Enter
  e2e_wait_for "  Creating PIX file "
  file=$(e2e_screen | sed -n 's/^  Creating PIX file \([0-9]\{8\}\.PIX\)$/\1/p')
  [[ -n $file ]] || e2e_fail "no PIX file name shown"
  [[ -e $E2E_DIR/$file ]] && e2e_fail "$file exists before the pause is over"
  e2e_wait_for "  Hit any key to continue ..."
  e2e_keys Space
  e2e_wait_for "Player: $name [$tiebreaker]"
  [[ -f $E2E_DIR/$file && ! -s $E2E_DIR/$file ]] || e2e_fail "$file should exist, empty, during the picks"
  pick_bracket "$key"
  e2e_wait_for "  Are you satisfied with all responses for $name [$tiebreaker]? "
  e2e_type "$answer"
  e2e_keys Enter
  if [[ $answer == y ]]; then
    e2e_wait_for "  Player $name [$tiebreaker] created picks file $file"
  else
    e2e_wait_for "  Player $name [$tiebreaker] aborted creation of PIX file."
  fi
  e2e_wait_for "  Hit any key to continue ..."
  e2e_keys Space
  PIX_MADE=$file
}

e2e_start
e2e_wait_for "  Results are in through round 2"
make_pix "Gina Player" 147 1 y
confirmed=$PIX_MADE
make_pix "Hal Decliner" "" 2 n
declined=$PIX_MADE
[[ $confirmed != "$declined" ]] || e2e_fail "two files got the same name"
cmp -s "$E2E_DIR/before" "$E2E_DIR/TOURNIX.DAT" || e2e_fail "option C changed TOURNIX.DAT"
entry_bytes "Gina Player [147]" 1 1 1 1 1 1 >"$E2E_DIR/gina"
cmp "$E2E_DIR/gina" "$E2E_DIR/$confirmed" || e2e_fail "$confirmed is not Gina's entry"
[[ -f $E2E_DIR/$declined && ! -s $E2E_DIR/$declined ]] || e2e_fail "$declined should be empty"

# By hand: a copy of Gina's bracket with round 1 game 1 misspelt.
sed -e '1s/.*/Ivy Handmade [150]\r/' -e '2s/^Purdue/Purdeu/' "$E2E_DIR/gina" >"$E2E_DIR/handmade.pix"
grep -q "^Purdeu" "$E2E_DIR/handmade.pix" || e2e_fail "the misspelling was not made"
cp "$E2E_DIR/handmade.pix" "$E2E_DIR/handmade.bytes"

e2e_wait_for "  PLAYER OPTIONS:"
e2e_type f
e2e_wait_for "  Hit any key to continue ..."
# The last file in name order is the hand-made one.
e2e_wait_for "  Skipping PIX file handmade.pix - it is screwed up"
e2e_screen | grep -qF "  with the winner being Purdeu" || e2e_fail "the misspelt pick is not shown"
e2e_screen | grep -qF "  This makes no sense to me - rejecting Ivy Handmade [150]" || e2e_fail "no rejection line"
e2e_keys Space

# The all-picks report shows the new entry with its tiebreaker in the banner.
e2e_wait_for "  PLAYER OPTIONS:"
e2e_type a
e2e_wait_for "  Send report to:"
e2e_type allpicks.txt
e2e_keys Enter
e2e_wait_for "  Hit any key to continue ..."
e2e_keys Space
grep -qE '^\*+  Gina Player \[147\] \*+'$'\r''$' "$E2E_DIR/allpicks.txt" \
  || e2e_fail "the all-picks report has no banner for Gina Player [147]"
e2e_wait_for "  PLAYER OPTIONS:"
e2e_keys Escape
status=$(wait_for_status)
[[ $status == 0 ]] || e2e_fail "exit status $status"

[[ -e $E2E_DIR/$confirmed ]] && e2e_fail "$confirmed was added but not deleted"
[[ -f $E2E_DIR/$declined && ! -s $E2E_DIR/$declined ]] || e2e_fail "$declined should stay, empty"
cmp "$E2E_DIR/handmade.bytes" "$E2E_DIR/handmade.pix" || e2e_fail "handmade.pix should stay as it was"
{ cat "$E2E_DIR/before"; cat "$E2E_DIR/gina"; } >"$E2E_DIR/expected"
cmp "$E2E_DIR/expected" "$E2E_DIR/TOURNIX.DAT" || e2e_fail "TOURNIX.DAT should end with Gina's entry"
tail -c +$(($(stat -c %s "$E2E_DIR/before") + 1)) "$E2E_DIR/TOURNIX.DAT" | head -1 | grep -qF "Gina Player [147]" \
  || e2e_fail "the new entry's player line should carry the tiebreaker"
echo "PASS"
