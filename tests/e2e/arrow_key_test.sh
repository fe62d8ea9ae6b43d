# A key without a character is taken whole: at the menu it is an invalid
# option and the pause after it waits for a key of its own (which may be such
# a key too); on the game screen it chooses no team, though the scan codes of
# Alt+Z and Alt+N are those of "," and "1". A key sequence the program has no
# code for is ignored.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"

INVALID='  Invalid option selected - choose an option or ESC to exit'
PAUSE='  Hit any key to continue ...'

e2e_start_shell
e2e_type_line "\"$TOURNIX_BIN\"; echo status=\$?"
e2e_wait_for_screen "$E2E_DEMO_MENU"
# Were Ctrl+Up taken for ESC, tournix would end; were it a key, the menu
# would show the invalid-option line.
e2e_keys C-Up
e2e_keys x
e2e_wait_for_screen "$E2E_DEMO_MENU

$INVALID

$PAUSE"
e2e_keys Space
e2e_wait_for_screen "$E2E_DEMO_MENU"
# Insert, Down, Home, PgUp and F9 have the scan codes of R, P, G, I and C.
for key in Left Right Up Down Home End PPage NPage IC DC F1 F9 F10 BTab M-q M-z; do
  e2e_keys "$key"
  e2e_wait_for_screen "$E2E_DEMO_MENU

$INVALID

$PAUSE"
  e2e_keys "$key"
  e2e_wait_for_screen "$E2E_DEMO_MENU"
done

# Option R: the first game of round 3; Alt+Z and Alt+N choose nothing.
e2e_keys r
e2e_wait_for "Round: 3     Game: 1"
e2e_keys M-z M-n Up F1 2
e2e_wait_for "Round: 3     Game: 2"
e2e_keys C-c
e2e_wait_for "status=130"
[ ! -e "$E2E_DIR/ROUND3.DAT" ] || e2e_fail "an interrupted option R wrote ROUND3.DAT"
echo PASS
