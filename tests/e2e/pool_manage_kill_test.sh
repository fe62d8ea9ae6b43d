# tournix-pool's commands that change a pool, killed with SIGKILL at random
# moments, 20 runs each: after the next writer, every file of the pool is as
# before the command or every file as after it (team rename, entry remove,
# entry rename, result of a game and of the last game of a round, result
# --correct --clear-later, result --undo), and an import run again adds
# every entry exactly once (entry import); the health check finds nothing
# either way.
source "$(dirname "$0")/lib.sh"
e2e_setup_no_tmux "$1"
POOL_BIN="$(dirname "$TOURNIX_BIN")/tournix-pool"
[[ -x $POOL_BIN ]] || e2e_fail "no tournix-pool beside $TOURNIX_BIN"
DEMO="$E2E_REPO/demo"
RUNS=${KILL_RUNS:-20}
WORK="$E2E_DIR/pool"
SCRATCH="$E2E_DIR/scratch"
mkdir -p "$SCRATCH"

# The demo pool with its entries 5 times over and 8 waiting .PIX files, one
# of them damaged.
make_pool() {
  rm -rf "$WORK"
  mkdir -p "$WORK"
  cp "$DEMO"/*.DAT "$WORK/"
  for i in 1 2 3 4 5; do cat "$DEMO/TOURNIX.DAT"; done >"$WORK/TOURNIX.DAT"
  local picks i
  picks=$(tail -n +2 "$DEMO/19451002.PIX" | tr -d '\r')
  for i in 1 2 3 4 5 6 7; do
    { printf 'Waiting %d [13%d]\r\n' "$i" "$i"; printf '%s\n' "$picks" | sed 's/$/\r/'; } \
      >"$WORK/3000000$i.PIX"
  done
  printf 'Damaged\r\nNobody\r\n' >"$WORK/39999999.PIX"
}

# Every file with its checksum: the pool's state.
state() { (cd "$WORK" && ls -A | xargs md5sum); }

pool() { "$POOL_BIN" --dir "$WORK" "$@"; }

# The milliseconds a whole run of the command of "$@" took.
timed() {
  local start end
  start=$(date +%s%N)
  pool "$@" >/dev/null 2>&1 || e2e_fail "$* did not run: $(pool "$@" 2>&1)"
  end=$(date +%s%N)
  DURATION_MS=$(((end - start) / 1000000 + 1))
}

# Runs the command of "$@" and kills it after a random pause within the
# time a whole run takes.
run_and_kill() {
  "$POOL_BIN" --dir "$WORK" "$@" >/dev/null 2>&1 &
  local pid=$! ms=$((RANDOM % (DURATION_MS + 2)))
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# The demo pool with results recorded by result, given as GAME WINNER
# pairs, kept under the name $1 to start runs from (use_pool).
record_pool() {
  local name=$1
  shift
  make_pool
  while (($#)); do
    pool result "$1" "$2" --yes >/dev/null 2>&1 || e2e_fail "result $1 $2: $(pool result "$1" "$2" --yes 2>&1)"
    shift 2
  done
  rm -rf "${SCRATCH:?}/$name"
  cp -a "$WORK" "$SCRATCH/$name"
}
use_pool() {
  rm -rf "$WORK"
  cp -a "$SCRATCH/$1" "$WORK"
}

# A command that changes the pool through one change of several files, run
# on the pool that "$SETUP" makes (make_pool unless set).
check_change() {
  local name=$1 run before after now outcomes="" setup=${SETUP:-make_pool}
  shift
  $setup
  before=$(state)
  timed "$@"
  after=$(state)
  [[ $before != "$after" ]] || e2e_fail "$name changed nothing"
  for ((run = 1; run <= RUNS; run++)); do
    $setup
    run_and_kill "$@"
    # The next writer of the pool finishes or undoes what the kill left.
    pool team rename Duke Duke --yes >/dev/null 2>&1
    now=$(state)
    if [[ $now == "$before" ]]; then outcomes+=o
    elif [[ $now == "$after" ]]; then outcomes+=n
    else
      diff <(echo "$before") <(echo "$now") >&2
      e2e_fail "$name killed in run $run: the pool is neither as before nor as after"
    fi
    pool check >/dev/null || e2e_fail "$name killed in run $run: check finds errors: $(pool check)"
  done
  echo "$name: $outcomes (o: as before, n: as after)"
}

check_change "team rename" team rename houston "Houston U" --yes
check_change "entry remove" entry remove --line 65 --yes
check_change "entry rename" entry rename --line 833 --to "Lee Wong [131]" --yes

# Results: round 3's games are between round 2's winners, two by two.
mapfile -t R2 < <(tr -d '\r' <"$DEMO/ROUND2.DAT")
round3=()
for ((g = 1; g <= 8; g++)); do round3+=("3.$g" "${R2[2 * g - 2]}"); done
record_pool seven "${round3[@]:0:14}"
record_pool round3 "${round3[@]}"
record_pool round3-4.1 "${round3[@]}" 4.1 "${R2[0]}"
check_change "result of a game" result 3.1 "${R2[0]}" --yes
SETUP="use_pool seven" check_change "result of a round's last game" result 3.8 "${R2[14]}" --yes
[[ -f $SCRATCH/round3/ROUND3.DAT ]] || e2e_fail "the last game of round 3 made no ROUND3.DAT"
SETUP="use_pool round3-4.1" check_change "result --correct --clear-later" \
  result 3.1 "${R2[1]}" --correct --clear-later --yes
SETUP="use_pool round3" check_change "result --undo" result --undo --yes

# The import: whatever the kill left, the next import adds every waiting
# entry exactly once, in option F's order.
make_pool
timed entry import --yes
expected=$(state)
for ((run = 1; run <= RUNS; run++)); do
  make_pool
  run_and_kill entry import --yes
  pool entry import --yes >/dev/null 2>&1
  now=$(state)
  if [[ $now != "$expected" ]]; then
    diff <(echo "$expected") <(echo "$now") >&2
    grep -c '^Waiting' "$WORK/TOURNIX.DAT" >&2
    e2e_fail "entry import killed in run $run, then run again: not every entry once"
  fi
  pool check >/dev/null || e2e_fail "entry import killed in run $run: check finds errors"
done
echo "entry import: $RUNS runs, every entry once"
echo PASS
