#!/bin/bash
# End-to-end cases of the terminal backend: the real program in a detached tmux session of a
# fixed size, keys sent with send-keys, the screen read with capture-pane.
#   tty_test.sh QXMCUST TO_SJIS CASE
# Each case is a function below; the disk is tests/tty/disk (readable UTF-8, made Shift-JIS).
set -u
QXMCUST=$1
TO_SJIS=$2
CASE=$3
HERE=$(cd "$(dirname "$0")" && pwd)
CLOCK=2026-01-02T03:04:05
TMP=$(mktemp -d "${TMPDIR:-/tmp}/qxm-tty-$CASE-XXXXXX")
SOCKET=$TMP/tmux.socket
FAILED=0

tmx() { tmux -S "$SOCKET" -f /dev/null "$@"; }
fail() { echo "FAIL: $*" >&2; FAILED=1; }
finish() {
  tmx kill-server 2>/dev/null
  if [ "$FAILED" = 0 ]; then rm -rf "$TMP"; else echo "kept $TMP" >&2; fi
  exit "$FAILED"
}
trap finish EXIT

# start COLUMNS ROWS [program arguments]: the program on a fresh copy of the disk (DISK, default
# tests/tty/disk), in a shell that notes the terminal's modes before and after it and its exit
# code.
start() {
  local columns=$1 rows=$2
  shift 2
  rm -f "$TMP/exit" "$TMP/stty.after"
  rm -rf "$TMP/disk" && mkdir -p "$TMP/disk" && "$TO_SJIS" --tree "${DISK:-$HERE/disk}" "$TMP/disk" || exit 1
  cp "$TMP/disk/QXMENU.DAT" "$TMP/original.dat"
  printf '%q ' "$QXMCUST" --clock=$CLOCK "$@" > "$TMP/command"
  cat > "$TMP/run.sh" <<SCRIPT
cd "$TMP/disk"
stty -g > "$TMP/stty.before"
$(cat "$TMP/command")
echo \$? > "$TMP/exit"
stty -g > "$TMP/stty.after"
exec sleep 600
SCRIPT
  tmx new-session -d -s qxm -x "$columns" -y "$rows" \
    "env -u DISPLAY -u WAYLAND_DISPLAY -u COLORTERM TERM=screen-256color bash $TMP/run.sh"
}

screen() { tmx capture-pane -p -t qxm; }
send() { tmx send-keys -t qxm "$@"; sleep 0.15; }

# wait_for TEXT: until the screen shows TEXT (10 seconds at most).
wait_for() {
  local i
  for i in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed \"$1\""
  screen >&2
  return 1
}

# wait_exit CODE: until the program has ended, with that exit code.
wait_exit() {
  local i
  for i in $(seq 100); do
    [ -s "$TMP/exit" ] && break
    sleep 0.1
  done
  local code
  code=$(cat "$TMP/exit" 2>/dev/null || echo none)
  [ "$code" = "$1" ] || fail "exit code $code, expected $1"
}

# The terminal's modes as tmux keeps them: the alternate screen, the cursor shown, the mouse
# reports (any, SGR, standard), the keypad and the cursor keys in their application modes.
MODES='#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} #{mouse_standard_flag} #{keypad_flag} #{keypad_cursor_flag}'
AS_FOUND="0 1 0 0 0 0 0"

# The terminal as found: the shell's modes, the main screen, the cursor shown, no mouse reports,
# the keypad and the cursor keys in their normal modes.
check_restored() {
  sleep 0.2
  cmp -s "$TMP/stty.before" "$TMP/stty.after" || fail "terminal modes not restored: $(cat "$TMP/stty.before") / $(cat "$TMP/stty.after" 2>/dev/null)"
  local flags
  flags=$(tmx display-message -p -t qxm "$MODES")
  [ "$flags" = "$AS_FOUND" ] ||
    fail "after the run: alternate screen, cursor, mouse, keypad, cursor-key flags are \"$flags\", expected \"$AS_FOUND\""
}

