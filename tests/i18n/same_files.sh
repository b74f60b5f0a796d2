#!/usr/bin/env bash
# The language never reaches a file: the same key script run in Japanese (no locale) and in English
# (LANG=en_US.UTF-8, a locale this machine need not have) leaves byte-identical disks, exit codes
# and standard output. Each case also has to change the disk, so that the comparison means something.
# Usage: same_files.sh QXMCUST TO_SJIS SOURCE_DIR
set -u
binary=$(realpath "$1") to_sjis=$(realpath "$2") source=$(realpath "$3")
tmp=$(mktemp -d /tmp/qxm-same-files-XXXXXX)
"$to_sjis" --tree "$source/examples" "$tmp/original" || exit 1

# arguments | key script: every screen that writes, ended with the rewrite prompt's yes.
cases=(
  "|RIGHT N 3 \"four\" RETURN \"echo four\" RETURN T 1 \"one\" RETURN RETURN M 1 DOWN RETURN C 2 DOWN DOWN RETURN D 3 Y B U ESC Y"
  "|S-F1 \" cmd\" RETURN BS BS \"lb\" RETURN F2 \" /w\" RETURN RETURN ESC Y"
  "|RIGHT S y DOWN DOWN RETURN N 1 \"sub\" RETURN \"echo sub\" RETURN DOWN D y ESC ESC Y"
  "/T|RIGHT DOWN RIGHT RIGHT DOWN LEFT RETURN ESC Y"
  "/C|RIGHT DOWN RIGHT DOWN SPACE UP UP RETURN W \"mine\" RETURN RETURN ESC Y"
  "/M|RIGHT DOWN RIGHT RIGHT RETURN ESC Y"
  "/E|1 RIGHT DOWN RIGHT RETURN 3 RETURN 4 DOWN DOWN LEFT RETURN 5 RIGHT RETURN 6 RIGHT RETURN 7 RIGHT RETURN ESC ESC Y"
  "/E|2 \"F40.EXE\" RETURN RETURN 3 \"VI.EXE\" RETURN ESC ESC Y"
  "/B|1 RIGHT RETURN 2 RIGHT DOWN RIGHT RETURN ESC ESC Y Y"
  "/B|3 RIGHT T BS BS \"NEW\" RETURN ESC ESC ESC Y"
  "/H|SPACE RIGHT SPACE ROLLUP SPACE RETURN ESC Y"
  "/A|1 RIGHT RETURN 2 RIGHT DOWN RIGHT RETURN 3 \"group\" RETURN \"A:\\\\ADDR.TXT\" RETURN RETURN ESC ESC Y"
  "/A|4 \"home\" RETURN \"0123\" RETURN RETURN 6 \"pager\" RETURN \"99\" RETURN RETURN ESC ESC Y"
)
failed=0
n=0
for entry in "${cases[@]}"; do
  n=$((n + 1))
  args=${entry%%|*} keys=${entry#*|}
  for language in ja en; do
    rm -rf "$tmp/$language" && cp -r "$tmp/original" "$tmp/$language"
    environment=(PATH=/usr/bin:/bin)
    [ $language = en ] && environment+=(LANG=en_US.UTF-8)
    (cd "$tmp" && env -i "${environment[@]}" "$binary" --backend=headless --home="$tmp/$language" \
      --clock=2026-01-02T03:04:05 --keys-text="$keys" $args >"$tmp/$language.out" 2>&1 </dev/null)
    echo $? >>"$tmp/$language.out"
  done
  if ! diff -r "$tmp/ja" "$tmp/en" >/dev/null || ! cmp -s "$tmp/ja.out" "$tmp/en.out"; then
    echo "case $n ($args $keys): the English run left other files or output than the Japanese one"
    diff -r "$tmp/ja" "$tmp/en" | head -20
    diff "$tmp/ja.out" "$tmp/en.out" | head -5
    failed=1
  elif diff -r "$tmp/original" "$tmp/ja" >/dev/null; then
    echo "case $n ($args $keys): changed nothing, so it shows nothing"
    failed=1
  fi
done
[ $failed = 0 ] && rm -rf "$tmp" || echo "kept $tmp"
exit $failed
