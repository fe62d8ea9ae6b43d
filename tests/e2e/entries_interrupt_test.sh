# Ctrl-C and a hang-up while players are being added: TOURNIX.DAT keeps
# exactly the entries confirmed before, with no part of another.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/entries_lib.sh"
e2e_setup "$1"
pool_from_demo
cp "$E2E_DIR/TOURNIX.DAT" "$E2E_DIR/before"

# Adds one confirmed player, then starts another.
add_confirmed_then_start_next() {
  e2e_wait_for "  Results are in through round 2"
  e2e_type I
  e2e_wait_for "  Enter the player's name or just hit return to exit: "
  e2e_type "$1"
  e2e_keys Enter
  pick_bracket 1
  e2e_wait_for "  Are you satisfied with all responses for $1? "
  e2e_type y
  e2e_keys Enter
  e2e_wait_for "  Player $1 added to picks file."
  e2e_type y
  e2e_keys Enter
  e2e_wait_for "  Enter the player's name or just hit return to exit: "
  e2e_type "Never Confirmed"
  e2e_keys Enter
}

# Ctrl-C in the middle of the next player's round 2.
e2e_start
add_confirmed_then_start_next "Carl Confirmed"
pick_round 1 2
e2e_keys 2 2 2 2 2
e2e_wait_for "Round: 2     Game: 6"
e2e_keys C-c
status=$(wait_for_status)
[[ $status != 0 ]] || e2e_fail "Ctrl-C should not end with status 0"
{ cat "$E2E_DIR/before"; entry_bytes "Carl Confirmed" 1 1 1 1 1 1; } >"$E2E_DIR/expected"
cmp "$E2E_DIR/expected" "$E2E_DIR/TOURNIX.DAT" || e2e_fail "after Ctrl-C TOURNIX.DAT is not the confirmed entries"
tmux -L "$E2E_SOCKET" kill-server

# A hang-up with the last answer typed but not entered.
cp "$E2E_DIR/expected" "$E2E_DIR/before"
e2e_start
add_confirmed_then_start_next "Dora Durable"
pick_bracket 2
e2e_wait_for "  Are you satisfied with all responses for Never Confirmed? "
e2e_type y
pane_pid=$(tmux -L "$E2E_SOCKET" display-message -p '#{pane_pid}')
tournix_pid=$(pgrep -P "$pane_pid" | head -1)
[[ -n $tournix_pid ]] || e2e_fail "tournix is not running"
tmux -L "$E2E_SOCKET" kill-server
for ((i = 0; i < 100; i++)); do
  kill -0 "$tournix_pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$tournix_pid" 2>/dev/null && { kill "$tournix_pid"; e2e_fail "tournix outlived the hang-up"; }
{ cat "$E2E_DIR/before"; entry_bytes "Dora Durable" 1 1 1 1 1 1; } >"$E2E_DIR/expected"
cmp "$E2E_DIR/expected" "$E2E_DIR/TOURNIX.DAT" || e2e_fail "after the hang-up TOURNIX.DAT is not the confirmed entries"
echo "PASS"
