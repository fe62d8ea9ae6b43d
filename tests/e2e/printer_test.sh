# A report sent to PRN goes to the print command (lp). When the command fails,
# its own reason is shown under the runtime error and repeated on standard
# error. SIGTERM, SIGINT or SIGHUP while it runs end tournix with the signal's
# status and the terminal restored, and the report is not printed in part:
# the command is stopped before its input ends. (Ctrl-C is a key on tournix's
# raw terminal: it is read at the next key read.)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"
SCRATCH="$E2E_DIR/.scratch"
mkdir -p "$SCRATCH/bin"
export PATH="$SCRATCH/bin:$PATH"

spooler() {
  printf '#!/bin/sh\n%s\n' "$1" >"$SCRATCH/bin/lp"
  chmod +x "$SCRATCH/bin/lp"
}

report_to_printer() {
  e2e_type_line "\"$TOURNIX_BIN\"; echo status=\$?"
  e2e_wait_for "  Choose an option or hit escape key to exit:"
  e2e_keys g
  e2e_wait_for "  Send report to:"
  e2e_type PRN
  e2e_keys Enter
}

e2e_start_shell
spooler "cat >/dev/null; echo 'lp: The printer or class does not exist.' >&2; exit 1"
report_to_printer
e2e_wait_for "status=101"
screen=$(e2e_screen)
grep -qxF "Runtime error 101 at PRN." <<<"$screen" &&
  grep -qxF "The print command failed: lp: The printer or class does not exist." <<<"$screen" ||
  e2e_fail "the reason is not shown"

# Like a spooler, it prints only once its input has ended; it says when it
# has the whole report, then takes its time.
spooler "cat > '$SCRATCH/job.part'; echo \$\$ > '$SCRATCH/got-input'
trap 'kill \$!; exit 1' TERM; sleep 60 & wait
mv '$SCRATCH/job.part' '$SCRATCH/job.txt'"
for how in TERM:143 INT:130 HUP:129; do
  status=${how#*:} how=${how%:*}
  rm -f "$SCRATCH/got-input"
  e2e_type_line "clear"
  report_to_printer
  e2e_wait_for_file "$SCRATCH/got-input"
  kill -$how "$(e2e_tournix_pid)"
  e2e_wait_for "status=$status"
  e2e_wait_for "$E2E_PROMPT"
  ! e2e_screen | grep -qF "TOURNIX for DOS" || e2e_fail "SIG$how: the menu is still on the screen"
  e2e_wait_until "SIG$how: the print command still runs" \
    bash -c "! kill -0 $(cat "$SCRATCH/got-input") 2>/dev/null"
  [ ! -e "$SCRATCH/job.txt" ] || e2e_fail "SIG$how: the report was printed after all"
done
echo PASS
