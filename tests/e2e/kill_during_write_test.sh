# SIGKILL, which no program can catch, leaves every file of the pool whole:
# at a prompt of the options that replace a file (no replacement and no
# temporary is left), in the middle of a long report (only the report is
# cut short), and in the middle of an import of many .PIX files (TOURNIX.DAT
# holds whole entries, each from a .PIX file; a .PIX file is gone only once
# its entry is in, and only the last one added may still be there).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/entries_lib.sh"
e2e_setup "$1"
DEMO="$E2E_REPO/demo"
SCRATCH="$E2E_DIR/.scratch"  # the test's own files, not part of the pool

CASES=0
start_case() {
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  E2E_SOCKET="${E2E_SOCKET%-case*}-case$((++CASES))"
  e2e_start
  e2e_wait_for "  Choose an option or hit escape key to exit:"
}

demo_pool() {
  find "$E2E_DIR" -mindepth 1 -delete
  mkdir "$SCRATCH"
  cp "$DEMO"/*.DAT "$E2E_DIR/"
}



kill_tournix() {
  kill -KILL "$(e2e_tournix_pid)"
  e2e_wait_for "status=137"
}

# At a prompt of options R, W and C.
demo_pool
before=$(e2e_pool_state)
start_case
e2e_keys r
e2e_wait_for "Round: 3     Game: 1"
e2e_keys 1 1 1
e2e_wait_for "Round: 3     Game: 4"
kill_tournix
[[ $(e2e_pool_state) == "$before" ]] || e2e_fail "killed in option R: $(diff <(echo "$before") <(e2e_pool_state))"

start_case
e2e_keys w
e2e_wait_for "  Enter an integer value for round 1: "
e2e_type 9
e2e_keys Enter
e2e_wait_for "  Enter an integer value for round 2: "
kill_tournix
[[ $(e2e_pool_state) == "$before" ]] || e2e_fail "killed in option W: $(diff <(echo "$before") <(e2e_pool_state))"

# A report far longer than a pipe holds, to a reader that takes its first
# part and then stops reading: tournix is blocked in the middle of writing it.
for ((i = 0; i < 40; i++)); do cat "$DEMO/TOURNIX.DAT"; done >"$E2E_DIR/TOURNIX.DAT"
mkfifo "$E2E_DIR/REPORT.TXT"
before=$(e2e_pool_state)
start_case
(head -c 100000 >"$SCRATCH/report-part" && exec sleep 600) <"$E2E_DIR/REPORT.TXT" &
reader=$!
e2e_keys a
e2e_wait_for "  Send report to: "
e2e_type REPORT.TXT
e2e_keys Enter
for ((i = 0; i < 200; i++)); do
  [[ -f $SCRATCH/report-part && $(stat -c %s "$SCRATCH/report-part") == 100000 ]] && break
  sleep 0.05
done
grep -q '^State:.*(sleeping)' "/proc/$(e2e_tournix_pid)/status" || e2e_fail "tournix is not waiting to write"
kill_tournix
kill "$reader"
[[ $(e2e_pool_state) == "$before" ]] || e2e_fail "killed in a report: $(diff <(echo "$before") <(e2e_pool_state))"

# An import of 3000 .PIX files, killed once some of them are in.
demo_pool
picks=$(tail -n +2 "$DEMO/19451002.PIX")
for ((i = 1; i <= 3000; i++)); do printf 'Player %04d\r\n%s\n' "$i" "$picks"; done >"$SCRATCH/all"
mkdir "$SCRATCH/pix"
(cd "$SCRATCH/pix" && split -l 64 -a 4 -d --additional-suffix=.PIX ../all P)
cp "$SCRATCH"/pix/*.PIX "$E2E_DIR/"
picks_size=$(stat -c %s "$E2E_DIR/TOURNIX.DAT")
entry_size=$(stat -c %s "$SCRATCH/pix/P0000.PIX")
start_case
e2e_keys f
for ((i = 0; i < 400; i++)); do
  (($(stat -c %s "$E2E_DIR/TOURNIX.DAT") > picks_size + 20 * entry_size)) && break
  sleep 0.01
done
kill_tournix
(cd "$E2E_DIR" && ls P*.PIX 2>/dev/null) >"$SCRATCH/left"
[[ -s $SCRATCH/left ]] || e2e_fail "the import ended before it could be killed"
grown=$(($(stat -c %s "$E2E_DIR/TOURNIX.DAT") - picks_size))
((grown % entry_size == 0)) || e2e_fail "TOURNIX.DAT holds part of an entry ($grown bytes more)"
added=$((grown / entry_size))
cmp -s <(head -c "$picks_size" "$E2E_DIR/TOURNIX.DAT") "$DEMO/TOURNIX.DAT" ||
  e2e_fail "the entries that were there changed"
(cd "$SCRATCH/pix" && ls) >"$SCRATCH/names"
cmp -s <(tail -c "$grown" "$E2E_DIR/TOURNIX.DAT") \
  <(cd "$SCRATCH/pix" && head -n "$added" ../names | xargs cat) ||
  e2e_fail "the $added entries added are not the first .PIX files in name order"
# Left are the files not added, and perhaps the last one added, not yet
# deleted when the kill came.
cmp -s "$SCRATCH/left" <(tail -n +$((added + 1)) "$SCRATCH/names") ||
  { ((added > 0)) && cmp -s "$SCRATCH/left" <(tail -n +"$added" "$SCRATCH/names"); } ||
  e2e_fail "the .PIX files left are not the ones not yet added"
while read -r f; do
  cmp -s "$E2E_DIR/$f" "$SCRATCH/pix/$f" || e2e_fail "$f changed"
done <"$SCRATCH/left"
echo "PASS (killed after $added of 3000 imports)"
