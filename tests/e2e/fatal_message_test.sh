# After a fatal loading error or an invalid parameter, the terminal is
# restored and the message is repeated on standard error, readable in the
# shell.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

# Each command prints its status with a tag of its own, so that a wait never
# matches the line of the command before it.
expect_after_exit() {
  e2e_wait_for "status=$1"
  [ "$(e2e_pane_format '#{alternate_on}')" = 0 ] || e2e_fail "still on the alternate screen"
  e2e_screen | grep -qxF -- "$2" || e2e_fail "the shell does not show: $2"
}

e2e_start_shell
# A field one team short.
head -n 63 "$E2E_REPO/demo/FIELD.DAT" > "$E2E_DIR/FIELD.DAT"
e2e_type_line "\"$TOURNIX_BIN\" > out.txt; echo status=\$?-short"
expect_after_exit 0-short "  Unexpected end of file in results file for round0!"
[ ! -s "$E2E_DIR/out.txt" ] || e2e_fail "the message went to standard output"

rm "$E2E_DIR/FIELD.DAT"
e2e_type_line "clear; \"$TOURNIX_BIN\" X; echo status=\$?-invalid"
expect_after_exit 0-invalid '  Invalid parameter: "X"'

e2e_type_line "clear; \"$TOURNIX_BIN\" /debugging 'two words' 2> err.txt; echo status=\$?-debug"
e2e_wait_for "status=0-debug"
expected='  Invalid parameter: "two words"
  Debug is TRUE'
[ "$(head -n 2 "$E2E_DIR/err.txt")" = "$expected" ] ||
  e2e_fail "standard error holds: $(cat "$E2E_DIR/err.txt")"
grep -q "^  Executing $TOURNIX_BIN\$" "$E2E_DIR/err.txt" || e2e_fail "no Executing line: $(cat "$E2E_DIR/err.txt")"
echo PASS