# The pid of the program in this case's session: the one working in its disk.
program_pid() {
  local pid
  for pid in $(pgrep -f -- "--clock=$CLOCK"); do
    [ "$(readlink "/proc/$pid/cwd")" = "$TMP/disk" ] && [ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$QXMCUST")" ] &&
      { echo "$pid"; return; }
  done
}

expect_file() {
  "$TO_SJIS" "$1" "$TMP/expected.dat" || exit 1
  cmp -s "$TMP/expected.dat" "$TMP/disk/QXMENU.DAT" || {
    fail "QXMENU.DAT differs from $1"
    diff <(iconv -f CP932 -t UTF-8 "$TMP/expected.dat") <(iconv -f CP932 -t UTF-8 "$TMP/disk/QXMENU.DAT") >&2
  }
}

# open_rename: the first title's rename field open, its text "one" erased.
open_rename() {
  send Right
  send T
  wait_for "one" || return
  send BSpace BSpace BSpace
}

# save_and_expect FILE: the field and the record closed, the rewrite answered yes, the program
# ended with the terminal as found, and QXMENU.DAT the readable FILE made Shift-JIS.
save_and_expect() {
  send Enter
  send Enter
  send Escape
  wait_for "Rewrite" || return
  send y
  wait_exit 0
  check_restored
  expect_file "$1"
}

# ---- the cases ------------------------------------------------------------------------------

# The first screen as the headless dump shows it, cell for cell.
case_screen() {
  start 80 25 --backend=tty
  wait_for "Ver 1.11" || return
  sleep 0.3
  screen > "$TMP/screen.txt"
  # The dump of this disk: made now from the same files.
  rm -rf "$TMP/dump" && mkdir -p "$TMP/dump" && "$TO_SJIS" --tree "$HERE/disk" "$TMP/dump"
  "$QXMCUST" --backend=headless --home="$TMP/dump" --clock=$CLOCK --keys-text='SNAP first' \
    --snap-dir="$TMP/snaps" >/dev/null 2>&1 </dev/null
  diff <(sed 's/ *$//' "$TMP/screen.txt") "$TMP/snaps/first.txt" >&2 || fail "the terminal shows other text than the dump"
  send q
  wait_exit 0
  check_restored
}

# Japanese typed in UTF-8 (as a terminal's input method sends it) reaches the file as Shift-JIS.
case_japanese() {
  start 80 25 --backend=tty
  wait_for "Ver 1.11" || return
  open_rename || return
  send -l "日本語"
  # Keypad keys (in the keypad's application mode) type their digits too.
  send KP1 KP2
  wait_for "日本語12" || return
  save_and_expect "$HERE/expect/japanese.DAT"
}

# Chosen without being asked: no display, a terminal, no key script.
case_default() {
  start 80 25
  wait_for "Ver 1.11" || return
  send q
  wait_exit 0
  check_restored
}

# Too small at the start: a message with the size and exit code 2. A resize below 80 x 25
# shows a notice until the terminal is large enough again.
case_resize() {
  start 70 20 --backend=tty
  wait_exit 2
  screen | grep -qF "the terminal is 70 x 20" || { fail "no message with the size"; screen >&2; }
  tmx kill-server
  start 80 25 --backend=tty
  wait_for "Ver 1.11" || return
  tmx resize-window -t qxm -x 60 -y 20
  wait_for "make it at least 80 x 25" || return
  # Keys typed meanwhile are not acted on unseen: not the cursor's move, not the quit.
  send Down Down q
  sleep 0.3
  tmx resize-window -t qxm -x 100 -y 30
  wait_for "Ver 1.11" || return
  screen | grep -qF "make it at least" && fail "the notice stayed"
  [ -s "$TMP/exit" ] && fail "a key typed while the terminal was too small ended the program"
  # The cursor is still on the first item: ESC then No ends with nothing written.
  sleep 0.3
  screen > "$TMP/large.txt"
  tmx kill-server
  start 100 30 --backend=tty
  wait_for "Ver 1.11" || return
  sleep 0.3
  screen | diff "$TMP/large.txt" - >&2 || fail "keys typed while the terminal was too small moved the cursor"
  send q
  wait_exit 0
  check_restored
}

