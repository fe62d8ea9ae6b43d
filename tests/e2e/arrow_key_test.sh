# A key without a character reaches the program as 0 and then its scan code:
# at the menu the 0 is an invalid option and the scan code ends the pause at
# once, so the menu is back after a single key press. A key sequence the
# program has no code for is ignored.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"

INVALID='  Invalid option selected - choose an option or ESC to exit'
PAUSE='  Hit any key to continue ...'
# The rows after a key: its invalid-option line and both pauses.
two_pauses_shown() {
  [ "$(e2e_screen | grep -cxF -- "$PAUSE")" = 2 ] && [ "$(e2e_screen | grep -cxF -- "$INVALID")" = 1 ]
}

e2e_start_shell
e2e_type_line "\"$TOURNIX_BIN\"; echo status=\$?"
e2e_wait_for_screen "$E2E_DEMO_MENU"
# Were the pause left waiting, x would end it and the menu would come back
# without the invalid-option line; were Ctrl+Up taken for ESC, tournix would end.
e2e_keys Left
e2e_keys C-Up
e2e_keys x
e2e_wait_for_screen "$E2E_DEMO_MENU

$INVALID

$PAUSE"
e2e_keys Space
e2e_wait_for_screen "$E2E_DEMO_MENU"
e2e_keys Escape
e2e_wait_for "status=0"

# In debug mode a pause comes before each menu: after the key, the pause that
# its scan code ended and the next one both show.
e2e_type_line "clear; \"$TOURNIX_BIN\" /DEBUG; echo status=\$?"
e2e_wait_for "$PAUSE"
e2e_keys Space
e2e_wait_for_screen "$E2E_DEMO_MENU"
for key in Left Right Up Down Home End PPage NPage IC DC F1 F10 BTab M-q M-z; do
  e2e_keys "$key"
  e2e_wait_until "$key did not give two codes" two_pauses_shown
  e2e_keys Space
  e2e_wait_for_screen "$E2E_DEMO_MENU"
done
e2e_keys Escape
e2e_wait_for "status=0"
echo PASS
