# ESC at the menu ends tournix with status 0 and gives the terminal back as it
# was: the shell's screen, its colours, the cursor, the terminal modes.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"

MODES='#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag} #{insert_flag} #{origin_flag} #{wrap_flag} #{mouse_any_flag}'

e2e_start_shell
e2e_type_line "echo BEFORE-TOURNIX; stty -g > before.stty"
e2e_wait_for "BEFORE-TOURNIX"
before=$(e2e_screen)
modes=$(e2e_pane_format "$MODES")

e2e_type_line "\"$TOURNIX_BIN\"; echo status=\$?; stty -g > after.stty"
e2e_wait_for_screen "$E2E_DEMO_MENU"
e2e_keys Escape
e2e_wait_for "status=0"
e2e_wait_for "$E2E_PROMPT"

after=$(e2e_screen)
[[ "$after" == "$before"* ]] || e2e_fail "the shell's screen did not come back"
! grep -qF "TOURNIX for DOS" <<<"$after" || e2e_fail "the menu is still on the screen"
[ "$(e2e_pane_format "$MODES")" = "$modes" ] ||
  e2e_fail "terminal modes changed: before '$modes', after '$(e2e_pane_format "$MODES")'"
! e2e_screen_colours | grep -q $'\e\\[' || e2e_fail "colours are left on the screen"
cmp -s "$E2E_DIR/before.stty" "$E2E_DIR/after.stty" || e2e_fail "the terminal settings changed"
echo PASS
