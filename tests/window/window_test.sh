#!/bin/bash
# The window opens on an X display that nothing else is connected to, as Xvfb or a bare X
# session is, without SDL_VIDEODRIVER: such a server resets when its last client leaves, so the
# display must not be let go between finding it and opening the window (a new connection then
# races the reset, and SDL is left with its offscreen driver). An Xvfb that ends at its first
# reset makes that race one the program always loses: it must still be up when it is ended.
#   window_test.sh QXMCUST TO_SJIS SOURCE_DIR WM_CLOSE
set -u
PROGRAM=$(readlink -f "$1")
TO_SJIS=$2
SOURCE=$3
WM_CLOSE=$4
TMP=$(mktemp -d "${TMPDIR:-/tmp}/qxm-window-XXXXXX")
FAILED=0
fail() { echo "FAIL: $*" >&2; FAILED=1; }
XVFB_PID=
XVFB2_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  [ -n "$XVFB2_PID" ] && kill "$XVFB2_PID" 2>/dev/null && wait "$XVFB2_PID" 2>/dev/null
  if [ $FAILED = 0 ]; then rm -rf "$TMP"; else echo "kept $TMP" >&2; fi
}
trap 'cleanup; exit $FAILED' EXIT

command -v Xvfb >/dev/null || { fail "Xvfb is missing (Debian package xvfb; make test installs it)"; exit; }
"$TO_SJIS" --tree "$SOURCE/tests/tty/disk" "$TMP/a" || { fail "cannot make the disk"; exit; }

# Xvfb picks a free display number and says which.
Xvfb -displayfd 3 -terminate -screen 0 1280x800x24 3>"$TMP/display" >"$TMP/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do [ -s "$TMP/display" ] && break; sleep 0.1; done
[ -s "$TMP/display" ] || { fail "Xvfb did not start"; cat "$TMP/xvfb.log" >&2; exit; }
DISPLAY_NUMBER=$(head -1 "$TMP/display")

# Only DISPLAY and HOME, as a user's session has them; no SDL_VIDEODRIVER.
env -i HOME="$TMP" DISPLAY=":$DISPLAY_NUMBER" timeout 1 "$PROGRAM" --home="$TMP/a" </dev/null >"$TMP/out" 2>"$TMP/err"
status=$?
[ $status = 124 ] || fail "the program ended by itself with exit code $status instead of showing the window: $(cat "$TMP/err")"

# What a desktop user sees of the window (xdotool and xprop ask the X server): its title names
# the data file and the folder it lives in, it carries the program's icon, and it fits the
# screen. This 1280 x 800 screen has no room for twice 640 x 400 and a title bar, so the window
# is 640 x 400, centred. No window manager runs: F11 must still give the picture the whole
# screen and F11 again the old window.
if ! command -v xdotool >/dev/null || ! command -v xprop >/dev/null; then
  fail "xdotool or xprop is missing (Debian packages xdotool and x11-utils; make test installs them)"
  exit
fi
# A server of its own that outlives its clients and never resets between them, for xdotool and
# xprop beside the program.
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 3>"$TMP/display2" >"$TMP/xvfb2.log" 2>&1 &
XVFB2_PID=$!
for _ in $(seq 50); do [ -s "$TMP/display2" ] && break; sleep 0.1; done
[ -s "$TMP/display2" ] || { fail "the second Xvfb did not start"; exit; }
DISPLAY_NUMBER=$(head -1 "$TMP/display2")
export DISPLAY=":$DISPLAY_NUMBER"
# The runs below that end by themselves end the window too, as does the process SDL forks for a
# message box, and under the sanitizer build the leak check then finds buffers of the system's
# graphics libraries (Mesa's GL driver, which SDL loads and lets go while it picks a renderer,
# and Xlib), which it can no longer name once they are unloaded; the program's own leaks are
# checked by every run without a window.
QUIET_LEAKS=LSAN_OPTIONS=detect_leaks=0
box_window() {  # the program's message box, once it is mapped: a window of the root titled
  # QXMcust that, unlike the program's own window (titled so until the data file is named), has
  # no _NET_WM_PID
  local id
  for id in $(xwininfo -root -children | awk '$2 == "\"QXMcust\":" { print $1 }'); do
    xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q CARDINAL && continue
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && { echo "$id"; return; }
  done
}
window_of() {  # PID: the program's window, once it is mapped and names the data file (the
  # window may be made twice while the renderer is chosen; the editor's is the one it titles)
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
      case $(xprop -id "$id" _NET_WM_NAME 2>/dev/null) in *QXMENU.DAT*) echo "$id"; return ;; esac
    done
    sleep 0.1
  done
}
geometry_of() { xdotool getwindowgeometry "$1" | awk '/Position/ { p = $2 } /Geometry/ { print p " " $2 }'; }
wait_geometry() {  # WINDOW WANT: the geometry once it is WANT (or what it is after 3 s)
  local now
  for _ in $(seq 30); do
    now=$(geometry_of "$1")
    [ "$now" = "$2" ] && break
    sleep 0.1
  done
  echo "$now"
}

env -i HOME="$TMP" DISPLAY=":$DISPLAY_NUMBER" "$PROGRAM" --home="$TMP/a" </dev/null >"$TMP/out2" 2>"$TMP/err2" &
PID=$!
WINDOW=$(window_of $PID)
if [ -z "$WINDOW" ]; then
  fail "no window was mapped: $(cat "$TMP/err2")"
