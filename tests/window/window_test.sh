#!/bin/bash
# The window opens on an X display that nothing else is connected to, as Xvfb or a bare X
# session is, without SDL_VIDEODRIVER: such a server resets when its last client leaves, so the
# display must not be let go between finding it and opening the window (a new connection then
# races the reset, and SDL is left with its offscreen driver). An Xvfb that ends at its first
# reset makes that race one the program always loses: it must still be up when it is ended.
#   window_test.sh QXMCUST TO_SJIS SOURCE_DIR
set -u
PROGRAM=$1
TO_SJIS=$2
SOURCE=$3
TMP=$(mktemp -d "${TMPDIR:-/tmp}/qxm-window-XXXXXX")
FAILED=0
fail() { echo "FAIL: $*" >&2; FAILED=1; }
XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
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
