# A terminal smaller than 80x25 shows a notice until it is large enough again;
# keys typed meanwhile are dropped; the screen is then painted again whole.
source "$(dirname "$0")/terminal_lib.sh"
require_tmux
copy_demo_pool

NOTICE="tournix needs a terminal of at least 80x25 - please enlarge it"

start_shell TERM=tmux-256color
type_line "\"$TOURNIX\"; echo status=\$?"
wait_for_screen "$DEMO_MENU"
for size in "79 25" "80 24" "100 10"; do
  tx resize-window -x "${size% *}" -y "${size#* }"
  wait_for_screen "$NOTICE"
  tx send-keys x
done
tx resize-window -x 80 -y 25
wait_for_screen "$DEMO_MENU"
# Larger than needed: the model at the top left, the rest cleared red once
# tournix has painted the new columns and rows.
tx resize-window -x 100 -y 30
bottom_row_painted() {
  [ "$(screen_with_colours | sed -n '30{s/\x1b\[[0-9;]*m//g;p}' | wc -L)" = 100 ]
}
wait_until "the new part of the screen was never painted" bottom_row_painted
colours_throughout "$WHITE_ON_RED" || fail "the screen is not red throughout"
wait_for_screen "$DEMO_MENU"
[ "$(pane_format '#{cursor_x},#{cursor_y}')" = 0,19 ] || fail "the cursor is not below the menu"
tx send-keys Escape
wait_for_text "status=0"
echo "PASS: $E2E_NAME"
