#!/usr/bin/env bash
# The reports on the demo pool as a pool manager runs them: standings to a
# file and to the screen, game results on the screen, a pool file refused as
# a destination, and all picks to a file.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"
cp "$E2E_REPO/tests/data/reports/TOURNIX.DAT" "$E2E_DIR/"
pool_before=$(sha1sum "$E2E_DIR/TOURNIX.DAT")

# Runs option $1 and answers the destination prompt with $2 (empty: screen).
report() {
  e2e_wait_for "  Choose an option or hit escape key to exit:"
  e2e_keys "$1"
  e2e_wait_for "  Send report to:"
  [ -n "$2" ] && e2e_type "$2"
  e2e_keys Enter
}

e2e_start
e2e_wait_for "  Results are in through round 2"

report p standings.txt
e2e_wait_for "  Hit any key to continue ..."
diff <(tr -d '\r' < "$E2E_REPO/tests/data/reports/standings_round2.txt") \
  <(tr -d '\r' < "$E2E_DIR/standings.txt") >&2 || e2e_fail "standings file differs"
e2e_keys Space

report p ""
e2e_wait_for "  Hit any key to continue ..."
e2e_screen | grep -qxF "After round 2 with 23 possible points (11 so far) Underdog Una" \
  || e2e_fail "standings not on the screen"
e2e_keys Space

report g ""
e2e_wait_for "  Hit any key to continue ..."
e2e_screen | grep -qE "^  UCLA .+ Northwestern$" || e2e_fail "last game of round 2 not on the screen"
e2e_keys Space

report a TOURNIX.DAT
e2e_wait_for "  Unable to open file TOURNIX.DAT due to error 5"
e2e_wait_for "  Try again, or just hit return to send report to screen"
e2e_type "picks.txt"
e2e_keys Enter
e2e_wait_for "  Hit any key to continue ..."
[ "$(wc -l < "$E2E_DIR/picks.txt")" -eq 150 ] || e2e_fail "all picks report is not 6 blocks of 25 lines"
[ "$(sha1sum "$E2E_DIR/TOURNIX.DAT")" = "$pool_before" ] || e2e_fail "the picks file changed"
e2e_keys Space

e2e_wait_for "  Choose an option or hit escape key to exit:"
e2e_keys Escape
e2e_wait_for "status=0"
echo "ok"
