# A hang-up or Ctrl-C in the middle of the field set-up or of a round's
# games leaves no half-written FIELD.DAT or round file behind, the files that
# were there unchanged, and the terminal as it was.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
DATA="$E2E_REPO/tests/data/2023"

# A new tmux server on an empty pool directory holding the given files. Each
# case has a server of its own: one that was just killed may still hold its
# socket.
CASES=0
fresh_pool() {
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  E2E_SOCKET="${E2E_SOCKET%-case*}-case$((++CASES))"
  find "$E2E_DIR" -mindepth 1 -delete
  local f
  for f in "$@"; do cp "$DATA/$f" "$E2E_DIR/$f"; done
  e2e_start
}

# The names of the files in the pool directory, hidden ones included.
pool_files() { ls -A "$E2E_DIR" | tr '\n' ' '; }

# The program ended with the status, and the shell's terminal is back: the
# main screen, not red, in cooked mode with echo.
expect_ended() {
  local status=$1
  e2e_wait_for "status=$status"
  if e2e_screen | grep -qE "For region|Round: |Choose the first"; then
    e2e_fail "the program's screen is still shown"
  fi
  if e2e_screen_sgr | grep -qE $'\e\\[([0-9;]*;)?41m'; then
    e2e_fail "red background left on the shell's screen"
  fi
  e2e_type "stty -a | tr ' ;' '\\n\\n' | grep -xE -- '-(icanon|echo|isig|icrnl|opost)' | wc -l | sed 's/^/raw=/'"
  e2e_keys Enter
  e2e_wait_for_re "^raw=[0-9]+$"
  e2e_screen | grep -qx "raw=0" || e2e_fail "terminal modes not restored"
}

# Ctrl-C while region 2 is typed: no FIELD.DAT.
fresh_pool
e2e_wait_for "S) Set up the field of teams"
e2e_keys s
e2e_wait_for "Hit any key to continue"
e2e_keys x
e2e_type_region 1
e2e_keys y
e2e_wait_for "  For region 2:"
e2e_type "R2 T1"
e2e_keys Enter
e2e_wait_for "team #2 (plays R2 T1):"
e2e_type "half a na"
e2e_keys C-c
expect_ended 130
[[ -z $(pool_files) ]] || e2e_fail "files left after Ctrl-C in the set-up: $(pool_files)"

# SIGHUP at the check of region 4, all 64 teams typed: still no FIELD.DAT.
fresh_pool
e2e_wait_for "S) Set up the field of teams"
e2e_keys s
e2e_wait_for "Hit any key to continue"
e2e_keys x
for k in 1 2 3; do
  e2e_type_region "$k"
  e2e_keys y
done
e2e_type_region 4
kill -HUP "$(e2e_tournix_pid)"
expect_ended 129
[[ -z $(pool_files) ]] || e2e_fail "files left after SIGHUP in the set-up: $(pool_files)"

# Ctrl-C at game 5 of round 2: no ROUND2.DAT, the other files unchanged.
fresh_pool FIELD.DAT ROUND1.DAT
e2e_wait_for "R) Enter the results for round 2"
e2e_keys r
for ((g = 1; g <= 4; g++)); do
  e2e_wait_for_re "Round: 2 {5}Game: $g *\$"
  e2e_type 1
done
e2e_wait_for_re "Round: 2 {5}Game: 5 *\$"
e2e_keys C-c
expect_ended 130
[[ $(pool_files) == "FIELD.DAT ROUND1.DAT " ]] || e2e_fail "files after Ctrl-C in round 2: $(pool_files)"
for f in FIELD.DAT ROUND1.DAT; do
  cmp -s "$E2E_DIR/$f" "$DATA/$f" || e2e_fail "$f changed"
done

# SIGHUP at game 20 of round 1: no ROUND1.DAT.
fresh_pool FIELD.DAT
e2e_wait_for "R) Enter the results for round 1"
e2e_keys r
for ((g = 1; g <= 19; g++)); do
  e2e_wait_for_re "Round: 1 {5}Game: $g *\$"
  e2e_type 2
done
e2e_wait_for_re "Round: 1 {5}Game: 20 *\$"
kill -HUP "$(e2e_tournix_pid)"
expect_ended 129
[[ $(pool_files) == "FIELD.DAT " ]] || e2e_fail "files after SIGHUP in round 1: $(pool_files)"

# A real hang-up: the terminal goes away at game 3 of round 1. Here tournix
# is the pane's own process: with a shell in between, the shell's exit would
# orphan tournix's process group, and the signals that the kernel then sends
# make the leak checker of sanitizer builds spin at exit.
tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
E2E_SOCKET="${E2E_SOCKET%-case*}-case$((++CASES))"
find "$E2E_DIR" -mindepth 1 -delete
cp "$DATA/FIELD.DAT" "$E2E_DIR/"
tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$E2E_DIR" \
  "sh -c 'echo \$\$ > hup.pid; exec \"\$0\"' '$TOURNIX_BIN'" || e2e_fail "tmux would not start"
e2e_wait_for "R) Enter the results for round 1"
e2e_keys r
e2e_wait_for_re "Round: 1 {5}Game: 1 *\$"
e2e_type 1
e2e_type 2
e2e_wait_for_re "Round: 1 {5}Game: 3 *\$"
pid=$(cat "$E2E_DIR/hup.pid")
tmux -L "$E2E_SOCKET" kill-server
# Ended once gone or a zombie (an orphan waits for whoever reaps it).
running() { [[ $(ps -o stat= -p "$1") == [^Z]* ]]; }
for ((i = 0; i < 200; i++)); do running "$pid" && sleep 0.05; done
if running "$pid"; then
  kill -KILL "$pid"
  e2e_fail "tournix still runs after the hang-up"
fi
[[ $(pool_files) == "FIELD.DAT hup.pid " ]] || e2e_fail "files after the hang-up: $(pool_files)"
cmp -s "$E2E_DIR/FIELD.DAT" "$DATA/FIELD.DAT" || e2e_fail "FIELD.DAT changed"
echo PASS
