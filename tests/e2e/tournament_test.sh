# A whole tournament typed into the real binary: the 2023 field set up by
# hand (region 1 typed wrong once and redone, a typo put right), then the six rounds entered
# by choosing each real winner. The files written equal the real data.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
DATA="$E2E_REPO/tests/data/2023"

lines() { tr -d '\r' <"$1"; }
mapfile -t FIELD < <(lines "$DATA/FIELD.DAT")

e2e_start
e2e_wait_for "S) Set up the field of teams"
e2e_keys s
e2e_wait_for "start all over."
e2e_keys x

# Region 1 is typed once with a wrong name and redone with ESC.
type_region() {
  local k=$1 wrong=${2:-} t name prev
  e2e_wait_for "  For region $k:"
  for ((t = 1; t <= 16; t++)); do
    name=${FIELD[(k - 1) * 16 + t - 1]}
    [[ -n $wrong && $t == 5 ]] && name=$wrong
    if ((t % 2)); then
      e2e_wait_for "For region $k, team #$t:"
    else
      e2e_wait_for "For region $k, team #$t (plays $prev):"
    fi
    if [[ $k == 2 && $t == 1 ]]; then  # a typo put right with Backspace
      e2e_type "${name}xy"
      e2e_wait_for "${name}xy"
      e2e_keys BSpace BSpace
    else
      e2e_type "$name"
    fi
    e2e_keys Enter
    prev=$name
  done
  e2e_wait_for "Hit escape to redo this region, or any other key to continue"
}
type_region 1 "Wrong Team"
e2e_wait_for "  Wrong Team"
e2e_keys Escape
type_region 1
e2e_keys Enter
for k in 2 3 4; do
  type_region "$k"
  e2e_keys y
done
e2e_wait_for "Hit any key to continue"
cmp -s "$E2E_DIR/FIELD.DAT" "$DATA/FIELD.DAT" || e2e_fail "FIELD.DAT differs from the data"
e2e_keys x

for ((r = 1; r <= 6; r++)); do
  e2e_wait_for "R) Enter the results for round $r"
  mapfile -t BEFORE < <(lines "$DATA/$([[ $r == 1 ]] && echo FIELD || echo ROUND$((r - 1))).DAT")
  mapfile -t WINNERS < <(lines "$DATA/ROUND$r.DAT")
  e2e_keys r
  for ((g = 1; g <= ${#WINNERS[@]}; g++)); do
    first=${BEFORE[2 * g - 2]} second=${BEFORE[2 * g - 1]}
    e2e_wait_for_re "^ {23}Round: $r {5}Game: $g *\$"
    e2e_wait_for "$(printf '%15s%-24s%s' '' "$first" "$second")"
    # Odd games are chosen with "1" and "2", even ones with "," and ".".
    if ((g % 2)); then choice=(1 2); else choice=("," "."); fi
    if [[ ${WINNERS[g - 1]} == "$first" ]]; then key=${choice[0]}; else key=${choice[1]}; fi
    e2e_type "$key"
  done
  e2e_wait_for "Hit any key to continue"
  e2e_keys x
done
e2e_wait_for "Results are in through round 6"
e2e_keys Escape
e2e_wait_for "status=0"

for f in FIELD ROUND1 ROUND2 ROUND3 ROUND4 ROUND5 ROUND6; do
  cmp -s "$E2E_DIR/$f.DAT" "$DATA/$f.DAT" || e2e_fail "$f.DAT differs from the data"
done
left=$(ls -A "$E2E_DIR" | tr '\n' ' ')
[[ $left == "FIELD.DAT ROUND1.DAT ROUND2.DAT ROUND3.DAT ROUND4.DAT ROUND5.DAT ROUND6.DAT " ]] ||
  e2e_fail "unexpected files in the pool: $left"
echo PASS