else
  title=$(xprop -id "$WINDOW" _NET_WM_NAME)
  case $title in *'A:\\QXMENU.DAT'*"$TMP/a"*QXMcust*) ;; *) fail "the window's title does not name the file: $title" ;; esac
  xprop -id "$WINDOW" _NET_WM_ICON | grep -q 'Icon (64 x 64)' || fail "the window has no icon of its own"
  geometry=$(wait_geometry "$WINDOW" "320,200 640x400")
  [ "$geometry" = "320,200 640x400" ] || fail "the window is at $geometry on a 1280x800 screen, not centred at 640x400"
  xdotool key --window "$WINDOW" F11
  geometry=$(wait_geometry "$WINDOW" "0,0 1280x800")
  [ "$geometry" = "0,0 1280x800" ] || fail "F11 without a window manager left the window at $geometry"
  xdotool key --window "$WINDOW" F11
  geometry=$(wait_geometry "$WINDOW" "320,200 640x400")
  [ "$geometry" = "320,200 640x400" ] || fail "F11 again left the window at $geometry"
fi
kill $PID 2>/dev/null
wait $PID 2>/dev/null

# Started from a menu on a folder without a data file: a window says so before the end (255).
mkdir -p "$TMP/empty"
(cd "$TMP/empty" && exec env -i HOME="$TMP" DISPLAY=":$DISPLAY_NUMBER" $QUIET_LEAKS "$PROGRAM" </dev/null >"$TMP/out3" 2>"$TMP/err3") &
PID=$!
# The message is a window of its own, titled QXMcust; the program's window names the file.
BOX=
for _ in $(seq 50); do
  BOX=$(box_window)
  [ -n "$BOX" ] && break
  sleep 0.1
done
if [ -z "$BOX" ]; then
  fail "no window said that the data file is missing"
  kill $PID 2>/dev/null
else
  # RETURN is its OK; a box still being drawn may miss the first ones.
  for _ in $(seq 40); do
    xdotool windowfocus "$BOX" key Return 2>/dev/null
    for _ in $(seq 5); do kill -0 $PID 2>/dev/null || break 2; sleep 0.1; done
  done
fi
for _ in $(seq 30); do kill -0 $PID 2>/dev/null || break; sleep 0.1; done
kill -0 $PID 2>/dev/null && { fail "the program did not end after its message was read"; kill $PID; }
wait $PID
status=$?
[ $status = 255 ] || fail "a missing data file ended with exit code $status, not 255"
grep -q "can not read data file!" "$TMP/out3" || fail "the message did not reach standard output: $(cat "$TMP/out3")"

# The close button. On the main screen it is ESC there: B, a close and Y at the rewrite prompt
# write the data file and end the program. On a settings page it asks first, and "Go on
# editing" (RETURN) keeps every edit and the program running.
mkdir -p "$TMP/c" && "$TO_SJIS" --tree "$SOURCE/tests/tty/disk" "$TMP/c" || exit
grep -qa '^DATA_BACK:-' "$TMP/c/QXMENU.DAT" || { fail "the disk's backup switch is not off to begin with"; exit; }
env -i HOME="$TMP" DISPLAY=":$DISPLAY_NUMBER" $QUIET_LEAKS "$PROGRAM" --home="$TMP/c" </dev/null >"$TMP/out4" 2>"$TMP/err4" &
PID=$!
WINDOW=$(window_of $PID)
if [ -z "$WINDOW" ]; then
  fail "no window for the close: $(cat "$TMP/err4")"
else
  xdotool key --window "$WINDOW" b
  sleep 0.3
  "$WM_CLOSE" "$WINDOW"
  sleep 0.3
  xdotool key --window "$WINDOW" y 2>/dev/null
  for _ in $(seq 30); do kill -0 $PID 2>/dev/null || break; sleep 0.1; done
  kill -0 $PID 2>/dev/null && { fail "B, a close and Y did not end the program"; kill $PID; }
fi
wait $PID
status=$?
[ $status = 0 ] || fail "B, a close and Y ended with exit code $status: $(cat "$TMP/err4")"
grep -qa '^DATA_BACK:+' "$TMP/c/QXMENU.DAT" || fail "a close on the main screen did not lead to the rewrite"

cp "$TMP/c/QXMENU.DAT" "$TMP/before.dat"
env -i HOME="$TMP" DISPLAY=":$DISPLAY_NUMBER" $QUIET_LEAKS "$PROGRAM" --home="$TMP/c" </dev/null >"$TMP/out5" 2>"$TMP/err5" &
PID=$!
WINDOW=$(window_of $PID)
if [ -z "$WINDOW" ]; then
  fail "no window for the close on a page: $(cat "$TMP/err5")"
else
  xdotool key --window "$WINDOW" 1
  sleep 0.5
  "$WM_CLOSE" "$WINDOW"
  BOX=
  for _ in $(seq 50); do
    BOX=$(box_window)
    [ -n "$BOX" ] && break
    sleep 0.1
  done
  if [ -z "$BOX" ]; then
    fail "a close on a settings page asked nothing"
  else
    for _ in $(seq 40); do
      xdotool windowfocus "$BOX" key Return 2>/dev/null
      for _ in $(seq 5); do [ -z "$(box_window)" ] && break 2; sleep 0.1; done
    done
    [ -z "$(box_window)" ] || fail "RETURN did not answer the question"
    kill -0 $PID 2>/dev/null || fail "\"Go on editing\" ended the program"
  fi
fi
kill $PID 2>/dev/null
wait $PID 2>/dev/null
cmp -s "$TMP/before.dat" "$TMP/c/QXMENU.DAT" || fail "a close on a settings page wrote the data file"
