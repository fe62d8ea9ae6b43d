# Shared helpers of the terminal driver's end-to-end tests. A test sources this file with the
# tournix binary as its first argument; it gets a private temporary directory
# ($E2E_DIR) and a private tmux server, both removed when it ends.
set -u

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: bash $0 path/to/tournix" >&2
  exit 2
fi
TOURNIX=$(realpath "$1")
E2E_NAME=$(basename "$0" .sh)
E2E_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tournix-e2e.XXXXXX")
E2E_SOCKET="tournix-$E2E_NAME-$$"
E2E_TIMEOUT=${E2E_TIMEOUT:-30}  # seconds to wait for the screen to show something

# A tournix whose id a test wrote into $E2E_DIR/*.pid is ended too, should a
# failed test leave one running.
e2e_cleanup() {
  local pid_file pid
  for pid_file in "$E2E_DIR"/*.pid; do
    [ -s "$pid_file" ] || continue
    pid=$(cat "$pid_file")
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$TOURNIX" ] && kill -KILL "$pid"
  done
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

# Ends the test successfully when tmux is not installed.
require_tmux() {
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: $E2E_NAME needs tmux, which is not installed"
    exit 0
  fi
}

tx() { tmux -L "$E2E_SOCKET" "$@"; }

# Fails the test, showing the pane if there is one.
fail() {
  echo "FAIL: $E2E_NAME: $*" >&2
  if tx has-session 2>/dev/null; then
    echo "--- the screen:" >&2
    tx capture-pane -p >&2
    echo "---" >&2
  fi
  exit 1
}

# Copies the demo pool into the test directory.
copy_demo_pool() { cp "$E2E_SOURCE_DIR"/demo/*.DAT "$E2E_DIR"/; }

PROMPT='e2e>'
# Starts an 80x25 pane running a plain bash in the test directory, with the
# prompt "e2e> ". Extra arguments are VAR=value settings for its environment.
start_shell() {
  tx -f /dev/null new-session -d -x 80 -y 25 -c "$E2E_DIR" \
    env HOME="$E2E_DIR" HISTFILE= PATH="$PATH" PS1="$PROMPT " "$@" bash --norc --noprofile ||
    fail "tmux did not start"
  wait_for_text "$PROMPT"
}

# Types a command line into the pane's shell and presses Enter.
type_line() {
  tx send-keys -l "$1"
  tx send-keys Enter
}

screen_text() { tx capture-pane -p; }
# With -N the blanks at the ends of rows are kept, with their colours.
screen_with_colours() { tx capture-pane -p -e -N; }
# Row n (1-based) of the pane.
screen_row() { tx capture-pane -p | sed -n "${1}p"; }
pane_format() { tx display-message -p "$1"; }

# Waits until the pane shows `text` somewhere.
wait_for_text() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  while ! screen_text | grep -qF -- "$1"; do
    [ $SECONDS -lt $deadline ] || fail "the screen never showed: $1"
    sleep 0.1
  done
}

# Waits until the pane shows exactly `expected` (rows joined by newlines;
# trailing blank rows do not count).
wait_for_screen() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  while [ "$(screen_text)" != "$1" ]; do
    if [ $SECONDS -ge $deadline ]; then
      echo "--- expected:" >&2
      printf '%s\n' "$1" >&2
      fail "the screen never became the expected one"
    fi
    sleep 0.1
  done
}

# True when the pane starts with the SGR sequence `first` and changes colours
# nowhere after it.
colours_throughout() {
  local colours
  colours=$(screen_with_colours)
  [ "${colours:0:${#1}}" = "$1" ] && ! grep -q $'\e\\[' <<<"${colours:${#1}}"
}
WHITE_ON_RED=$'\e[97m\e[41m'  # bright white on red, as tmux-256color shows it

# Waits until the command given succeeds; `what` says what was awaited.
wait_until() {
  local what=$1 deadline=$((SECONDS + E2E_TIMEOUT))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "$what"
    sleep 0.1
  done
}

# Waits until `file` exists and is not empty.
wait_for_file() { wait_until "$1 never appeared" test -s "$1"; }

# The menu of the demo pool (results through round 2).
DEMO_MENU='
  TOURNIX for DOS - version 94-01

  Results are in through round 2

  Choose an option or hit escape key to exit:

  POOL MANAGEMENT:                   REPORTS:

  W) Modify weights                  G) Report Game Results
  I) Add a player interactively      P) Report Pool Results
  F) Add players from PIX files      A) Report All Picks
         in current directory
  R) Enter the results for round 3

  PLAYER OPTIONS:

  C) Create a .PIX file of your picks'
