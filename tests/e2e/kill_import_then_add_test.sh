# Option F killed at a random moment of a large import, then option I adds a
# player, then option F again: every entry is in TOURNIX.DAT exactly once,
# no .PIX file, claim or journal is left, and tournix-pool check finds
# nothing. Option I finishes what the import left before it appends, so an
# entry cut short by the kill is never made into lines of its own.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/entries_lib.sh"
e2e_setup "$1"
DEMO="$E2E_REPO/demo"
SCRATCH="$E2E_DIR/.scratch"  # the test's own files, not part of the pool
POOL_BIN="$(dirname "$TOURNIX_BIN")/tournix-pool"

CASES=0
start_case() {
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  E2E_SOCKET="${E2E_SOCKET%-case*}-case$((++CASES))"
  e2e_start
  e2e_wait_for "  Choose an option or hit escape key to exit:"
}

mkdir "$SCRATCH"
picks=$(tail -n +2 "$DEMO/19451002.PIX")
for ((i = 1; i <= 2000; i++)); do printf 'Player %04d\r\n%s\n' "$i" "$picks"; done >"$SCRATCH/all"
mkdir "$SCRATCH/pix"
(cd "$SCRATCH/pix" && split -l 64 -a 4 -d --additional-suffix=.PIX ../all P)
entry_bytes "Pat Player" 1 1 1 1 1 1 >"$SCRATCH/pat"
cat "$SCRATCH/all" "$SCRATCH/pat" >"$SCRATCH/added"
picks_size=$(stat -c %s "$DEMO/TOURNIX.DAT")
for ((round = 1; round <= 5; round++)); do
  rm -f "$E2E_DIR"/*.PIX "$E2E_DIR"/*.IMPORTING "$E2E_DIR"/*.JNL "$E2E_DIR"/*.LCK
  cp "$DEMO"/*.DAT "$E2E_DIR/"
  cp "$SCRATCH"/pix/*.PIX "$E2E_DIR/"
  start_case
  e2e_keys f
  sleep "0.$((RANDOM % 400))"
  kill -KILL "$(e2e_tournix_pid)"
  e2e_wait_for "status=137"
  start_case
  add_pat_player
  e2e_wait_for "  Player Pat Player added to picks file."
  e2e_screen | grep -q "lacked its last line end" && e2e_fail "round $round: a cut entry was mended"
  e2e_type n
  e2e_keys Enter
  e2e_wait_for "  Hit any key to continue ..."
  e2e_keys Space
  e2e_wait_for "  Choose an option or hit escape key to exit:"
  e2e_keys f
  e2e_wait_for "  Hit any key to continue ..." 60
  e2e_keys Escape
  left=$(cd "$E2E_DIR" && ls -A | grep -Ei '\.PIX$|IMPORTING|JNL$|LCK$|TOURNIX-NEW')
  [[ -z $left ]] || e2e_fail "round $round: files left: $left"
  cmp -s <(head -c "$picks_size" "$E2E_DIR/TOURNIX.DAT") "$DEMO/TOURNIX.DAT" ||
    e2e_fail "round $round: the entries that were there changed"
  # Each entry whole and once, in any order.
  cmp -s <(tail -c +$((picks_size + 1)) "$E2E_DIR/TOURNIX.DAT" | tr -d '\r' | paste -d '\t' $(printf ' -%.0s' {1..64}) | sort) \
    <(tr -d '\r' <"$SCRATCH/added" | paste -d '\t' $(printf ' -%.0s' {1..64}) | sort) ||
    e2e_fail "round $round: the entries are not each .PIX file and Pat once"
  if [[ -x $POOL_BIN ]]; then
    report=$("$POOL_BIN" --dir "$E2E_DIR" check 2>&1) || e2e_fail "round $round: check: $report"
  fi
done
echo PASS
