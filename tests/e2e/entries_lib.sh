# Helpers of the end-to-end tests of players' entries; source after lib.sh.
#   pool_from_demo            copy the demo field, results and TOURNIX.DAT
#   pick_round ROUND KEY      pick every game of ROUND with KEY, wait for the
#                             listing, answer y
#   pick_bracket KEY          all six rounds with KEY
#   add_pat_player            option I: "Pat Player" picked with key 1, "y"
#   start_pat_pix             option C: "Pat Player", no tiebreaker, to the
#                             first game
#   entry_bytes NAME C1..C6   an entry's CR LF lines for a bracket picked with
#                             key 1 (first team) or 2 (second team) per round

pool_from_demo() {
  cp "$E2E_REPO/demo/FIELD.DAT" "$E2E_REPO/demo/ROUND1.DAT" "$E2E_REPO/demo/ROUND2.DAT" \
    "$E2E_REPO/demo/TOURNIX.DAT" "$E2E_DIR/"
}

games_in_round() { echo $((64 >> $1)); }

send_round_keys() {
  local round=$1 key=$2 keys=() i
  for ((i = 0; i < $(games_in_round "$round"); i++)); do keys+=("$key"); done
  e2e_keys "${keys[@]}"
}

pick_round() {
  send_round_keys "$1" "$2"
  e2e_wait_for "    Round $1 picks for"
  e2e_type y
  e2e_keys Enter
}

pick_bracket() {
  local r
  for r in 1 2 3 4 5 6; do pick_round "$r" "$1"; done
}

entry_bytes() {
  local name=$1 r g
  shift
  local -a prev cur
  mapfile -t prev < <(tr -d '\r' <"$E2E_REPO/demo/FIELD.DAT")
  printf '%s\r\n' "$name"
  for r in 1 2 3 4 5 6; do
    local choice=${!r}
    cur=()
    for ((g = 0; g < ${#prev[@]} / 2; g++)); do
      if [[ $choice == 1 ]]; then cur+=("${prev[2 * g]}"); else cur+=("${prev[2 * g + 1]}"); fi
    done
    printf '%s\r\n' "${cur[@]}"
    prev=("${cur[@]}")
  done
}

# Waits until the tournix run in the pane has ended and prints its status.
wait_for_status() {
  e2e_wait_for "status=" "${1:-10}"
  e2e_screen | grep -o 'status=[0-9]*' | tail -1 | cut -d= -f2
}

add_pat_player() {
  e2e_keys i
  e2e_wait_for "  Enter the player's name or just hit return to exit: "
  e2e_type "Pat Player"
  e2e_keys Enter
  pick_bracket 1
  e2e_wait_for "  Are you satisfied with all responses for Pat Player? "
  e2e_type y
  e2e_keys Enter
}

start_pat_pix() {
  e2e_keys c
  e2e_wait_for "  Enter your name (first and last)"
  e2e_type "Pat Player"
  e2e_keys Enter
  e2e_wait_for "  Enter the tiebreaker"
  e2e_keys Enter
  e2e_wait_for "  Hit any key to continue ..."
  e2e_keys Space
}
