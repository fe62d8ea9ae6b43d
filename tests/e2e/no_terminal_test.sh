# Without a controlling terminal tournix says on standard error that it needs
# one and ends with status 1, whatever standard input and output are.
source "$(dirname "$0")/terminal_lib.sh"
copy_demo_pool
cd "$E2E_DIR" || fail "no test directory"

status=0
setsid --wait "$TOURNIX" </dev/null >out.txt 2>err.txt || status=$?
[ "$status" = 1 ] || fail "exit status $status, expected 1"
[ ! -s out.txt ] || fail "it wrote to standard output: $(cat out.txt)"
[ "$(wc -l <err.txt)" = 1 ] && grep -q "needs a terminal" err.txt ||
  fail "standard error holds: $(cat err.txt)"

echo x | setsid --wait "$TOURNIX" 2>err.txt | cat >out.txt
status=${PIPESTATUS[1]}
[ "$status" = 1 ] || fail "exit status $status with pipes, expected 1"
[ ! -s out.txt ] && grep -q "needs a terminal" err.txt || fail "with pipes: $(cat err.txt)"
echo "PASS: $E2E_NAME"
