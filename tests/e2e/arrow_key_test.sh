# A key without a character reaches the program as 0 and then its scan code:
# at the menu the 0 is an invalid option and the scan code ends the pause at
# once, so the menu is back after a single key press. A key sequence the
# program has no code for is ignored.
source "$(dirname "$0")/terminal_lib.sh"
require_tmux
copy_demo_pool

INVALID='  Invalid option selected - choose an option or ESC to exit'
PAUSE='  Hit any key to continue ...'
# The rows after a key: its invalid-option line and both pauses.
two_pauses_shown() {
  [ "$(screen_text | grep -cxF -- "$PAUSE")" = 2 ] && [ "$(screen_text | grep -cxF -- "$INVALID")" = 1 ]
}

start_shell
type_line "\"$TOURNIX\"; echo status=\$?"
wait_for_screen "$DEMO_MENU"
# Were the pause left waiting, x would end it and the menu would come back
# without the invalid-option line; were Ctrl+Up taken for ESC, tournix would end.
tx send-keys Left
tx send-keys C-Up
tx send-keys x
wait_for_screen "$DEMO_MENU

$INVALID

$PAUSE"
tx send-keys Space
wait_for_screen "$DEMO_MENU"
tx send-keys Escape
wait_for_text "status=0"

# In debug mode a pause comes before each menu: after the key, the pause that
# its scan code ended and the next one both show.
type_line "clear; \"$TOURNIX\" /DEBUG; echo status=\$?"
wait_for_text "$PAUSE"
tx send-keys Space
wait_for_screen "$DEMO_MENU"
for key in Left Right Up Down Home End PPage NPage IC DC F1 F10 BTab M-q M-z; do
  tx send-keys "$key"
  wait_until "$key did not give two codes" two_pauses_shown
  tx send-keys Space
  wait_for_screen "$DEMO_MENU"
done
tx send-keys Escape
wait_for_text "status=0"
echo "PASS: $E2E_NAME"
