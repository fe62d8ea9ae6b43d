# SIGTERM, SIGHUP, SIGINT and Ctrl-C end tournix through its exit sequence
# with the terminal restored and status 128 + signal. When the terminal goes
# away, tournix ends too, even if SIGHUP is ignored.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"

# Starts tournix from the shell; its process id goes into t.pid.
start_tournix() {
  rm -f "$E2E_DIR/t.pid"
  e2e_type_line "clear; (echo \$BASHPID > t.pid; exec \"$TOURNIX_BIN\"); echo status=\$?"
  e2e_wait_for_screen "$E2E_DEMO_MENU"
  e2e_wait_for_file "$E2E_DIR/t.pid"
}

expect_restored() {
  e2e_wait_for "status=$1"
  e2e_wait_for "$E2E_PROMPT"
  [ "$(e2e_pane_format '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
    e2e_fail "$2: the terminal was not restored"
  ! e2e_screen | grep -qF "TOURNIX for DOS" || e2e_fail "$2: the menu is still on the screen"
  ! e2e_screen_colours | grep -q $'\e\\[' || e2e_fail "$2: colours are left on the screen"
}

e2e_start_shell
for sig in TERM HUP INT; do
  start_tournix
  kill -s "$sig" "$(cat "$E2E_DIR/t.pid")"
  expect_restored $((128 + $(kill -l "$sig"))) "SIG$sig"
done
start_tournix
e2e_keys C-c
expect_restored 130 "Ctrl-C"

# The terminal hangs up (its window is closed) while tournix waits for a key.
process_ended() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null)
  [ -z "$state" ] || [ "${state:0:1}" = Z ]
}
window_shows_menu() { tmux -L "$E2E_SOCKET" capture-pane -p -t "$1" | grep -qF "Results are in through round 2"; }
tmux -L "$E2E_SOCKET" new-window -d -c "$E2E_DIR" -n hangup "sh -c 'echo \$\$ > hup.pid; exec \"$TOURNIX_BIN\"'"
e2e_wait_for_file "$E2E_DIR/hup.pid"
e2e_wait_until "tournix did not start in the second window" window_shows_menu hangup
tmux -L "$E2E_SOCKET" kill-window -t hangup
e2e_wait_until "tournix kept running after its terminal hung up" process_ended "$(cat "$E2E_DIR/hup.pid")"

# With SIGHUP ignored, the failing reads end it, with the status of SIGHUP.
cat > "$E2E_DIR/ignored.sh" <<'SCRIPT'
trap '' HUP
bash -c 'echo $$ > ignored.pid; exec "$0"' "$1"
echo "status=$?" > ignored.status
SCRIPT
tmux -L "$E2E_SOCKET" new-window -d -c "$E2E_DIR" -n ignored "sh ignored.sh '$TOURNIX_BIN'"
e2e_wait_until "tournix did not start in the third window" window_shows_menu ignored
tmux -L "$E2E_SOCKET" kill-window -t ignored
e2e_wait_for_file "$E2E_DIR/ignored.status"
[ "$(cat "$E2E_DIR/ignored.status")" = status=129 ] ||
  e2e_fail "with SIGHUP ignored, a hang-up ended tournix with $(cat "$E2E_DIR/ignored.status")"
echo PASS
