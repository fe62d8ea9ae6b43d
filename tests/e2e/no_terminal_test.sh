# Without a controlling terminal tournix says on standard error that it needs
# one and ends with status 1, whatever standard input and output are.
source "$(dirname "$0")/lib.sh"
e2e_setup_no_tmux "$1"
cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"
cd "$E2E_DIR" || e2e_fail "no test directory"

status=0
setsid --wait "$TOURNIX_BIN" </dev/null >out.txt 2>err.txt || status=$?
[ "$status" = 1 ] || e2e_fail "exit status $status, expected 1"
[ ! -s out.txt ] || e2e_fail "it wrote to standard output: $(cat out.txt)"
[ "$(wc -l <err.txt)" = 1 ] && grep -q "needs a terminal" err.txt ||
  e2e_fail "standard error holds: $(cat err.txt)"

echo x | setsid --wait "$TOURNIX_BIN" 2>err.txt | cat >out.txt
status=${PIPESTATUS[1]}
[ "$status" = 1 ] || e2e_fail "exit status $status with pipes, expected 1"
[ ! -s out.txt ] && grep -q "needs a terminal" err.txt || e2e_fail "with pipes: $(cat err.txt)"
echo PASS