# Every way out gives the terminal back as it was found.
case_restore() {
  local way
  for way in quit fatal fep TERM HUP ABRT; do
    tmx kill-server 2>/dev/null
    rm -f "$TMP/exit" "$TMP/stty.after"
    if [ $way = fatal ]; then
      start 80 25 --backend=tty '/DA:\NOSUCH.DAT'
      wait_exit 255
      screen | grep -qF "can not read data file!" || { fail "fatal: the message is not shown after the run"; screen >&2; }
    elif [ $way = fep ]; then
      # A front-end-processor block without its end line ends the program from the record
      # dialog, after a key.
      DISK=$HERE/../e2e/edit-bad-fep-block/disk start 80 25 --backend=tty
      wait_for "Ver 1.11" || return
      send Right
      send Enter
      sleep 0.5
      send Space
      wait_exit 255
    else
      start 80 25 --backend=tty
      wait_for "Ver 1.11" || return
      case $way in
        quit) send q; wait_exit 0 ;;
        TERM) kill -TERM "$(program_pid)"; wait_exit 143 ;;
        HUP) kill -HUP "$(program_pid)"; wait_exit 129 ;;
        ABRT) kill -ABRT "$(program_pid)"; wait_exit 134 ;;
      esac
    fi
    echo "way out: $way" >&2
    check_restored
  done
}

# The idle editor waits for input and the clock's next second: well under 1 % of a core, also
# after an ESC (the wait for the rest of a sequence) and a paste mark without its end.
case_idle() {
  start 80 25 --backend=tty
  wait_for "Ver 1.11" || return
  local pid ticks
  pid=$(program_pid)
  send -H 1b
  wait_for "Rewrite" || return
  send -H 1b 5b 32 30 30 7e
  sleep 1
  ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
  local before after
  before=$(ticks)
  sleep 4
  after=$(ticks)
  # 4 seconds at 100 ticks a second: 1 % would be 4 ticks.
  [ $((after - before)) -le 2 ] || fail "the idle editor used $((after - before)) ticks of processor time in 4 seconds"
  send n
  wait_exit 0
  check_restored
}

# A stop from outside gives the terminal back while the program is stopped; it goes on with its
# screen redrawn.
case_suspend() {
  start 80 25 --backend=tty
  wait_for "Ver 1.11" || return
  local pid
  pid=$(program_pid)
  kill -TSTP "$pid"
  sleep 0.5
  local flags
  flags=$(tmx display-message -p -t qxm "$MODES")
  [ "$flags" = "$AS_FOUND" ] || fail "stopped: the terminal's modes are \"$flags\", expected \"$AS_FOUND\""
  kill -CONT "$pid"
  wait_for "Ver 1.11" || return
  flags=$(tmx display-message -p -t qxm '#{alternate_on}')
  [ "$flags" = "1" ] || fail "going on: not on the alternate screen"
  send q
  wait_exit 0
  check_restored
}

# The changes the painter sends bring the terminal to the same picture, colours included, as a
# screen drawn whole: a page turned and back, the cursor bar moved down and back, against the
# same state reached directly.
case_repaint() {
  local way
  for way in long short; do
    start 80 25 --backend=tty
    wait_for "Ver 1.11" || return
    if [ $way = long ]; then
      send Right Left Down Down Down Up Up
    else
      send Down
    fi
    sleep 0.4
    tmx capture-pane -e -p -t qxm | grep -v "Time:" | perl "$HERE/looks.pl" > "$TMP/$way.txt"
    send q
    wait_exit 0
    tmx kill-server
  done
  diff "$TMP/short.txt" "$TMP/long.txt" >&2 || fail "the screen after the moves differs from the screen drawn at once"
}

