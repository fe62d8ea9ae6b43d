# The terminal's type (TERM): unset, "dumb" or unknown here, tournix names it
# and says how to choose another, with status 1 and the shell's screen left
# alone; an unknown type of a known family ("xterm-...") runs as that family;
# a type without an alternate screen (linux, vt100) gets a cleared screen back
# at the end, not the menu.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"
e2e_start_shell

run_with() {  # run_with ENV-ARGS...: tournix under env, its status after it
  e2e_type_line "clear; env $* \"$TOURNIX_BIN\" 2>err.txt; echo status=\$?"
}

for setting in "-u TERM" "TERM=" "TERM=dumb" "TERM=no-such-terminal"; do
  run_with "$setting"
  e2e_wait_for "status="
  e2e_wait_for "status=1"
  err=$(cat "$E2E_DIR/err.txt")
  case $setting in
    "TERM=dumb") grep -qF "the terminal type 'dumb' (TERM) cannot show the screen" <<<"$err" ;;
    "TERM=no-such-terminal") grep -qF "the terminal type 'no-such-terminal' (TERM) is not known here" <<<"$err" ;;
    *) grep -qF "the terminal type is not set (TERM)" <<<"$err" ;;
  esac || e2e_fail "with $setting, standard error holds: $err"
  grep -qF "tournix: set TERM to your terminal's type, for example: TERM=xterm tournix" <<<"$err" ||
    e2e_fail "with $setting, no advice: $err"
  ! grep -q "controlling terminal" <<<"$err" || e2e_fail "with $setting: $err"
done

run_with TERM=xterm-no-such-flavour
e2e_wait_for "  Choose an option or hit escape key to exit:"
e2e_keys Escape
e2e_wait_for "status=0"

for type in linux vt100; do
  e2e_type_line "clear; echo BEFORE-$type"
  e2e_wait_for "BEFORE-$type"
  e2e_type_line "TERM=$type \"$TOURNIX_BIN\"; echo status=\$?"
  e2e_wait_for "  Choose an option or hit escape key to exit:"
  e2e_keys Escape
  e2e_wait_for "status=0"
  e2e_wait_for "$E2E_PROMPT"
  ! e2e_screen | grep -qF "TOURNIX for DOS" || e2e_fail "TERM=$type: the menu is still on the screen"
done
echo PASS
