#!/bin/sh
# make uninstall: removes each file of an install list (CMake's install manifest, one path a line,
# without DESTDIR), then every folder under the install prefix that this leaves empty, deepest
# first. Under /usr and /usr/local the system's own skeleton (bin, share/man/man1 and the like)
# stays.
#   uninstall.sh LIST DESTDIR PREFIX
set -eu
list=$1
destdir=${2%/}
prefix=$destdir${3%/}
folders=$(mktemp)
trap 'rm -f "$folders"' EXIT
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  file=$destdir$file
  rm -f "$file"
  dir=$(dirname "$file")
  while [ "${dir#"$prefix"/}" != "$dir" ]; do
    echo "$dir"
    dir=$(dirname "$dir")
  done >>"$folders"
done <"$list"
case $prefix in
  */usr|*/usr/local) keep='bin lib share share/man share/man/man1 share/doc share/applications share/icons
    share/icons/hicolor share/metainfo share/bash-completion share/bash-completion/completions share/locale' ;;
  *) keep='' ;;
esac
# The longest paths first: a folder is emptied of its own folders before it is looked at.
sort -u "$folders" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2- | while IFS= read -r dir; do
  for kept in $keep; do [ "$dir" = "$prefix/$kept" ] && continue 2; done
  [ -d "$dir" ] && rmdir --ignore-fail-on-non-empty "$dir"
done
exit 0
