# Two tournix processes on one pool, each in a window of its own: option R
# in the one started first enters round 3 after the other has entered it.
# Chosen after the other is done, R says so and the menu moves on to round
# 4; chosen before, its winners are shown when it is finished, and the
# other's ROUND3.DAT is kept. Either way no file of the other is replaced.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/entries_lib.sh"
e2e_setup "$1"
DEMO="$E2E_REPO/demo"

make_pool() {
  find "$E2E_DIR" -mindepth 1 -delete
  cp "$DEMO"/*.DAT "$E2E_DIR/"
}

# B, in a second window, enters round 3 with the second team of every game
# and ends.
b_enters_round_3() {
  tmux -L "$E2E_SOCKET" new-window -d -n b -c "$E2E_DIR" \
    "env TERM=xterm-256color $(printf %q "$TOURNIX_BIN")"
  wait_in_b "  R) Enter the results for round 3"
  tmux -L "$E2E_SOCKET" send-keys -t b r 2 2 2 2 2 2 2 2
  wait_in_b "  Hit any key to continue ..."
  tmux -L "$E2E_SOCKET" send-keys -t b Space
  wait_in_b "  R) Enter the results for round 4"
  tmux -L "$E2E_SOCKET" send-keys -t b Escape
  e2e_wait_until "B never ended" bash -c "! tmux -L $E2E_SOCKET list-windows -F '#{window_name}' | grep -qx b"
}
wait_in_b() {
  local i
  for ((i = 0; i < E2E_TIMEOUT * 20; i++)); do
    tmux -L "$E2E_SOCKET" capture-pane -p -t b | grep -qF -- "$1" && return
    sleep 0.05
  done
  e2e_fail "B never showed: $1"
}

mapfile -t round2 < <(tr -d '\r' <"$DEMO/ROUND2.DAT")
b_round3=$(for g in 1 2 3 4 5 6 7 8; do printf '%s\r\n' "${round2[2 * g - 1]}"; done)

check_b_file_kept() {
  [[ $(cat "$E2E_DIR/ROUND3.DAT") == "$b_round3" ]] || e2e_fail "ROUND3.DAT is not B's"
  [[ -z $(find "$E2E_DIR" -name '.*' -mindepth 1) ]] || e2e_fail "a temporary file is left"
}

# R chosen after B is done.
make_pool
e2e_start
e2e_wait_for "  R) Enter the results for round 3"
b_enters_round_3
e2e_keys r
e2e_wait_for "  The results for round 3 were entered meanwhile, in ROUND3.DAT."
e2e_wait_for "  Hit any key to continue ..."
check_b_file_kept
e2e_keys Space
e2e_wait_for "  Results are in through round 3"
e2e_wait_for "  R) Enter the results for round 4"
e2e_keys Escape
e2e_wait_for "status=0"
tmux -L "$E2E_SOCKET" kill-server

# R chosen before B starts, finished after B is done.
make_pool
e2e_start
e2e_wait_for "  R) Enter the results for round 3"
e2e_keys r
e2e_wait_for "Round: 3     Game: 1"
e2e_keys 1 1 1 1 1 1 1
e2e_wait_for "Round: 3     Game: 8"
b_enters_round_3
e2e_keys 1
e2e_wait_for "  ROUND3.DAT was written meanwhile by another program; it is kept."
e2e_wait_for "  What you typed was not saved:"
for g in 1 2 3 4 5 6 7 8; do e2e_wait_for " $g ${round2[2 * g - 2]}"; done
e2e_wait_for "  Hit any key to continue ..."
check_b_file_kept
e2e_keys Space
e2e_wait_for "  Results are in through round 3"
e2e_wait_for "  R) Enter the results for round 4"
check_b_file_kept
echo PASS
