# After a fatal loading error or an invalid parameter, the terminal is
# restored and the message is repeated on standard error, readable in the
# shell.
source "$(dirname "$0")/terminal_lib.sh"
require_tmux

expect_after_exit() {
  wait_for_text "status=$1"
  [ "$(pane_format '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
  screen_text | grep -qxF -- "$2" || fail "the shell does not show: $2"
}

start_shell
# A field one team short.
head -n 63 "$E2E_SOURCE_DIR/demo/FIELD.DAT" > "$E2E_DIR/FIELD.DAT"
type_line "\"$TOURNIX\" > out.txt; echo status=\$?"
expect_after_exit 0 "  Unexpected end of file in results file for round0!"
[ ! -s "$E2E_DIR/out.txt" ] || fail "the message went to standard output"

rm "$E2E_DIR/FIELD.DAT"
type_line "clear; \"$TOURNIX\" X; echo status=\$?"
expect_after_exit 0 '  Invalid parameter: "X"'

type_line "clear; \"$TOURNIX\" /debugging 'two words' 2> err.txt; echo status=\$?"
wait_for_text "status=0"
expected='  Invalid parameter: "two words"
  Debug is TRUE'
[ "$(head -n 2 "$E2E_DIR/err.txt")" = "$expected" ] ||
  fail "standard error holds: $(cat "$E2E_DIR/err.txt")"
grep -q "^  Executing $TOURNIX\$" "$E2E_DIR/err.txt" || fail "no Executing line: $(cat "$E2E_DIR/err.txt")"
echo "PASS: $E2E_NAME"
