# Files of another user in a pool directory this user may write: option W
# and option R refuse (error 5) to replace a file that the user could not
# write in place (WEIGHTS.DAT read-only to them, a ROUND3.DAT they cannot
# even read), and leave it as it was. It takes two users, so tournix runs
# as the unprivileged user nobody among root's files.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
if [[ $(id -u) != 0 ]]; then
  echo "SKIP: making files of another user takes root"
  exit 0
fi
DEMO="$E2E_REPO/demo"
POOL="$E2E_DIR/pool"
chmod 755 "$E2E_DIR"
cp "$TOURNIX_BIN" "$E2E_DIR/tournix"
RUN=(setpriv --reuid=65534 --regid=65534 --clear-groups "$E2E_DIR/tournix")

# The demo pool in a directory of nobody's, with nobody's files but for
# the one named, which is root's with the mode given.
make_pool() {
  local name=$1 mode=$2
  rm -rf "$POOL"
  mkdir "$POOL"
  cp "$DEMO"/*.DAT "$POOL/"
  printf 'R3 winner\r\n' >"$POOL/ROUND3.DAT.new"
  [[ $name == ROUND3.DAT ]] && mv "$POOL/ROUND3.DAT.new" "$POOL/ROUND3.DAT"
  rm -f "$POOL/ROUND3.DAT.new"
  chown -R 65534:65534 "$POOL"
  chown 0:0 "$POOL/$name"
  chmod "$mode" "$POOL/$name"
}

run_case() {
  local name=$1 mode=$2 key=$3
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  make_pool "$name" "$mode"
  local before after
  before=$(e2e_pool_state "$POOL")
  e2e_start_command env -C pool "${RUN[@]}"
  e2e_wait_for "  Results are in through round 2"
  e2e_keys "$key"
  e2e_wait_for "  Unable to open file $name due to error 5"
  e2e_wait_for_re "^status=0$"
  after=$(e2e_pool_state "$POOL")
  [[ $before == "$after" ]] || e2e_fail "$name: the pool changed: $(diff <(echo "$before") <(echo "$after"))"
  [[ $(stat -c %u "$POOL/$name") == 0 ]] || e2e_fail "$name is no longer root's"
}

run_case WEIGHTS.DAT 644 w
run_case ROUND3.DAT 600 r
echo PASS
