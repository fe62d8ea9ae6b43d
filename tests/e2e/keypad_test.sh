# The numeric keypad in application keypad mode, where its keys send escape
# sequences: keypad 1 and 2 choose on the game screen, keypad digits are
# digits at a prompt, and keypad Enter ends the line.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"

e2e_start_shell
e2e_type_line "\"$TOURNIX_BIN\"; echo status=\$?"
e2e_wait_for_screen "$E2E_DEMO_MENU"
[ "$(e2e_pane_format '#{keypad_flag}')" = 1 ] || e2e_fail "the keypad is not in application mode"

# Option I: the name typed on the keypad, then keypad 2 and 1 choose.
e2e_keys i
e2e_wait_for "Enter the player's name or just hit return to exit:"
e2e_type "Kim "
e2e_keys KP7 KP0 KP. KP9 KP- KP+ KP* KP/ KPEnter
e2e_wait_for "Player: Kim 70.9-+*/"
e2e_wait_for "Round: 1     Game: 1"
e2e_keys KP2
e2e_wait_for "Round: 1     Game: 2"
e2e_keys KP1
e2e_wait_for "Round: 1     Game: 3"
e2e_keys C-c
e2e_wait_for "status=130"
echo PASS
