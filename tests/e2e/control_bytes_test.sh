# Control bytes in text on the screen never reach the terminal: escape
# sequences show as text and change neither the pane's title nor its colours,
# on the screen and when a message is repeated after exit. UTF-8 passes and
# disturbs no other row.
source "$(dirname "$0")/terminal_lib.sh"
require_tmux
copy_demo_pool

TITLE_AND_COLOURS=$'\e]0;PWNED\a\e[31m'
# The debug lines name the program's own path: put the program in a folder
# whose name holds the escape sequences, UTF-8 and a byte that is not UTF-8.
bin_dir="$E2E_DIR/$TITLE_AND_COLOURS"$'Caf\xc3\xa9\xff'
mkdir "$bin_dir" && cp "$TOURNIX" "$bin_dir/t" || fail "cannot copy tournix"
shown_dir="$E2E_DIR/?]0;PWNED?[31mCafé?"

start_shell TERM=tmux-256color LC_ALL=C.UTF-8
title=$(pane_format '#{pane_title}')
cat > "$E2E_DIR/run.sh" <<SCRIPT
cd "\$(dirname "\$0")"
"\$1" /DEBUG
echo status=\$?
"\$1" \$'\e]2;PWNED\a\e[31m' \$'\e[7mCaf\xc3\xa9\xff'
echo status=\$?
SCRIPT
type_line "bash run.sh \"\$PWD\"/*/t"
wait_for_text "  Hit any key to continue ..."
[ "$(screen_row 2)" = "  Executing $shown_dir/t" ] || fail "row 2 is: $(screen_row 2)"
[ "$(screen_row 3)" = "  Looking for results file FIELD.DAT for the results of the 64 games in round 0" ] ||
  fail "row 3 is: $(screen_row 3)"
[ "$(pane_format '#{pane_title}')" = "$title" ] || fail "the pane's title changed"
wait_until "colours on the screen changed" colours_throughout "$WHITE_ON_RED"

tx send-keys Escape
wait_for_screen "$DEMO_MENU"
tx send-keys Escape
wait_for_text "status=0"
wait_for_text '  Invalid parameter: "?[7mCafé?"'
screen_text | grep -qxF '  Invalid parameter: "?]2;PWNED?[31m"' || fail "the first parameter is not shown"
[ "$(pane_format '#{pane_title}')" = "$title" ] || fail "the pane's title changed after exit"
! screen_with_colours | grep -q $'\e\\[' || fail "colours changed after exit"
echo "PASS: $E2E_NAME"
