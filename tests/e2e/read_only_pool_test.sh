# A pool directory that cannot be written: each option that writes gives its
# message (error 5 where it names a code), ends as it should and changes no
# file. Where only the directory is read-only and the files are not, entries
# are still added, and a .PIX file that cannot be deleted is not added but
# skipped and listed at the end of the scan, as it could not be removed. Root may write anywhere, so as root tournix runs as the
# unprivileged user nobody.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/entries_lib.sh"
e2e_setup "$1"
DEMO="$E2E_REPO/demo"
POOL="$E2E_DIR/pool"

# The binary and the pool where the user running it can reach them.
chmod 755 "$E2E_DIR"
cp "$TOURNIX_BIN" "$E2E_DIR/tournix"
if [[ $(id -u) == 0 ]]; then
  RUN=(setpriv --reuid=65534 --regid=65534 --clear-groups "$E2E_DIR/tournix")
else
  RUN=("$E2E_DIR/tournix")
fi
trap 'chmod -R u+w "$E2E_DIR" 2>/dev/null; e2e_cleanup' EXIT

# The demo pool, or with "nofield" none at all, in a directory that cannot be
# written; with "files" its files can be written all the same.
make_pool() {
  local pool=$1 writable=$2
  chmod -R u+w "$POOL" 2>/dev/null
  rm -rf "$POOL"
  mkdir "$POOL"
  [[ $pool == demo ]] && cp "$DEMO"/*.DAT "$DEMO/19451002.PIX" "$POOL/"
  if [[ $(id -u) == 0 ]]; then
    chmod 755 "$POOL"
    [[ $writable == files ]] && chown 65534:65534 "$POOL"/*
  else
    [[ $writable == files ]] || chmod a-w "$POOL"/* 2>/dev/null
    chmod a-w "$POOL"
  fi
  return 0
}


# Each driver runs its option to its message and on to the end of the run.
drive_setup() {
  e2e_type_field
  e2e_wait_for "  Unable to open file FIELD.DAT due to error 5"
}
drive_round() {
  e2e_keys r
  e2e_wait_for "  Unable to open file ROUND3.DAT due to error 5"
}
drive_weights() {
  e2e_keys w
  e2e_wait_for "  Unable to open file WEIGHTS.DAT due to error 5"
}
drive_add_refused() {
  e2e_keys i
  e2e_wait_for "  The picks file - TOURNIX.DAT - could not be opened."
  e2e_wait_for "  Should I try creating a new one? "
  e2e_type y
  e2e_keys Enter
  e2e_wait_for "  Hit any key to continue ..."
  e2e_keys Space
  e2e_wait_for "  Choose an option or hit escape key to exit:"
  e2e_keys Escape
}
drive_add_player() {
  add_pat_player
  e2e_wait_for "  Player Pat Player added to picks file."
  e2e_type n
  e2e_keys Enter
  e2e_wait_for "  Hit any key to continue ..."
  e2e_keys Space
  e2e_wait_for "  Choose an option or hit escape key to exit:"
  e2e_keys Escape
}
drive_make_pix() {
  start_pat_pix
  e2e_wait_for_re "^Runtime error 5 at [0-9]{8}\.PIX\.$"
}
drive_import_refused() {
  drive_import_undeletable
}
drive_import_undeletable() {
  e2e_keys f
  e2e_wait_for "  Skipping PIX file 19451002.PIX - cannot be removed, so not added"
  e2e_wait_for "  19451002.PIX - cannot be removed, so not added"
  e2e_wait_for "  Hit any key to continue ..."
  e2e_keys Space
  e2e_wait_for "  Choose an option or hit escape key to exit:"
  e2e_keys Escape
}

# Runs one case. `added` is the file whose bytes TOURNIX.DAT gains, or empty
# when nothing may change.
run_case() {
  local pool=$1 writable=$2 driver=$3 status=$4 added=$5
  local what="$driver (read-only directory, $writable writable)"
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  make_pool "$pool" "$writable"
  local before after picks_before
  before=$(e2e_pool_state "$POOL")
  [[ -n $added ]] && picks_before=$(cat "$POOL/TOURNIX.DAT" "$added" | sha1sum)
  e2e_start_command env -C pool "${RUN[@]}"
  e2e_wait_for "  Choose an option or hit escape key to exit:"
  "$driver"
  e2e_wait_for_re "^status=[0-9]+$"
  e2e_screen | grep -qx "status=$status" || e2e_fail "$what: the exit status is not $status"
  after=$(e2e_pool_state "$POOL")
  if [[ -n $added ]]; then
    [[ $(sha1sum <"$POOL/TOURNIX.DAT") == "$picks_before" ]] ||
      e2e_fail "$what: TOURNIX.DAT did not gain exactly the entry"
    before=$(grep -v TOURNIX.DAT <<<"$before")
    after=$(grep -v TOURNIX.DAT <<<"$after")
  fi
  [[ $before == "$after" ]] || e2e_fail "$what: the pool changed: $(diff <(echo "$before") <(echo "$after"))"
}

entry_bytes "Pat Player" 1 1 1 1 1 1 >"$E2E_DIR/pat.entry"
#        pool    writable driver                   status added to TOURNIX.DAT
run_case nofield none     drive_setup              0      ""
run_case demo    none     drive_round              0      ""
run_case demo    none     drive_weights            0      ""
run_case demo    none     drive_add_refused        0      ""
run_case demo    none     drive_make_pix           5      ""
run_case demo    none     drive_import_refused     0      ""
run_case demo    files    drive_weights            0      ""
run_case demo    files    drive_add_player         0      "$E2E_DIR/pat.entry"
run_case demo    files    drive_import_undeletable 0      ""
echo PASS
