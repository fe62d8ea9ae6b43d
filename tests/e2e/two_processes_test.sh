# Two tournix processes in one pool directory, one adding players with
# option I while the other imports .PIX files with option F: every entry is
# in TOURNIX.DAT exactly once and whole, each process's in its own order. And
# when an append of the one fails, it cuts only its own entry off again, not
# the entries the other added since it opened the file.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/entries_lib.sh"
e2e_setup "$1"
DEMO="$E2E_REPO/demo"
SCRATCH="$E2E_DIR/.scratch"

# The demo pool and `count` .PIX files named P0000.PIX on, for players
# "Player 0000" on; copies of them stay in $SCRATCH/pix.
make_pool() {
  local count=$1 picks i
  find "$E2E_DIR" -mindepth 1 -delete
  mkdir -p "$SCRATCH/pix"
  cp "$DEMO"/*.DAT "$E2E_DIR/"
  picks=$(tail -n +2 "$DEMO/19451002.PIX")
  for ((i = 0; i < count; i++)); do printf 'Player %04d\r\n%s\n' "$i" "$picks"; done >"$SCRATCH/all"
  (cd "$SCRATCH/pix" && split -l 64 -a 4 -d --additional-suffix=.PIX ../all P)
  cp "$SCRATCH"/pix/*.PIX "$E2E_DIR/"
}

# The importer runs in a second window of the same server.
start_importer() {
  tmux -L "$E2E_SOCKET" new-window -d -n importer -c "$E2E_DIR" \
    "env TERM=xterm-256color $(printf %q "$TOURNIX_BIN")"
  wait_in_importer "  Choose an option or hit escape key to exit:"
  tmux -L "$E2E_SOCKET" send-keys -t importer f
}
wait_in_importer() {
  local i
  for ((i = 0; i < 600; i++)); do
    tmux -L "$E2E_SOCKET" capture-pane -p -t importer | grep -qF -- "$1" && return
    sleep 0.05
  done
  e2e_fail "the importer never showed: $1"
}

# Option I up to the question whether the player is satisfied.
enter_player() {
  e2e_wait_for "  Enter the player's name or just hit return to exit: "
  e2e_type "$1"
  e2e_keys Enter
  pick_bracket 1
  e2e_wait_for "  Are you satisfied with all responses for $1? "
}

# I adds five players while F imports 2000 files.
make_pool 2000
e2e_start
e2e_wait_for "  Choose an option or hit escape key to exit:"
e2e_keys i
enter_player "Ann 1"
start_importer
for n in 1 2 3 4 5; do
  e2e_type y
  e2e_keys Enter
  e2e_wait_for "  Player Ann $n added to picks file."
  e2e_type y
  e2e_keys Enter
  ((n < 5)) && enter_player "Ann $((n + 1))"
done
e2e_wait_for "  Enter the player's name or just hit return to exit: "
e2e_keys Enter
wait_in_importer "  Player Player 1999 added to picks file."
ls "$E2E_DIR"/P*.PIX >/dev/null 2>&1 && e2e_fail "files were left after the import"

demo_size=$(stat -c %s "$DEMO/TOURNIX.DAT")
cmp -s <(head -c "$demo_size" "$E2E_DIR/TOURNIX.DAT") "$DEMO/TOURNIX.DAT" ||
  e2e_fail "the entries that were there changed"
tail -c +$((demo_size + 1)) "$E2E_DIR/TOURNIX.DAT" >"$SCRATCH/added"
for n in 1 2 3 4 5; do entry_bytes "Ann $n" 1 1 1 1 1 1 >"$SCRATCH/ann$n"; done
# The entries added are those expected, each whole, in the order of their
# player lines; those come in each process's order, so each entry is there
# once.
mapfile -t order < <(awk 'NR % 64 == 1' "$SCRATCH/added" | tr -d '\r')
((${#order[@]} == 2005)) || e2e_fail "${#order[@]} entries added, not 2005"
files=()
for player in "${order[@]}"; do
  case $player in
    "Ann "[1-5]) files+=("$SCRATCH/ann${player#Ann }") ;;
    "Player "[0-9][0-9][0-9][0-9]) files+=("$SCRATCH/pix/P${player#Player }.PIX") ;;
    *) e2e_fail "an entry for '$player'" ;;
  esac
done
cat "${files[@]}" | cmp -s - "$SCRATCH/added" || e2e_fail "the entries added are not whole"
printf '%s\n' "${order[@]}" | grep '^Ann' | cmp -s - <(printf 'Ann %d\n' 1 2 3 4 5) ||
  e2e_fail "the players added by hand are out of order"
printf '%s\n' "${order[@]}" | grep '^Player' | cmp -s - <(printf 'Player %04d\n' $(seq 0 1999)) ||
  e2e_fail "the imported players are out of order, or not each once"
between=$(printf '%s\n' "${order[@]}" | sed -n '/^Player/,$p' | grep -c '^Ann')
echo "($between of the players added by hand landed among the imported ones)"
tmux -L "$E2E_SOCKET" kill-server

# I under a file size limit opens TOURNIX.DAT; F then adds 50 entries; I's
# next append does not fit.
E2E_SOCKET="$E2E_SOCKET-limit"
make_pool 50
entry_size=$(stat -c %s "$SCRATCH/pix/P0000.PIX")
full=$(($(stat -c %s "$E2E_DIR/TOURNIX.DAT") + 50 * entry_size))
cat "$E2E_DIR/TOURNIX.DAT" "$SCRATCH"/pix/*.PIX >"$SCRATCH/expected"
e2e_start_command prlimit --fsize=$((full + 100)) "$TOURNIX_BIN"
e2e_wait_for "  Choose an option or hit escape key to exit:"
e2e_keys i
enter_player "Ann 1"
start_importer
wait_in_importer "  Player Player 0049 added to picks file."
e2e_type y
e2e_keys Enter
e2e_wait_for "status=101"
e2e_screen | grep -qxF "Runtime error 101 at TOURNIX.DAT." || e2e_fail "no runtime error 101"
cmp -s "$E2E_DIR/TOURNIX.DAT" "$SCRATCH/expected" ||
  e2e_fail "TOURNIX.DAT is not the old entries and the imported ones"
echo PASS
