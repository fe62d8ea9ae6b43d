# Option F never hangs on a file named like a .PIX file that is not a regular
# file: a FIFO without a writer and a symbolic link to /dev/zero are skipped
# as files that could not be opened for read, each with its pause, and the
# valid file beside them is imported.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
cp "$E2E_REPO"/demo/*.DAT "$E2E_REPO/demo/14302215.PIX" "$E2E_DIR/"
mkfifo "$E2E_DIR/10000000.PIX"
ln -s /dev/zero "$E2E_DIR/20000000.PIX"
entries_before=$(grep -c . "$E2E_DIR/TOURNIX.DAT")

e2e_start_shell
e2e_type_line "\"$TOURNIX_BIN\"; echo status=\$?"
e2e_wait_for_screen "$E2E_DEMO_MENU"
e2e_keys f
e2e_wait_for "  Skipping PIX file 10000000.PIX - could not open for read" 10
e2e_keys Space
e2e_wait_for "  Skipping PIX file 20000000.PIX - could not open for read" 10
e2e_keys Space
e2e_wait_for "  Hit any key to continue ..."
e2e_keys Space
e2e_wait_for_screen "$E2E_DEMO_MENU"
e2e_keys Escape
e2e_wait_for "status=0"
[ "$(grep -c . "$E2E_DIR/TOURNIX.DAT")" = $((entries_before + 64)) ] || e2e_fail "the valid file was not imported"
[ ! -e "$E2E_DIR/14302215.PIX" ] || e2e_fail "the imported file was not deleted"
[ -p "$E2E_DIR/10000000.PIX" ] && [ -L "$E2E_DIR/20000000.PIX" ] || e2e_fail "a skipped file was removed"
echo PASS
