#!/bin/bash
# make install into a scratch DESTDIR: each file where it belongs, the installed program working
# without the build tree (drive A: the current directory, the window module found), a manual page
# that formats without warnings, and make uninstall leaving nothing behind.
#   install_test.sh SOURCE_DIR BUILD_DIR TO_SJIS
set -u
SOURCE=$1
BUILD=$2
TO_SJIS=$3
TMP=$(mktemp -d "${TMPDIR:-/tmp}/qxm-install-XXXXXX")
ROOT=$TMP/root
PREFIX=/opt/qxm
FAILED=0
fail() { echo "FAIL: $*" >&2; FAILED=1; }
trap 'if [ $FAILED = 0 ]; then rm -rf "$TMP"; else echo "kept $TMP" >&2; fi; exit $FAILED' EXIT

make -s -C "$SOURCE" install-files BUILD="$BUILD" DESTDIR="$ROOT" PREFIX=$PREFIX >"$TMP/install.log" 2>&1 ||
  { fail "make install-files failed"; cat "$TMP/install.log" >&2; exit; }
for file in bin/qxmcust share/man/man1/qxmcust.1; do
  [ -f "$ROOT$PREFIX/$file" ] || fail "$PREFIX/$file is not installed"
done
[ -x "$ROOT$PREFIX/bin/qxmcust" ] || fail "the program is not executable"
if [ -f "$BUILD/qxmcust-sdl.so" ]; then
  [ -f "$ROOT$PREFIX/lib/qxmcust/qxmcust-sdl.so" ] || fail "the window module is not installed"
fi

# Drive A: is the current directory: the B key and a save change the data file there.
mkdir -p "$TMP/a" && "$TO_SJIS" --tree "$SOURCE/tests/tty/disk" "$TMP/a" || exit 1
(cd "$TMP/a" && "$ROOT$PREFIX/bin/qxmcust" --keys-text='B ESC Y' --clock=2026-01-02T03:04:05 </dev/null >/dev/null 2>&1)
grep -qa '^DATA_BACK:+' "$TMP/a/QXMENU.DAT" || fail "the installed program did not edit the current directory's data file"

# In English the installed program finds its message catalogue and its help under PREFIX/share.
(cd "$TMP/a" && env -i LANG=en_US.UTF-8 "$ROOT$PREFIX/bin/qxmcust" --keys-text='SNAP main HELP SNAP help ESC Q' \
  --snap-dir="$TMP/snaps" --clock=2026-01-02T03:04:05 </dev/null >/dev/null 2>&1)
grep -q 'Text color' "$TMP/snaps/main.txt" 2>/dev/null || fail "the installed program does not find its English messages"
grep -q 'The main screen' "$TMP/snaps/help.txt" 2>/dev/null || fail "the installed program does not find its English help"
rm -rf "$TMP/snaps"

# The window module is found where it was installed: with a display that does not answer the
# window fails for want of the display, not of the module.
if [ -f "$BUILD/qxmcust-sdl.so" ]; then
  errors=$(cd "$TMP/a" && DISPLAY=:987 "$ROOT$PREFIX/bin/qxmcust" --backend=sdl </dev/null 2>&1 >/dev/null)
  case $errors in
    *"window module"*) fail "the installed program does not find its module: $errors" ;;
    "") fail "the window opened on a display that is not there" ;;
  esac
fi

warnings=$(groff -t -man -ww -z "$ROOT$PREFIX/share/man/man1/qxmcust.1" 2>&1)
[ -z "$warnings" ] || fail "the manual page formats with warnings: $warnings"

make -s -C "$SOURCE" uninstall BUILD="$BUILD" DESTDIR="$ROOT" PREFIX=$PREFIX >"$TMP/uninstall.log" 2>&1 ||
  { fail "make uninstall failed"; cat "$TMP/uninstall.log" >&2; }
left=$(find "$ROOT" -type f)
[ -z "$left" ] || fail "make uninstall left: $left"
[ -d "$ROOT$PREFIX/lib/qxmcust" ] && fail "make uninstall left the module's directory"
exit 0
