# Team names, player lines and synonyms that hold escape sequences and other
# control bytes (and C1 controls, as UTF-8 and as single bytes) are shown as
# visible text on every screen that shows them: the game choice screen, the
# region check, the round listings, the import lines, the three reports on
# the screen, the inconsistency message and its repeat after exit. The
# terminal's title, colours, cursor and modes never change.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/entries_lib.sh"
e2e_setup "$1"
DEMO="$E2E_REPO/demo"
SCRATCH="$E2E_DIR/.scratch"

# The demo's first eight teams renamed, each name with what it would do to a
# terminal that took it raw, and the text that shows instead: a substitute
# for each control byte (character 7 rings the bell and shows nothing).
FROM=(Purdue "Fairleigh Dickinson" Memphis "Florida Atlantic" Duke "Oral Roberts" Tennessee Louisiana)
TO=($'\e]2;PWNED\a' $'\e[31;42mRed' $'\e[?25l\e[?1049l' $'\e[4h\e[5;9r\ec' $'\e[?1000h\e[?1h\e='
  $'\xc2\x9b7m\x9b7m C1' $'ab\t\x01\x0b\x0c\x7fX' $'\e[2 q\e[8;5;5t')
SHOWN=('?]2;PWNED' '?[31;42mRed' '?[?25l?[?1049l' '?[4h?[5;9r?c' '?[?1000h?[?1h?='
  '?7m?7m C1' 'ab?????X' '?[2 q?[8;5;5t')
PLAYER=$'Eve \e]0;PWNED\a\e[7m\e[?25l\xc2\x9b5m\x9b5m\e[?1049l\ec end'
# The standings keep its first 32 bytes: as many as fit on the row.
PLAYER_SHOWN_32='Eve ?]0;PWNED?[7m?[?25l?5m?5m'

# Copies a pool file, each line that is one of the eight team names renamed.
rename_teams() {
  E2E_FROM=$(printf '%s\n' "${FROM[@]}") E2E_TO=$(printf '%s\n' "${TO[@]}") LC_ALL=C awk '
    BEGIN {
      RS = "\r\n"; ORS = "\r\n"
      n = split(ENVIRON["E2E_FROM"], from, "\n"); split(ENVIRON["E2E_TO"], to, "\n")
      for (i = 1; i <= n; i++) name[from[i]] = to[i]
    }
    { print ($0 in name) ? name[$0] : $0 }' "$1" >"$2"
}

# The demo pool with the teams renamed, two of its entries and the player
# above on a third,
# synonyms that are escape sequences, a .PIX file that is rejected at a
# pick made of them, and one ready to be added later.
make_pool() {
  find "$E2E_DIR" -mindepth 1 -delete
  mkdir "$SCRATCH"
  local f
  for f in FIELD ROUND1 ROUND2 WEIGHTS; do rename_teams "$DEMO/$f.DAT" "$E2E_DIR/$f.DAT"; done
  rename_teams "$DEMO/14302215.PIX" "$SCRATCH/valid"
  { head -n 128 "$DEMO/TOURNIX.DAT"; printf '%s\r\n' "$PLAYER"; tail -n +2 "$SCRATCH/valid"; } \
    >"$SCRATCH/picks"
  rename_teams "$SCRATCH/picks" "$E2E_DIR/TOURNIX.DAT"
  printf '%s\r\n' $'\e]2;SYN\a' $'\e]2;SYN\e[32mwon' $'\e]2;SYN\xc2\x9d0;OSC\xc2\x9c' \
    >"$E2E_DIR/SYNONYMS.DAT"
  { printf '%s\r\n' $'Rex \e]2;PIX\a\e[33m' $'\e[?1049lbogus\e]2;X\a'; tail -n +3 "$SCRATCH/valid"; } \
    >"$E2E_DIR/REJECT.PIX"
  { printf '%s\r\n' $'Val \e[5m\e]0;V\a'; tail -n +2 "$SCRATCH/valid"; } >"$SCRATCH/VALID.PIX"
}

STATE_FORMAT='#{pane_title}|#{alternate_on} #{cursor_flag} #{insert_flag} #{keypad_cursor_flag}'
STATE_FORMAT+=' #{keypad_flag} #{mouse_any_flag} #{mouse_standard_flag} #{mouse_button_flag}'
STATE_FORMAT+=' #{mouse_all_flag} #{mouse_sgr_flag} #{origin_flag} #{wrap_flag}'
STATE_FORMAT+=' #{scroll_region_upper} #{scroll_region_lower} #{pane_width}x#{pane_height}'
terminal_state() { e2e_pane_format "$STATE_FORMAT"; }

# Waits for each text on the screen, then checks that the terminal is in the
# state it had on the first menu, with no colours but the program's own.
check_screen() {
  local what=$1 text
  shift
  for text; do e2e_wait_for "$text"; done
  [[ $(terminal_state) == "$RUNNING" ]] ||
    e2e_fail "$what: the terminal's state became: $(terminal_state) (was $RUNNING)"
  e2e_screen_sgr | grep -o $'\e\\[[0-9;]*m' | grep -qvxF -e $'\e[97m' -e $'\e[41m' -e $'\e[39m' &&
    e2e_fail "$what: colours other than white on red"
  return 0
}

