# Keys typed before a question that guards data do not answer it: the
# satisfied questions of option I, the offer to create a new picks file, and
# the region check of option S. A pasted list of names never spreads a line
# over two prompts.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

# The answer typed ahead stays off the screen and the question waits.
waits_unanswered() {
  local question=${1% }
  e2e_wait_for "$question"
  sleep 0.3
  [ "$(e2e_screen | grep -F -- "$question")" = "$question" ] ||
    e2e_fail "the keys typed ahead answered: $question"
}

e2e_start_shell
# No picks file yet: "y" and Enter typed with the I would create one.
cp "$E2E_REPO/demo/FIELD.DAT" "$E2E_REPO/demo/ROUND1.DAT" "$E2E_DIR/"
e2e_type_line "\"$TOURNIX_BIN\"; echo status=\$?"
e2e_wait_for "Choose an option"
e2e_keys i y Enter
waits_unanswered "  Should I try creating a new one? "
e2e_type_line n
e2e_wait_for "Hit any key to continue"
[ ! -e "$E2E_DIR/TOURNIX.DAT" ] || e2e_fail "a picks file was created"

# A round picked with its answer typed behind the last pick.
e2e_keys Space
e2e_wait_for "Choose an option"
e2e_keys i y Enter
e2e_wait_for "Should I try creating a new one?"
e2e_type_line y
e2e_wait_for "Enter the player's name"
e2e_type_line "Pat"
e2e_wait_for "Round: 1     Game: 1"
keys=()
for ((g = 0; g < 32; g++)); do keys+=(1); done
e2e_keys "${keys[@]}" y Enter
waits_unanswered "  Are you satisfied that these picks are entered correctly? "
e2e_keys C-c
e2e_wait_for "status=130"

# Option S: seventeen names pasted; the last neither answers the check of
# region 1 nor reaches a prompt of region 2.
rm -f "$E2E_DIR"/*.DAT
e2e_type_line "clear; \"$TOURNIX_BIN\"; echo status=\$?"
e2e_wait_for "S) Set up the field of teams"
e2e_keys s
e2e_wait_for "start all over."
e2e_keys x
e2e_wait_for "  For region 1:"
names=""
for ((t = 1; t <= 17; t++)); do names+="Team Number $t Of Region One"$'\n'; done
tmux -L "$E2E_SOCKET" set-buffer -- "$names"
tmux -L "$E2E_SOCKET" paste-buffer
e2e_wait_for "Hit escape to redo this region"
sleep 0.3
e2e_wait_for "  Team Number 16 Of R"
e2e_screen | grep -q "For region 2" && e2e_fail "the 17th name answered the region check"
e2e_keys Enter
e2e_wait_for_re '^  For region 2, team #1: *$'
e2e_keys C-c
e2e_wait_for "status=130"
echo PASS
