#!/usr/bin/env bash
# `tournix > out.txt`: a report sent to the screen goes into the file, while
# the menus and prompts stay on the terminal.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"
cp "$E2E_REPO/tests/data/reports/TOURNIX.DAT" "$E2E_DIR/"

e2e_start_command sh -c "$(printf '%q' "$TOURNIX_BIN") > out.txt"
e2e_wait_for "  Results are in through round 2"
e2e_keys p
e2e_wait_for "  Send report to:"
e2e_keys Enter
e2e_wait_for "  Hit any key to continue ..."
if e2e_screen | grep -qF "possible points"; then e2e_fail "the report reached the terminal"; fi
e2e_keys Space
e2e_wait_for "  Choose an option or hit escape key to exit:"
e2e_keys Escape
e2e_wait_for "status=0"
cmp "$E2E_REPO/tests/data/reports/standings_round2.txt" "$E2E_DIR/out.txt" >&2 \
  || e2e_fail "out.txt is not the standings report"
echo "ok"
