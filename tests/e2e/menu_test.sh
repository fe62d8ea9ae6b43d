# The menu is drawn on the terminal white on red, row by row, even with
# standard output sent to a file; without a field only S is offered.
source "$(dirname "$0")/terminal_lib.sh"
require_tmux

NO_FIELD_MENU='
  TOURNIX for DOS - version 94-01


  Choose an option or hit escape key to exit:

  S) Set up the field of teams'

# Both a 16-colour and an 8-colour terminal description (bright white is
# then bold white).
for term in tmux-256color screen; do
  rm -f "$E2E_DIR"/*.DAT "$E2E_DIR/out.txt"
  copy_demo_pool
  start_shell TERM="$term"
  type_line "\"$TOURNIX\" > out.txt; echo status=\$?"
  wait_for_screen "$DEMO_MENU"

  # The screen starts white on red and keeps those colours throughout.
  case "$term" in
    tmux-256color) first=$WHITE_ON_RED ;;
    screen) first=$'\e[1m\e[37m\e[41m' ;;
  esac
  wait_until "$term: the screen is not white on red throughout" colours_throughout "$first"
  [ "$(pane_format '#{alternate_on}')" = 1 ] || fail "$term: not on the alternate screen"
  [ "$(pane_format '#{cursor_x},#{cursor_y}')" = 0,19 ] ||
    fail "$term: the cursor is at $(pane_format '#{cursor_x},#{cursor_y}'), not below the menu"

  tx send-keys Escape
  wait_for_text "status=0"
  [ ! -s "$E2E_DIR/out.txt" ] || fail "$term: the menu went to standard output"

  rm -f "$E2E_DIR"/*.DAT
  type_line "clear; \"$TOURNIX\""
  wait_for_screen "$NO_FIELD_MENU"
  tx send-keys Escape
  wait_for_text "$PROMPT"
  tx kill-server
done
echo "PASS: $E2E_NAME"
