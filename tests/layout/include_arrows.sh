#!/usr/bin/env bash
# The rooms of src/ include only rooms below them (doc/ARCHITECTURE.md): fails naming every
# include that points up, or that reaches the host from a room that must not know it.
set -uo pipefail
src="${1:?usage: include_arrows.sh SRC_DIR}"
status=0
# room: the rooms it may include besides itself
allowed() {
  case "$1" in
    app)      echo "check shell manager settings menu ui machine host drives store" ;;
    check)    echo "shell manager settings menu ui machine store" ;;
    shell)    echo "manager settings menu ui machine store" ;;
    manager)  echo "settings menu ui machine store" ;;
    settings) echo "menu ui machine store" ;;
    menu)     echo "ui machine store" ;;
    ui)       echo "machine store" ;;
    machine)  echo "drives store" ;;
    host)     echo "machine store" ;;
    drives)   echo "store" ;;
    store)    echo "" ;;
    *)        echo "?" ;;
  esac
}
host_headers='SDL|termios\.h|termkey\.h'
while IFS= read -r file; do
  rel="${file#"$src"/}"; room="${rel%%/*}"
  ok="$room $(allowed "$room")"
  if [ "$(allowed "$room")" = "?" ]; then echo "$rel: a room the house does not know"; status=1; continue; fi
  while IFS= read -r target; do
    case " $ok " in *" $target "*) ;; *) echo "$rel includes $target/, a room above it"; status=1 ;; esac
  done < <(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' "$file")
  case "$room" in
    ui|menu|settings|manager|machine|drives|store)
      if grep -Eq "^#include <($host_headers)" "$file"; then
        echo "$rel includes a host header"; status=1; fi ;;
  esac
done < <(find "$src" -name '*.h' -o -name '*.cpp' | sort)
exit $status
