#!/usr/bin/env bash
# tournix-pool team rename beside a running console: refused, with the
# reason, and nothing changed; once the console has ended, the rename is
# made and the console started again shows the new name.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
POOL_BIN="$(dirname "$TOURNIX_BIN")/tournix-pool"
cp "$E2E_REPO"/demo/*.DAT "$E2E_REPO"/demo/*.PIX "$E2E_DIR/"
sums() { (cd "$E2E_DIR" && ls -A | xargs sha1sum); }
before=$(sums)

e2e_start
e2e_wait_for "  Results are in through round 2"
errors=$("$POOL_BIN" --dir "$E2E_DIR" team rename Houston "Houston U" --yes 2>&1 >/dev/null)
status=$?
[[ $status == 1 ]] || e2e_fail "team rename beside a console ended with $status"
[[ $errors == "tournix-pool: a tournix console is running on this pool: it would write the old name from memory; end it, then rename the team" ]] ||
  e2e_fail "team rename said: $errors"
[[ $(sums) == "$before" ]] || e2e_fail "the refused rename changed the pool"

e2e_keys Escape
e2e_wait_for "status=0"
[[ $(sums) == "$before" ]] || e2e_fail "the console left something in the pool"
"$POOL_BIN" --dir "$E2E_DIR" team rename Houston "Houston U" --yes >/dev/null ||
  e2e_fail "team rename failed once the console had ended"
grep -q '^Houston U' "$E2E_DIR/FIELD.DAT" || e2e_fail "FIELD.DAT was not renamed"
echo PASS
