# The menu is drawn on the terminal white on red, row by row, even with
# standard output sent to a file; without a field only S is offered.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

NO_FIELD_MENU='
  TOURNIX for DOS - version 94-01


  Choose an option or hit escape key to exit:

  S) Set up the field of teams'

# Both a 16-colour and an 8-colour terminal description (bright white is
# then bold white). Each has a tmux server of its own: one that was just
# killed may still hold its socket.
socket=$E2E_SOCKET
for term in tmux-256color screen; do
  E2E_SOCKET="$socket-$term"
  rm -f "$E2E_DIR"/*.DAT "$E2E_DIR/out.txt"
  cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"
  e2e_start_shell TERM="$term"
  e2e_type_line "\"$TOURNIX_BIN\" > out.txt; echo status=\$?"
  e2e_wait_for_screen "$E2E_DEMO_MENU"

  # The screen starts white on red and keeps those colours throughout.
  case "$term" in
    tmux-256color) first=$E2E_WHITE_ON_RED ;;
    screen) first=$'\e[1m\e[37m\e[41m' ;;
  esac
  e2e_wait_until "$term: the screen is not white on red throughout" e2e_colours_throughout "$first"
  [ "$(e2e_pane_format '#{alternate_on}')" = 1 ] || e2e_fail "$term: not on the alternate screen"
  [ "$(e2e_pane_format '#{cursor_x},#{cursor_y}')" = 0,19 ] ||
    e2e_fail "$term: the cursor is at $(e2e_pane_format '#{cursor_x},#{cursor_y}'), not below the menu"

  e2e_keys Escape
  e2e_wait_for "status=0"
  [ ! -s "$E2E_DIR/out.txt" ] || e2e_fail "$term: the menu went to standard output"

  rm -f "$E2E_DIR"/*.DAT
  e2e_type_line "clear; \"$TOURNIX_BIN\""
  e2e_wait_for_screen "$NO_FIELD_MENU"
  e2e_keys Escape
  e2e_wait_for "$E2E_PROMPT"
  tmux -L "$E2E_SOCKET" kill-server
done
echo PASS
