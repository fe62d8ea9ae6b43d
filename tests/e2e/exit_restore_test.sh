# ESC at the menu ends tournix with status 0 and gives the terminal back as it
# was: the shell's screen, its colours, the cursor, the terminal modes.
source "$(dirname "$0")/terminal_lib.sh"
require_tmux
copy_demo_pool

MODES='#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag} #{insert_flag} #{origin_flag} #{wrap_flag} #{mouse_any_flag}'

start_shell
type_line "echo BEFORE-TOURNIX; stty -g > before.stty"
wait_for_text "BEFORE-TOURNIX"
before=$(screen_text)
modes=$(pane_format "$MODES")

type_line "\"$TOURNIX\"; echo status=\$?; stty -g > after.stty"
wait_for_screen "$DEMO_MENU"
tx send-keys Escape
wait_for_text "status=0"
wait_for_text "$PROMPT"

after=$(screen_text)
[[ "$after" == "$before"* ]] || fail "the shell's screen did not come back"
! grep -qF "TOURNIX for DOS" <<<"$after" || fail "the menu is still on the screen"
[ "$(pane_format "$MODES")" = "$modes" ] ||
  fail "terminal modes changed: before '$modes', after '$(pane_format "$MODES")'"
! screen_with_colours | grep -q $'\e\\[' || fail "colours are left on the screen"
cmp -s "$E2E_DIR/before.stty" "$E2E_DIR/after.stty" || fail "the terminal settings changed"
echo "PASS: $E2E_NAME"