# A page closed is drawn whole at once, the clock boxes under it too (the screen draws them on
# its polls).
case_clock() {
  DISK=$HERE/../e2e/main-help-page/disk start 80 25 --backend=tty
  wait_for "Date: 2026/01/02" || return
  send End
  sleep 0.5
  screen | grep -qF "Date:" && { fail "the help page did not cover the clock boxes"; return; }
  tmx send-keys -t qxm Escape
  sleep 0.25
  screen | grep -qF "Date: 2026/01/02" || { fail "the Date box is not drawn at once after the help closes"; screen >&2; }
  screen | grep -qF "Time: 03:04:0" || fail "the Time box is not drawn at once after the help closes"
  send q
  wait_exit 0
  check_restored
}

# Bytes no terminal should send, a key stream of 10,000 characters and a paste: no crash, no hang,
# nothing typed outside a field, the field takes what fits.
case_bad_input() {
  start 80 25 --backend=tty
  wait_for "Ver 1.11" || return
  sleep 0.3
  screen > "$TMP/before.txt"
  # Invalid UTF-8, unknown and broken sequences, a sequence libtermkey cannot take, kanji text
  # outside a field, an old-style mouse report, device strings.
  send -H ff fe c3 28 e3 81 80 9b
  send -H 1b 5b 39 39 3b 39 39 58 1b 5b 31 32 33 7e 1b 5b 22 46 1b 5b 3f 31 3b 32 63
  send -l "日本語"
  send -H 1b 50 71 1b 5d 30 3b 07 1b 5b 4d 20 21 21
  # A title string longer than any buffer (its q's would quit), in 7-bit and 8-bit forms; ESC O
  # cut by a bad byte (a lone ESC would open the rewrite prompt); a CSI in UTF-8 with its
  # parameters; modifyOtherKeys' form cut short (libtermkey read past it).
  local qs
  qs=$(printf '71 %.0s' $(seq 2000))
  # shellcheck disable=SC2086
  send -H 1b 5d 30 3b $qs 07
  # shellcheck disable=SC2086
  send -H c2 9d 30 3b $qs c2 9c 9d 30 3b $qs 9c 1b 50 $qs 1b 5c
  send -H 1b 4f ff c2 9b 39 39 3b 39 39 58 1b 5b 32 37 7e
  sleep 0.3
  screen | diff "$TMP/before.txt" - >&2 || fail "the bytes changed the screen"
  # 10,000 characters into the rename field.
  open_rename || return
  tmx send-keys -t qxm -l "$(head -c 10000 /dev/zero | tr '\0' 'a')"
  sleep 1
  save_and_expect "$HERE/expect/bad-input.DAT"
}

# The mouse through SGR reports: a right click is ESC, a left click on "Yes" (row 8, column
# 43) answers the prompt.
case_mouse() {
  start 80 25 --backend=tty
  wait_for "Ver 1.11" || return
  sleep 0.2
  tmx display-message -p -t qxm '#{mouse_any_flag} #{mouse_sgr_flag}' | grep -qx "1 1" || fail "mouse reporting is not on"
  send B
  send -H 1b 5b 3c 32 3b 33 38 3b 31 32 4d 1b 5b 3c 32 3b 33 38 3b 31 32 6d
  wait_for "Rewrite" || return
  send -H 1b 5b 3c 30 3b 34 33 3b 38 4d 1b 5b 3c 30 3b 34 33 3b 38 6d
  wait_exit 0
  check_restored
  expect_file "$HERE/expect/mouse.DAT"
}

# A bracketed paste goes into an open field as text (its control characters and escapes left
# out, so it can neither end the field nor give a command) and does nothing anywhere else.
case_paste() {
  start 80 25 --backend=tty
  wait_for "Ver 1.11" || return
  tmx set-buffer -b outside "QN"
  tmx paste-buffer -p -b outside -t qxm
  sleep 0.3
  screen | grep -qF "Ver 1.11" || fail "a paste outside a field gave commands"
  open_rename || return
  tmx set-buffer -b inside "$(printf '貼り\r付け\033x')"
  tmx paste-buffer -p -b inside -t qxm
  wait_for "貼り付け" || return
  save_and_expect "$HERE/expect/paste.DAT"
}

"case_${CASE//-/_}"