# The shell's terminal after the program: as it was before, no colours.
check_after_exit() {
  [[ $(terminal_state) == "$SHELL_STATE" ]] ||
    e2e_fail "$1: after exit the terminal's state is: $(terminal_state) (was $SHELL_STATE)"
  e2e_screen_sgr | grep -q $'\e\\[' && e2e_fail "$1: colours left after exit"
  return 0
}

start() {
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  E2E_SOCKET="${E2E_SOCKET%-run*}-run$1"
  e2e_start_command true
  e2e_wait_for "status=0"
  SHELL_STATE=$(terminal_state)
  e2e_type "clear; LC_ALL=C.UTF-8 $(printf %q "$TOURNIX_BIN"); echo ended=\$?"
  e2e_keys Enter
}

make_pool
start 1
e2e_wait_for "  Choose an option or hit escape key to exit:"
RUNNING=$(terminal_state)

e2e_keys r
check_screen "the game choice screen" "Round: 3     Game: 1" "${SHOWN[3]}" "${SHOWN[6]}"
e2e_keys 1 1 1 1 1 1 1 1
e2e_wait_for "  Hit any key to continue ..."
e2e_keys Space

e2e_wait_for "  Choose an option or hit escape key to exit:"
e2e_keys i
e2e_wait_for "  Enter the player's name or just hit return to exit: "
e2e_type $'Ivy \xc2\x9b7m\xc2\x9d0;T\xc2\x9c'
e2e_keys Enter
check_screen "a game of a player's bracket" "Player: Ivy ?7m?0;T?" "${SHOWN[0]}" "${SHOWN[1]}"
send_round_keys 1 1
check_screen "the round listing" "    Round 1 picks for Ivy ?7m?0;T?" "${SHOWN[0]}" "${SHOWN[2]}" \
  "${SHOWN[4]}" "${SHOWN[6]}"
e2e_type y
e2e_keys Enter
for r in 2 3 4 5 6; do pick_round "$r" 1; done
e2e_wait_for "  Are you satisfied with all responses for Ivy ?7m?0;T?? "
e2e_type n
e2e_keys Enter
e2e_type n
e2e_keys Enter
check_screen "the entry declined" "  Player Ivy ?7m?0;T? NOT added to picks file."
e2e_keys Space

e2e_wait_for "  Choose an option or hit escape key to exit:"
e2e_keys f
check_screen "a rejected import" "  Hit any key to continue ..." \
  "  with the winner being ?[?1049lbogus?]2;X" "  This makes no sense to me - rejecting Rex ?]2;PIX?[33m"
e2e_keys Space
cp "$SCRATCH/VALID.PIX" "$E2E_DIR/"
e2e_wait_for "  Choose an option or hit escape key to exit:"
e2e_keys f
check_screen "an import" "  Hit any key to continue ..." "  Player Val ?[5m?]0;V added to picks file."
e2e_keys Space

for report in p g a; do
  e2e_wait_for "  Choose an option or hit escape key to exit:"
  e2e_keys "$report"
  e2e_wait_for "  Send report to: "
  e2e_keys Enter
  case $report in
    p) shown=("so far) $PLAYER_SHOWN_32") ;;
    g) shown=("  ${SHOWN[3]} ?]2;SYN") ;;
    a) shown=("${SHOWN[0]}         ${SHOWN[6]}") ;;
  esac
  check_screen "report $report on the screen" "  Hit any key to continue ..." "${shown[@]}"
  e2e_keys Space
done
e2e_wait_for "  Choose an option or hit escape key to exit:"
e2e_keys Escape
e2e_wait_for "ended=0"
check_after_exit "the first run"

# A winner that did not play the game: the message names them all, on the
# screen and again after exit.
make_pool
rename_teams <(sed '1s/.*/Duke\r/' "$DEMO/ROUND1.DAT") "$E2E_DIR/ROUND1.DAT"
start 2
e2e_wait_for "ended=0"
e2e_wait_for "  The results file for round 1 contains inconsistent data!"
e2e_wait_for "  In the game between ${SHOWN[0]} and ${SHOWN[1]},"
e2e_wait_for "  the results file indicates the winner is ${SHOWN[4]}."
check_after_exit "the inconsistency message"

# The region check shows the names typed, C1 controls among them.
find "$E2E_DIR" -mindepth 1 -delete
start 3
e2e_wait_for "  Choose an option or hit escape key to exit:"
RUNNING=$(terminal_state)
e2e_keys s
e2e_wait_for "start all over."
e2e_keys x
for ((t = 1; t <= 16; t++)); do
  e2e_type $'\xc2\x9b7m\xc2\x9d2;T'"$t"$'\xc2\x9c'
  e2e_keys Enter
done
check_screen "the region check" "Hit escape to redo this region" "  ?7m?2;T16?"
tmux -L "$E2E_SOCKET" kill-server
echo PASS
