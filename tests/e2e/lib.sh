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
#
# For a shell in the pane that several command lines are typed into:
#   e2e_start_shell [VAR=value...]  a plain bash with the prompt $E2E_PROMPT
#   e2e_type_line TEXT       literal text, then Enter
#   e2e_wait_for_screen TEXT [secs] wait until the pane shows exactly TEXT
#   e2e_wait_until WHAT CMD...  wait until CMD succeeds, else fail with WHAT
#   e2e_wait_for_file FILE   wait until FILE exists and is not empty
#   e2e_screen_colours       the pane's text with its colours, blanks kept
#   e2e_colours_throughout SGR  the pane starts with SGR, then never changes
#   e2e_pane_format FORMAT   a tmux format of the pane (#{cursor_x}, ...)
# A test without tmux starts with e2e_setup_no_tmux instead of e2e_setup. A
# tournix whose process id a test wrote into $E2E_DIR/*.pid is killed at the
# end, should a failed test leave it running. Every tmux server of the test,
# whatever name its socket has, lives in a directory of the test's own
# (TMUX_TMPDIR): at the end, however the test ends, each is killed and the
# directory removed, and the test fails if a server would not go.

set -u

# Seconds a wait may take by default: generous, for slow machines and the
# sanitizer build; a passing test never waits this long.
E2E_TIMEOUT=${E2E_TIMEOUT:-30}

e2e_setup() {
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 0
  fi
  e2e_setup_no_tmux "$1"
}

e2e_setup_no_tmux() {
  TOURNIX_BIN=$(readlink -f "$1")
  E2E_SOCKET="tournix-e2e-$$-$RANDOM"
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tournix-e2e.XXXXXX")
  E2E_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  # Not inside E2E_DIR: tests empty and list that directory. tmux itself
  # never removes its socket.
  TMUX_TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/tournix-tmux.XXXXXX")
  export TMUX_TMPDIR
  trap e2e_cleanup EXIT
  # A test stopped by a signal still cleans up (the EXIT trap runs).
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

e2e_cleanup() {
  local pid_file pid
  for pid_file in "$E2E_DIR"/*.pid; do
    [ -s "$pid_file" ] || continue
    pid=$(cat "$pid_file")
    if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$TOURNIX_BIN" ]; then
      kill -KILL "$pid"
    fi
  done
  e2e_kill_tmux_servers || exit 1
  rm -rf "$E2E_DIR"
}

# Kills every tmux server whose socket is in the test's TMUX_TMPDIR, waits
# until each is gone and removes the directory; false, with a message, if a
# server outlives it.
e2e_kill_tmux_servers() {
  [ -n "${TMUX_TMPDIR:-}" ] && [ -d "$TMUX_TMPDIR" ] || return 0
  local socket pid pids=() i
  for socket in "$TMUX_TMPDIR"/tmux-*/*; do
    [ -S "$socket" ] || continue
    pid=$(tmux -S "$socket" display-message -p '#{pid}' 2>/dev/null) && pids+=("$pid")
    tmux -S "$socket" kill-server >/dev/null 2>&1 || true
  done
  for pid in "${pids[@]}"; do
    for ((i = 0; i < 100; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "FAIL: tmux server $pid is still running after the test" >&2
      return 1
    fi
  done
  rm -rf "$TMUX_TMPDIR"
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
  local text=$1 secs=${2:-$E2E_TIMEOUT} i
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
  local re=$1 secs=${2:-$E2E_TIMEOUT} i
  for ((i = 0; i < secs * 20; i++)); do
    if e2e_screen | grep -qE -- "$re"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "timed out waiting for /$re/"
}

E2E_PROMPT='e2e>'
# Starts a plain bash without history in the pane, in the pool directory,
# with the prompt "e2e> "; VAR=value arguments go into its environment (the
# terminal's type is tmux's own unless TERM is given).
e2e_start_shell() {
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$E2E_DIR" \
    env HOME="$E2E_DIR" HISTFILE= PATH="$PATH" PS1="$E2E_PROMPT " "$@" bash --norc --noprofile \
    || e2e_fail "tmux would not start"
  e2e_wait_for "$E2E_PROMPT"
}

e2e_type_line() {
  e2e_type "$1"
  e2e_keys Enter
}

# Waits until the pane's rows, joined by newlines, are exactly TEXT; the
# blank rows at the bottom do not count.
e2e_wait_for_screen() {
  local text=$1 secs=${2:-$E2E_TIMEOUT} i
  for ((i = 0; i < secs * 20; i++)); do
    if [ "$(e2e_screen)" = "$text" ]; then return 0; fi
    sleep 0.05
  done
  echo "---- expected ----" >&2
  printf '%s\n' "$text" >&2
  e2e_fail "the screen never became the expected one"
}

# Waits up to E2E_TIMEOUT seconds until the command given succeeds.
e2e_wait_until() {
  local what=$1 i
  shift
  for ((i = 0; i < E2E_TIMEOUT * 20; i++)); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "$what"
}

e2e_wait_for_file() { e2e_wait_until "$1 never appeared" test -s "$1"; }

# Unlike e2e_screen_sgr, the blanks at the ends of rows are kept, with their
# colours.
e2e_screen_colours() { tmux -L "$E2E_SOCKET" capture-pane -p -e -N; }

# True when the pane starts with the SGR sequence given and changes colours
# nowhere after it.
e2e_colours_throughout() {
  local colours
  colours=$(e2e_screen_colours)
  [ "${colours:0:${#1}}" = "$1" ] && ! grep -q $'\e\\[' <<<"${colours:${#1}}"
}
E2E_WHITE_ON_RED=$'\e[97m\e[41m' # bright white on red, as tmux-256color shows it

e2e_pane_format() { tmux -L "$E2E_SOCKET" display-message -p "$1"; }

# The menu of the demo pool (results through round 2).
E2E_DEMO_MENU='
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

# The tournix process started from the pane's shell.
e2e_tournix_pid() { ps -o pid= --ppid "$(e2e_pane_format '#{pane_pid}')" | tr -d ' '; }

# Every name below DIR (default: the test directory) with its type, size and
# mode, then the checksum of every file, leaving out a ".scratch" folder:
# two equal states mean that nothing was written.
e2e_pool_state() {
  local dir=${1:-$E2E_DIR}
  (cd "$dir" && find . -mindepth 1 -path ./.scratch -prune -o -printf '%P %y %s %m\n' | sort &&
    find . -path ./.scratch -prune -o -type f -exec sha1sum {} + | sort -k2)
}

# Option S from the menu: past the instructions, then the 64 teams "R<k> T<t>"
# region by region, each region accepted.
e2e_type_field() {
  e2e_keys s
  e2e_wait_for "start all over."
  e2e_keys x
  local k
  for ((k = 1; k <= 4; k++)); do
    e2e_type_region "$k"
    e2e_keys y
  done
}

# Types the 16 teams of region k, named "R<k> T<t>", and waits for its check.
e2e_type_region() {
  local k=$1 t
  e2e_wait_for "  For region $k:"
  for ((t = 1; t <= 16; t++)); do
    e2e_type "R$k T$t"
    e2e_keys Enter
  done
  e2e_wait_for "Hit escape to redo this region"
}
