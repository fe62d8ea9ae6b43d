#!/usr/bin/env bash
# `make run` starts tournix on a fresh copy of the demo pool: the menu shows
# the results through round 2, and the demo itself is never changed.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

build=$(dirname "$TOURNIX_BIN")
before=$(cd "$E2E_REPO/demo" && find . -type f -exec sha1sum {} + | sort)
e2e_start_command make --no-print-directory -C "$E2E_REPO" run BUILD="$build" DEMO_COPY="$E2E_DIR/demo-pool"
e2e_wait_for "  Results are in through round 2" 120
e2e_wait_for "  R) Enter the results for round 3"
# Change the weights of the copy: that must not reach demo/.
e2e_keys w
for round in 1 2 3 4 5 6; do
  e2e_wait_for "  Enter an integer value for round $round:"
  e2e_type 9
  e2e_keys Enter
done
e2e_wait_for "  Hit any key to continue ..."
e2e_keys x
e2e_wait_for "  R) Enter the results for round 3"
e2e_keys Escape
e2e_wait_for "status=0" 20
after=$(cd "$E2E_REPO/demo" && find . -type f -exec sha1sum {} + | sort)
[ "$before" = "$after" ] || e2e_fail "make run changed demo/"
[ "$(tr -d '\r' < "$E2E_DIR/demo-pool/WEIGHTS.DAT" | tr '\n' ' ')" = "9 9 9 9 9 9 " ] ||
  e2e_fail "the demo copy did not get the new weights"
echo "ok"
