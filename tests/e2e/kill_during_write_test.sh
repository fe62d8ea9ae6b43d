# SIGKILL, which no program can catch, leaves every file of the pool whole:
# at a prompt of the options that replace a file (no replacement and no
# temporary is left), in the middle of a long report (only the report is
# cut short), and at any point of an import of many .PIX files (after the
# next option F every entry is in TOURNIX.DAT once and no .PIX file is left).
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

# An import of 3000 .PIX files killed at random points, then option F once
# more: every entry is in TOURNIX.DAT exactly once and no .PIX file is left.
demo_pool
picks=$(tail -n +2 "$DEMO/19451002.PIX")
for ((i = 1; i <= 3000; i++)); do printf 'Player %04d\r\n%s\n' "$i" "$picks"; done >"$SCRATCH/all"
mkdir "$SCRATCH/pix"
(cd "$SCRATCH/pix" && split -l 64 -a 4 -d --additional-suffix=.PIX ../all P)
picks_size=$(stat -c %s "$E2E_DIR/TOURNIX.DAT")
entry_size=$(stat -c %s "$SCRATCH/pix/P0000.PIX")
for ((round = 1; round <= 6; round++)); do
  rm -f "$E2E_DIR"/*.PIX "$E2E_DIR"/*.IMPORTING "$E2E_DIR/PIXBATCH.JNL"
  cp "$DEMO/TOURNIX.DAT" "$E2E_DIR/"
  cp "$SCRATCH"/pix/*.PIX "$E2E_DIR/"
  start_case
  e2e_keys f
  sleep "0.$((RANDOM % 300))"
  kill_tournix
  start_case
  e2e_keys f
  e2e_wait_for "  Hit any key to continue ..."
  e2e_keys Escape
  left=$(cd "$E2E_DIR" && ls | grep -Ei '\.PIX$|IMPORTING|JNL$')
  [[ -z $left ]] || e2e_fail "round $round: files left: $left"
  grown=$(($(stat -c %s "$E2E_DIR/TOURNIX.DAT") - picks_size))
  ((grown == 3000 * entry_size)) || e2e_fail "round $round: TOURNIX.DAT grew by $grown bytes"
  cmp -s <(head -c "$picks_size" "$E2E_DIR/TOURNIX.DAT") "$DEMO/TOURNIX.DAT" ||
    e2e_fail "round $round: the entries that were there changed"
  # Each entry whole and once, in any order (a batch cut short is added
  # again after the files that came later).
  cmp -s <(tail -c "$grown" "$E2E_DIR/TOURNIX.DAT" | tr -d '\r' | paste -d '\t' $(printf ' -%.0s' {1..64}) | sort) \
    <(tr -d '\r' <"$SCRATCH/all" | paste -d '\t' $(printf ' -%.0s' {1..64}) | sort) ||
    e2e_fail "round $round: the entries are not each .PIX file once"
done
echo PASS
