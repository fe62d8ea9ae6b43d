# SIGTERM, SIGHUP, SIGINT and Ctrl-C end tournix through its exit sequence
# with the terminal restored and status 128 + signal. When the terminal goes
# away, tournix ends too, even if SIGHUP is ignored.
source "$(dirname "$0")/terminal_lib.sh"
require_tmux
copy_demo_pool

# Starts tournix from the shell; its process id goes into t.pid.
start_tournix() {
  rm -f "$E2E_DIR/t.pid"
  type_line "clear; (echo \$BASHPID > t.pid; exec \"$TOURNIX\"); echo status=\$?"
  wait_for_screen "$DEMO_MENU"
  wait_for_file "$E2E_DIR/t.pid"
}

expect_restored() {
  wait_for_text "status=$1"
  wait_for_text "$PROMPT"
  [ "$(pane_format '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
    fail "$2: the terminal was not restored"
  ! screen_text | grep -qF "TOURNIX for DOS" || fail "$2: the menu is still on the screen"
  ! screen_with_colours | grep -q $'\e\\[' || fail "$2: colours are left on the screen"
}

start_shell
for sig in TERM HUP INT; do
  start_tournix
  kill -s "$sig" "$(cat "$E2E_DIR/t.pid")"
  expect_restored $((128 + $(kill -l "$sig"))) "SIG$sig"
done
start_tournix
tx send-keys C-c
expect_restored 130 "Ctrl-C"

# The terminal hangs up (its window is closed) while tournix waits for a key.
process_ended() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null)
  [ -z "$state" ] || [ "${state:0:1}" = Z ]
}
window_shows_menu() { tx capture-pane -p -t "$1" | grep -qF "Results are in through round 2"; }
tx new-window -d -c "$E2E_DIR" -n hangup "sh -c 'echo \$\$ > hup.pid; exec \"$TOURNIX\"'"
wait_for_file "$E2E_DIR/hup.pid"
wait_until "tournix did not start in the second window" window_shows_menu hangup
tx kill-window -t hangup
wait_until "tournix kept running after its terminal hung up" process_ended "$(cat "$E2E_DIR/hup.pid")"

# With SIGHUP ignored, the failing reads end it, with the status of SIGHUP.
cat > "$E2E_DIR/ignored.sh" <<'SCRIPT'
trap '' HUP
bash -c 'echo $$ > ignored.pid; exec "$0"' "$1"
echo "status=$?" > ignored.status
SCRIPT
tx new-window -d -c "$E2E_DIR" -n ignored "sh ignored.sh '$TOURNIX'"
wait_until "tournix did not start in the third window" window_shows_menu ignored
tx kill-window -t ignored
wait_for_file "$E2E_DIR/ignored.status"
[ "$(cat "$E2E_DIR/ignored.status")" = status=129 ] ||
  fail "with SIGHUP ignored, a hang-up ended tournix with $(cat "$E2E_DIR/ignored.status")"
echo "PASS: $E2E_NAME"
