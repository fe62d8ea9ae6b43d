# Shared helpers of the end-to-end tests: each test runs the real binary in
# a tmux pane of 80x25 on a private server socket, in a temporary pool
# directory of its own.
#
# Usage in a test:  source "$(dirname "$0")/lib.sh"; e2e_setup "$1"
#   e2e_start [args...]      start tournix in the pool directory
#   e2e_keys KEYS...         tmux send-keys (names like Escape, Enter, Up)
#   e2e_type TEXT            literal text
#   e2e_wait_for TEXT [secs] wait until the pane shows TEXT
#   e2e_wait_for_re RE [secs] the same for an extended regular expression
#   e2e_screen               the pane's text now
#   e2e_fail MESSAGE         fail the test with the screen shown

set -u

e2e_setup() {
  TOURNIX_BIN=$(readlink -f "$1")
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 0
  fi
  E2E_SOCKET="tournix-e2e-$$-$RANDOM"
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tournix-e2e.XXXXXX")
  E2E_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  rm -rf "$E2E_DIR"
}

# Starts a shell in the pane; tournix runs in it so that its exit status and
# the shell's screen after it can be seen.
e2e_start() { e2e_start_command "$TOURNIX_BIN" "$@"; }

# Runs a command line in a shell in the pane, then prints its status.
e2e_start_command() {
  local cmd=""
  for a in "$@"; do cmd+=" $(printf '%q' "$a")"; done
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$E2E_DIR" \
    "env -u TMUX TERM=xterm-256color PS1='$ ' bash --norc --noprofile -i" \
    || e2e_fail "tmux would not start"
  tmux -L "$E2E_SOCKET" set-option -g status off >/dev/null
  e2e_wait_for '$' 10
  tmux -L "$E2E_SOCKET" send-keys -l "clear;$cmd; echo \"status=\$?\""
  tmux -L "$E2E_SOCKET" send-keys Enter
}

e2e_keys() { tmux -L "$E2E_SOCKET" send-keys "$@"; }
e2e_type() { tmux -L "$E2E_SOCKET" send-keys -l "$1"; }
e2e_screen() { tmux -L "$E2E_SOCKET" capture-pane -p; }
e2e_screen_sgr() { tmux -L "$E2E_SOCKET" capture-pane -p -e; }

e2e_wait_for() {
  local text=$1 secs=${2:-10} i
  # capture-pane drops the blanks at the end of a row, so a prompt's
  # trailing blank can never be seen.
  text=${text%"${text##*[! ]}"}
  for ((i = 0; i < secs * 20; i++)); do
    if e2e_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "timed out waiting for: $text"
}

e2e_fail() {
  echo "FAIL: $1" >&2
  echo "---- screen ----" >&2
  e2e_screen >&2 2>/dev/null || true
  echo "----------------" >&2
  exit 1
}

# Like e2e_wait_for, for an extended regular expression matched per line.
e2e_wait_for_re() {
  local re=$1 secs=${2:-10} i
  for ((i = 0; i < secs * 20; i++)); do
    if e2e_screen | grep -qE -- "$re"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "timed out waiting for /$re/"
}
