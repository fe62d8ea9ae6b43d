# Control bytes in text on the screen never reach the terminal: escape
# sequences show as text and change neither the pane's title nor its colours,
# on the screen and when a message is repeated after exit. UTF-8 passes and
# disturbs no other row.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"

TITLE_AND_COLOURS=$'\e]0;PWNED\a\e[31m'
# The debug lines name the program's own path: put the program in a folder
# whose name holds the escape sequences, UTF-8 and a byte that is not UTF-8.
bin_dir="$E2E_DIR/$TITLE_AND_COLOURS"$'Caf\xc3\xa9\xff'
mkdir "$bin_dir" && cp "$TOURNIX_BIN" "$bin_dir/t" || e2e_fail "cannot copy tournix"
shown_dir="$E2E_DIR/?]0;PWNED?[31mCafé?"
row() { e2e_screen | sed -n "${1}p"; }

e2e_start_shell TERM=tmux-256color LC_ALL=C.UTF-8
title=$(e2e_pane_format '#{pane_title}')
cat > "$E2E_DIR/run.sh" <<SCRIPT
cd "\$(dirname "\$0")"
"\$1" /DEBUG
echo status=\$?
"\$1" \$'\e]2;PWNED\a\e[31m' \$'\e[7mCaf\xc3\xa9\xff'
echo status=\$?
SCRIPT
e2e_type_line "bash run.sh \"\$PWD\"/*/t"
e2e_wait_for "  Hit any key to continue ..."
[ "$(row 2)" = "  Executing $shown_dir/t" ] || e2e_fail "row 2 is: $(row 2)"
[ "$(row 3)" = "  Looking for results file FIELD.DAT for the results of the 64 games in round 0" ] ||
  e2e_fail "row 3 is: $(row 3)"
[ "$(e2e_pane_format '#{pane_title}')" = "$title" ] || e2e_fail "the pane's title changed"
e2e_wait_until "colours on the screen changed" e2e_colours_throughout "$E2E_WHITE_ON_RED"

e2e_keys Escape
e2e_wait_for_screen "$E2E_DEMO_MENU"
e2e_keys Escape
e2e_wait_for "status=0"
e2e_wait_for '  Invalid parameter: "?[7mCafé?"'
e2e_screen | grep -qxF '  Invalid parameter: "?]2;PWNED?[31m"' || e2e_fail "the first parameter is not shown"
[ "$(e2e_pane_format '#{pane_title}')" = "$title" ] || e2e_fail "the pane's title changed after exit"
! e2e_screen_colours | grep -q $'\e\\[' || e2e_fail "colours changed after exit"
echo PASS
