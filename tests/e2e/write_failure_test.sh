# A write that fails, because a file size limit is reached or the disk is
# full, ends tournix with "Runtime error 101 at <file>." and status 101, the
# terminal restored, and every data file as it was: a replacement never takes
# the old file's place, an entry that did not fit is cut off TOURNIX.DAT
# again, and only a report may stay half written.
#
# As root with the right to mount, the test runs itself again in a mount
# namespace of its own and repeats every case on a full tmpfs.
if [[ $(id -u) == 0 && -z ${E2E_MOUNT_NAMESPACE:-} ]] &&
  unshare --mount --propagation private true 2>/dev/null; then
  E2E_MOUNT_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/entries_lib.sh"
e2e_setup "$1"
DEMO="$E2E_REPO/demo"

# The demo pool with one entry more, so that the last 4 KiB of TOURNIX.DAT
# hold less room than an entry needs, and one .PIX file; or no files at all.
make_pool() {
  find "$E2E_DIR" -mindepth 1 -delete
  [[ $1 == empty ]] && return
  cp "$DEMO"/{FIELD,ROUND1,ROUND2,WEIGHTS,SYNONYMS}.DAT "$DEMO/19451002.PIX" "$E2E_DIR/"
  cat "$DEMO/TOURNIX.DAT" "$DEMO/14302215.PIX" >"$E2E_DIR/TOURNIX.DAT"
  local room=$((4096 - $(stat -c %s "$E2E_DIR/TOURNIX.DAT") % 4096))
  ((room < 600)) || e2e_fail "the pool leaves $room bytes in the last page of TOURNIX.DAT"
}


drive_setup() { e2e_type_field; }
drive_round() {
  e2e_keys r
  e2e_wait_for "Round: 3     Game: 1"
  e2e_keys 1 1 1 1 1 1 1 1
}
drive_weights() {
  e2e_keys w
  e2e_wait_for "  Enter an integer value for round 1: "
  local r
  for r in 1 2 3 4 5 6; do
    e2e_type "$r"
    e2e_keys Enter
  done
}
drive_add_player() {
  add_pat_player
}
drive_import() { e2e_keys f; }
drive_make_pix() {
  e2e_keys c
  e2e_wait_for "  Enter your name (first and last)"
  e2e_type "Pat Player"
  e2e_keys Enter
  e2e_wait_for "  Enter the tiebreaker"
  e2e_type 140
  e2e_keys Enter
  e2e_wait_for "  Hit any key to continue ..."
  e2e_keys Space
  pick_bracket 2
  e2e_wait_for "  Are you satisfied with all responses for Pat Player [140]? "
  e2e_type y
  e2e_keys Enter
}
drive_report() {
  e2e_keys a
  e2e_wait_for "  Send report to: "
  e2e_type REPORT.TXT
  e2e_keys Enter
}

# Runs one case; `limit` is "size" (a file size limit) or "full" (a full
# disk). For a size limit, `room` is the bytes a file may grow to: 0, or
# "picks" for TOURNIX.DAT's size and 100 bytes, part of an entry. `new` is a
# regular expression of the one new line the pool's state may show (a
# report, an empty .PIX file), or empty.
run_case() {
  local limit=$1 pool=$2 driver=$3 room=$4 file_re=$5 new=$6
  local what="$driver ($limit)"
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  make_pool "$pool"
  local command=("$TOURNIX_BIN")
  if [[ $limit == size ]]; then
    [[ $room == picks ]] && room=$(($(stat -c %s "$E2E_DIR/TOURNIX.DAT") + 100))
    command=(prlimit --fsize="$room" "$TOURNIX_BIN")
  else
    dd if=/dev/zero of="$E2E_DIR/.fill" bs=4096 2>/dev/null
  fi
  local before after added
  before=$(e2e_pool_state)
  e2e_start_command "${command[@]}"
  e2e_wait_for "  Choose an option or hit escape key to exit:"
  "$driver"
  e2e_wait_for_re "^status=[0-9]+$" 20
  e2e_screen | grep -qx "status=101" || e2e_fail "$what: the exit status is not 101"
  e2e_screen | grep -qxE " *Runtime error 101 at $file_re\." ||
    e2e_fail "$what: no runtime error 101 for $file_re"
  [[ $(e2e_pane_format '#{alternate_on}') == 0 ]] ||
    e2e_fail "$what: the terminal was not restored"
  after=$(e2e_pool_state)
  local removed added
  removed=$(diff <(echo "$before") <(echo "$after") | sed -n 's/^< //p')
  added=$(diff <(echo "$before") <(echo "$after") | sed -n 's/^> //p')
  [[ -z $removed ]] || e2e_fail "$what: changed or gone: $removed"
  if [[ -n $added ]] && { [[ -z $new ]] || grep -qvxE "$new" <<<"$added"; }; then
    e2e_fail "$what: new in the pool: $added"
  fi
}

EMPTY_SHA=da39a3ee5e6b4b0d3255bfef95601890afd80709
NEW_PIX="([0-9]{8}\.PIX f 0 [0-7]+|$EMPTY_SHA  \./[0-9]{8}\.PIX)"
NEW_REPORT="REPORT\.TXT f [0-9]+ [0-7]+|[0-9a-f]{40}  \./REPORT\.TXT"
limits=(size)
if [[ -n ${E2E_MOUNT_NAMESPACE:-} ]] && mount -t tmpfs -o size=1m tmpfs "$E2E_DIR" 2>/dev/null; then
  limits+=(full)
  trap 'tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1; umount -l "$E2E_DIR"; e2e_cleanup' EXIT
else
  echo "NOTE: no tmpfs could be mounted; the full-disk cases are skipped"
fi
for limit in "${limits[@]}"; do
  #        limit    pool  driver           room   file in the message  new in the pool
  run_case "$limit" empty drive_setup      0      FIELD.DAT            ""
  run_case "$limit" demo  drive_round      0      ROUND3.DAT           ""
  run_case "$limit" demo  drive_weights    0      WEIGHTS.DAT          ""
  run_case "$limit" demo  drive_add_player picks  TOURNIX.DAT          ""
  # The batch journal is written before the entries: a full disk may stop it.
  run_case "$limit" demo  drive_import     picks  "(TOURNIX.DAT|PIXBATCH.JNL)" ""
  run_case "$limit" demo  drive_make_pix   0      "[0-9]{8}\.PIX"      "$NEW_PIX"
  run_case "$limit" demo  drive_report     0      REPORT.TXT           "$NEW_REPORT"
done
echo PASS
