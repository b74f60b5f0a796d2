#!/bin/bash
# The install rules staged into a scratch DESTDIR (cmake --install, as make install and the
# Debian package run them): every file where it belongs and nothing of the tests; the staged
# program working without the build tree (drive A: the current directory, --demo on its own
# demo disk, the window module found); a manual page that formats without warnings, desktop
# files that validate, a completion that completes; make uninstall leaving nothing behind.
#   install_test.sh SOURCE_DIR BUILD_DIR TO_SJIS
set -u
SOURCE=$1
BUILD=$2
TO_SJIS=$3
TMP=$(mktemp -d "${TMPDIR:-/tmp}/qxm-install-XXXXXX")
ROOT=$TMP/root
PREFIX=/opt/qxm
STAGED=$ROOT$PREFIX
FAILED=0
fail() { echo "FAIL: $*" >&2; FAILED=1; }
trap 'if [ $FAILED = 0 ]; then rm -rf "$TMP"; else echo "kept $TMP" >&2; fi; exit $FAILED' EXIT

DESTDIR=$ROOT cmake --install "$BUILD" --prefix $PREFIX >"$TMP/install.log" 2>&1 ||
  { fail "cmake --install failed"; cat "$TMP/install.log" >&2; exit; }
# The list of what was installed, for make uninstall below, as cmake writes it into the build
# folder (its last line has no line end).
mkdir -p "$TMP/list" && cp "$BUILD/install_manifest.txt" "$TMP/list/installed-files.txt"

ID=io.github.qxmcust
expected="bin/qxmcust lib/qxmcust/qxmcust-sdl.so share/man/man1/qxmcust.1
  share/qxmcust/demo/QXMENU.DAT share/qxmcust/demo/QX.DEF share/qxmcust/demo/QXMCUST.HLP share/qxmcust/demo/MENU.BAT
  share/applications/$ID.desktop share/metainfo/$ID.metainfo.xml share/bash-completion/completions/qxmcust
  share/doc/qxmcust/README.md share/doc/qxmcust/LICENSE
  share/locale/en/LC_MESSAGES/qxmcust.mo share/qxmcust/QXMCUST-en.HLP"
for size in 16 24 32 48 64 128 256; do expected+=" share/icons/hicolor/${size}x$size/apps/qxmcust.png"; done
for file in $expected; do
  [ -f "$STAGED/$file" ] || fail "$PREFIX/$file is not installed"
