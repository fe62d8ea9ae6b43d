# A report sent to a terminal device named as its destination is filtered
# like the screen: the escape sequences in a player's name change neither
# the pane's title nor its colours.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
cp "$E2E_REPO"/demo/*.DAT "$E2E_DIR/"
{
  printf 'Pwn \033]0;PWNED\007\033[31mRed\r\n'
  head -n 64 "$E2E_REPO/demo/TOURNIX.DAT" | tail -n 63
} >"$E2E_DIR/TOURNIX.DAT"

e2e_start_shell TERM=tmux-256color LC_ALL=C.UTF-8
title=$(e2e_pane_format '#{pane_title}')
tty=$(e2e_pane_format '#{pane_tty}')
e2e_type_line "\"$TOURNIX_BIN\"; echo status=\$?"
e2e_wait_for_screen "$E2E_DEMO_MENU"
e2e_keys a
e2e_wait_for "  Send report to:"
e2e_type_line "$tty"
e2e_wait_for "Hit any key to continue"
[ "$(e2e_pane_format '#{pane_title}')" = "$title" ] || e2e_fail "the report changed the pane's title"
e2e_screen_colours | grep -q $'\e\\[31m' && e2e_fail "the report changed the colours"
e2e_keys Space
e2e_wait_for "C) Create a .PIX file of your picks"
e2e_keys Escape
e2e_wait_for "status=0"
echo PASS
