# Option I on a copy of the demo pool: two players, the first stepping back
# from game 9 of round 1 and from round 4 to round 3; TOURNIX.DAT gains
# exactly their two entries.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/entries_lib.sh"
e2e_setup "$1"
pool_from_demo
cp "$E2E_DIR/TOURNIX.DAT" "$E2E_DIR/before"

e2e_start
e2e_wait_for "  Results are in through round 2"
e2e_type i
e2e_wait_for "  Enter the player's name or just hit return to exit: "
e2e_type "Ann Newcomer"
e2e_keys Enter

# Round 1: games 1 to 8 with the second team, ESC at game 9, then all again.
e2e_wait_for "Player: Ann Newcomer"
e2e_keys 2 2 2 2 2 2 2 2
e2e_wait_for "Round: 1     Game: 9"
e2e_screen | grep -qF "Hit escape to return to game 1 of round 1." || e2e_fail "no escape line at game 9"
e2e_keys Escape
e2e_wait_for "Round: 1     Game: 1"
pick_round 1 1
pick_round 2 1
pick_round 3 1
# ESC at game 1 of round 4 goes back to round 3, whose teams come from round 2.
e2e_wait_for "Round: 4     Game: 1"
e2e_screen | grep -qF "Hit escape to return to game 1 of round 3." || e2e_fail "no escape line at round 4"
e2e_keys Escape
e2e_wait_for "Round: 3     Game: 1"
e2e_screen | grep -qE "^ {15}Purdue {18}Duke$" || e2e_fail "round 3 game 1 should be Purdue playing Duke"
pick_round 3 2
e2e_wait_for "Round: 4     Game: 1"
# Round 4 game 1 now pairs the new round 3 picks.
e2e_screen | grep -qE "^ {15}Duke {20}Michigan State$" || e2e_fail "round 4 game 1 should be Duke playing Michigan State"
pick_round 4 1
pick_round 5 1
pick_round 6 1
e2e_wait_for "  Are you satisfied with all responses for Ann Newcomer? "
e2e_type y
e2e_keys Enter
e2e_wait_for "  Player Ann Newcomer added to picks file."
e2e_wait_for "  Want to add another player? "
e2e_type y
e2e_keys Enter

e2e_wait_for "  Enter the player's name or just hit return to exit: "
e2e_type "Ben O'Second"
e2e_keys Enter
e2e_wait_for "Player: Ben O'Second"
for r in 1 2 3 4 5 6; do pick_round "$r" .; done
e2e_wait_for "  Are you satisfied with all responses for Ben O'Second? "
e2e_type yes
e2e_keys Enter
e2e_wait_for "  Player Ben O'Second added to picks file."
e2e_type n
e2e_keys Enter
e2e_wait_for "  Hit any key to continue ..."
e2e_keys Space
e2e_wait_for "  Choose an option or hit escape key to exit:"
e2e_keys Escape
status=$(wait_for_status)
[[ $status == 0 ]] || e2e_fail "exit status $status"

{
  cat "$E2E_DIR/before"
  entry_bytes "Ann Newcomer" 1 1 2 1 1 1
  entry_bytes "Ben O'Second" 2 2 2 2 2 2
} >"$E2E_DIR/expected"
cmp "$E2E_DIR/expected" "$E2E_DIR/TOURNIX.DAT" || e2e_fail "TOURNIX.DAT is not the demo entries and the two new ones"
lines=$(wc -l <"$E2E_DIR/TOURNIX.DAT")
(( lines % 64 == 0 )) || e2e_fail "TOURNIX.DAT has $lines lines"
echo "PASS"