done
[ -x "$STAGED/bin/qxmcust" ] || fail "the program is not executable"
# Nothing else: no test binary, no build tool.
extra=$(cd "$STAGED" && find . -type f | sed 's|^\./||' | while read -r f; do
  case " $(echo $expected) " in *" $f "*) ;; share/locale/*/LC_MESSAGES/qxmcust.mo|share/qxmcust/QXMCUST-en.HLP) ;; *) echo "$f" ;; esac
done)
[ -z "$extra" ] || fail "installed besides: $extra"

# Each icon is a PNG of the size its folder says (the width and height of its IHDR).
for size in 16 24 32 48 64 128 256; do
  icon=$STAGED/share/icons/hicolor/${size}x$size/apps/qxmcust.png
  [ -f "$icon" ] || continue
  dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [ "$dims" = "${size}x$size" ] || fail "the ${size}x$size icon is $dims"
done

# The demo disk the program will copy is the Shift-JIS one of the build.
cmp -s "$BUILD/demo-disk/QXMENU.DAT" "$STAGED/share/qxmcust/demo/QXMENU.DAT" ||
  fail "the installed demo disk is not the build's"

# Drive A: is the current directory: the B key and a save change the data file there.
mkdir -p "$TMP/a" && "$TO_SJIS" --tree "$SOURCE/tests/tty/disk" "$TMP/a" || exit 1
(cd "$TMP/a" && "$STAGED/bin/qxmcust" --keys-text='B ESC Y' --clock=2026-01-02T03:04:05 </dev/null >/dev/null 2>&1)
grep -qa '^DATA_BACK:+' "$TMP/a/QXMENU.DAT" || fail "the installed program did not edit the current directory's data file"

# In English the installed program finds its message catalogue and its help under PREFIX/share.
(cd "$TMP/a" && env -i LANG=en_US.UTF-8 "$STAGED/bin/qxmcust" --keys-text='SNAP main HELP SNAP help ESC Q' \
  --snap-dir="$TMP/snaps" --clock=2026-01-02T03:04:05 </dev/null >/dev/null 2>&1)
grep -q 'Text color' "$TMP/snaps/main.txt" 2>/dev/null || fail "the installed program does not find its English messages"
grep -q 'The main screen' "$TMP/snaps/help.txt" 2>/dev/null || fail "the installed program does not find its English help"
rm -rf "$TMP/snaps"

# --demo: the staged program finds its own demo disk, edits and saves a fresh copy in a
# temporary folder it names, and the installed disk stays as it was.
before=$(cd "$STAGED/share" && find . -type f -exec md5sum {} + | sort)
mkdir -p "$TMP/tmp"
TMPDIR=$TMP/tmp "$STAGED/bin/qxmcust" --demo --keys-text='B SNAP main ESC Y' --snap-dir="$TMP/snap" \
  --clock=2026-01-02T03:04:05 </dev/null >"$TMP/demo.out" 2>"$TMP/demo.err"
status=$?
[ $status = 0 ] || fail "--demo ended with exit code $status: $(cat "$TMP/demo.err")"
copy=$(sed -n 's/^qxmcust: the demo disk is a fresh copy in //p' "$TMP/demo.err")
case $copy in "$TMP/tmp/"*) ;; *) fail "--demo did not say where its copy is: $(cat "$TMP/demo.err")" ;; esac
[ -n "$copy" ] && ! cmp -s "$copy/QXMENU.DAT" "$STAGED/share/qxmcust/demo/QXMENU.DAT" ||
  fail "the save did not reach the demo copy"
grep -q "Main Menu\|文字色設定" "$TMP/snap/main.txt" 2>/dev/null || fail "--demo did not show the main screen"
after=$(cd "$STAGED/share" && find . -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "--demo changed the installed files"
[ -z "$(find "$STAGED/share" -newer "$TMP/demo.out" -print -quit)" ] || fail "--demo wrote under share/"

# The window module is found where it was installed: with a display that does not answer the
# window fails for want of the display, not of the module.
errors=$(cd "$TMP/a" && DISPLAY=:987 "$STAGED/bin/qxmcust" --backend=sdl </dev/null 2>&1 >/dev/null)
case $errors in
  *"window module"*) fail "the installed program does not find its module: $errors" ;;
  "") fail "the window opened on a display that is not there" ;;
esac

warnings=$(groff -t -man -ww -z "$STAGED/share/man/man1/qxmcust.1" 2>&1)
[ -z "$warnings" ] || fail "the manual page formats with warnings: $warnings"
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$STAGED/share/applications/$ID.desktop" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
else
  fail "desktop-file-validate is missing (Debian package desktop-file-utils; make test installs it)"
fi
if command -v appstreamcli >/dev/null; then
  out=$(appstreamcli validate --no-net "$STAGED/share/metainfo/$ID.metainfo.xml" 2>&1) || fail "appstreamcli validate: $out"
else
  fail "appstreamcli is missing (Debian package appstream; make test installs it)"
fi

# The completion, as bash runs it on a TAB: the words it offers for a command line.
complete_line() {
  (cd "$TMP/c" && bash -c '
    [ -f /usr/share/bash-completion/bash_completion ] && . /usr/share/bash-completion/bash_completion
    . "$1"; line=$2
    COMP_LINE=$line COMP_POINT=${#line}
    eval "COMP_WORDS=($(printf "%s" "$line" | sed -E "s/([=:])/ \\1 /g"))"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _qxmcust; printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$STAGED/share/bash-completion/completions/qxmcust" "$1")
}
mkdir -p "$TMP/c/disks" && touch "$TMP/c/game.hdi" "$TMP/c/WORK.NHD" "$TMP/c/notes.txt"
while IFS='|' read -r line want; do
  got=$(complete_line "$line")
  [ "$got" = "$want" ] || fail "completion of '$line': '$got', expected '$want'"
done <<'CASES'
qxmcust --mou|--mount= 
qxmcust --mount=b --mount=c|C: 
qxmcust --mount=B:/x --mount=|A: C: D: E: F: G: H: I: J: K: L: M: N: O: P: Q: R: S: T: U: V: W: X: Y: Z: 
qxmcust --mount=C:|WORK.NHD disks game.hdi 
qxmcust --home=|WORK.NHD disks game.hdi 
qxmcust --backend=|headless sdl tty 
qxmcust /g|/G 
qxmcust --check |WORK.NHD disks game.hdi 
CASES

make -s -C "$SOURCE" uninstall INSTALL_BUILD="$TMP/list" DESTDIR="$ROOT" PREFIX=$PREFIX >"$TMP/uninstall.log" 2>&1 ||
  { fail "make uninstall failed"; cat "$TMP/uninstall.log" >&2; }
left=$(find "$STAGED" "$ROOT" -mindepth 1 ! -path "$ROOT/opt" ! -path "$STAGED" 2>/dev/null)
[ -z "$left" ] || fail "make uninstall left: $left"
exit 0
