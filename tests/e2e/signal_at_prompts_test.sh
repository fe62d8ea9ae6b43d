# SIGHUP, SIGTERM and SIGINT at a prompt of every option end tournix with
# status 128 + signal, the terminal restored, and no file of the pool
# written: not one half written, and no temporary left behind. (Option C
# makes its empty .PIX file before the picks; that one stays empty.)
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/entries_lib.sh"
e2e_setup "$1"
DEMO="$E2E_REPO/demo"

CASES=0
# A server of its own for each case, on the demo pool (with "nopicks"
# without TOURNIX.DAT, with "empty" no files at all).
start_case() {
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  E2E_SOCKET="${E2E_SOCKET%-case*}-case$((++CASES))"
  find "$E2E_DIR" -mindepth 1 -delete
  if [[ $1 != empty ]]; then
    cp "$DEMO"/*.DAT "$DEMO/19451002.PIX" "$E2E_DIR/"
    [[ $1 == nopicks ]] && rm "$E2E_DIR/TOURNIX.DAT"
  fi
  e2e_start
  e2e_wait_for "  Choose an option or hit escape key to exit:"
}



# Each brings its option to a prompt that waits for the keyboard.
at_team_prompt() {
  e2e_keys s
  e2e_wait_for "start all over."
  e2e_keys x
  e2e_wait_for "  For region 1, team #1: "
  e2e_type "Half a na"
}
at_game_of_round() {
  e2e_keys r
  e2e_wait_for "Round: 3     Game: 1"
  e2e_keys 1 2 1
  e2e_wait_for "Round: 3     Game: 4"
}
at_weight_prompt() {
  e2e_keys w
  local r
  for r in 1 2 3; do
    e2e_wait_for "  Enter an integer value for round $r: "
    e2e_type "$r"
    e2e_keys Enter
  done
  e2e_wait_for "  Enter an integer value for round 4: "
}
at_bracket_game() {
  e2e_keys i
  e2e_wait_for "  Enter the player's name or just hit return to exit: "
  e2e_type "Pat Player"
  e2e_keys Enter
  pick_round 1 2
  e2e_wait_for "Round: 2     Game: 1"
}
at_pix_bracket_game() {
  start_pat_pix
  pick_round 1 1
  e2e_wait_for "Round: 2     Game: 1"
}
at_create_question() {
  e2e_keys f
  e2e_wait_for "  Should I try creating a new one? "
}
at_destination() {
  e2e_keys "$1"
  e2e_wait_for "  Send report to: "
  e2e_type "REPORT.TXT"
}
at_standings_destination() { at_destination p; }
at_game_results_destination() { at_destination g; }
at_all_picks_destination() { at_destination a; }
at_pause() {
  e2e_keys i
  e2e_wait_for "  Enter the player's name or just hit return to exit: "
  e2e_keys Enter
  e2e_wait_for "  Hit any key to continue ..."
}

# The terminal is back as the shell had it: the main screen, no colours
# left, the cursor shown, cooked mode with echo.
expect_restored() {
  local what=$1
  [[ $(e2e_pane_format '#{alternate_on} #{cursor_flag}') == "0 1" ]] ||
    e2e_fail "$what: the terminal was not restored"
  e2e_screen_sgr | grep -q $'\e\\[[0-9;]*4[0-7]m' && e2e_fail "$what: colours left on the screen"
  e2e_type "stty -a | tr ' ;' '\\n\\n' | grep -xE -- '-(icanon|echo|isig|icrnl|opost)' | wc -l | sed 's/^/raw=/'"
  e2e_keys Enter
  e2e_wait_for_re "^raw=[0-9]+$"
  e2e_screen | grep -qx "raw=0" || e2e_fail "$what: terminal modes not restored"
}

for prompt in at_team_prompt at_game_of_round at_weight_prompt at_bracket_game \
  at_pix_bracket_game at_create_question at_standings_destination \
  at_game_results_destination at_all_picks_destination at_pause; do
  pool=demo
  [[ $prompt == at_team_prompt ]] && pool=empty
  [[ $prompt == at_create_question ]] && pool=nopicks
  for sig in HUP TERM INT; do
    what="SIG$sig $prompt"
    start_case "$pool"
    before=$(e2e_pool_state)
    "$prompt"
    if [[ $prompt == at_pix_bracket_game ]]; then before=$(e2e_pool_state); fi
    kill -s "$sig" "$(e2e_tournix_pid)"
    e2e_wait_for_re "^status=[0-9]+$"
    e2e_screen | grep -qx "status=$((128 + $(kill -l "$sig")))" ||
      e2e_fail "$what: not the status of the signal"
    expect_restored "$what"
    [[ $(e2e_pool_state) == "$before" ]] ||
      e2e_fail "$what: the pool changed: $(diff <(echo "$before") <(e2e_pool_state))"
  done
done
echo PASS
