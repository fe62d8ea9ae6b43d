# A terminal smaller than 80x25 shows a notice until it is large enough again
# (it names the size, how to get 80x25 where the window cannot be dragged,
# and how to leave);
# keys typed meanwhile are dropped; the screen is then painted again whole.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"

notice() {
  printf '%s\n' "tournix needs a terminal of at least 80x25 - please enlarge it" \
    "This terminal is $1x$2." \
    "Where the window cannot be dragged larger, start one of 80x25" \
    "(xterm -geometry 80x25) or set this one with: resize -s 25 80" \
    "Ctrl-C leaves tournix."
}
resize() { tmux -L "$E2E_SOCKET" resize-window -x "$1" -y "$2"; }

e2e_start_shell TERM=tmux-256color
e2e_type_line "\"$TOURNIX_BIN\"; echo status=\$?"
e2e_wait_for_screen "$E2E_DEMO_MENU"
for size in "79 25" "80 24" "100 10"; do
  resize "${size% *}" "${size#* }"
  e2e_wait_for_screen "$(notice "${size% *}" "${size#* }")"
  e2e_keys x
done
resize 80 25
e2e_wait_for_screen "$E2E_DEMO_MENU"
# Ctrl-C leaves from the notice, as it says.
resize 80 24
e2e_wait_for_screen "$(notice 80 24)"
e2e_keys C-c
e2e_wait_for "status=130"
e2e_type_line "clear; \"$TOURNIX_BIN\"; echo status=\$?"
resize 80 25
e2e_wait_for_screen "$E2E_DEMO_MENU"
# Larger than needed: the model at the top left, the rest cleared red once
# tournix has painted the new columns and rows.
resize 100 30
bottom_row_painted() {
  [ "$(e2e_screen_colours | sed -n '30{s/\x1b\[[0-9;]*m//g;p}' | wc -L)" = 100 ]
}
e2e_wait_until "the new part of the screen was never painted" bottom_row_painted
e2e_colours_throughout "$E2E_WHITE_ON_RED" || e2e_fail "the screen is not red throughout"
e2e_wait_for_screen "$E2E_DEMO_MENU"
[ "$(e2e_pane_format '#{cursor_x},#{cursor_y}')" = 0,19 ] || e2e_fail "the cursor is not below the menu"
e2e_keys Escape
e2e_wait_for "status=0"
echo PASS
