#!/usr/bin/env bash
# Bytes the terminal receives for one DOWN on the main screen (the cursor bar moving to the next
# item), against vim moving a highlighted cursor line (j) over the data file in the same
# terminal: tmux at 80 x 25 as screen-256color, in 256 colours and in 24-bit colour, each program
# given the keys one by one and its output read through tmux's pipe-pane. At most 1 x vim's.
# Usage: bench/tty_bytes.sh PROGRAM DEMO_DISK TEXT_FILE
set -uo pipefail
program=$1 demo=$2 text=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qxm-bytes-XXXXXX")
trap 'tmux -S "$tmp/socket" kill-server 2>/dev/null; rm -rf "$tmp"' EXIT
keys=20

# bytes KEY COLOURTERM COMMAND...: the bytes a key costs, averaged over $keys keys.
bytes() {
  local key=$1 colourterm=$2
  shift 2
  tmux -S "$tmp/socket" -f /dev/null new-session -d -s bench -x 80 -y 25 \
    "env -u DISPLAY -u WAYLAND_DISPLAY COLORTERM=$colourterm TERM=screen-256color $(printf '%q ' "$@"); sleep 60"
  sleep 1.5
  : > "$tmp/out"
  tmux -S "$tmp/socket" pipe-pane -o -t bench "cat >> $tmp/out"
  sleep 0.3
  local i
  for i in $(seq $keys); do
    tmux -S "$tmp/socket" send-keys -t bench "$key"
    sleep 0.05
  done
  sleep 0.5
  tmux -S "$tmp/socket" pipe-pane -t bench
  tmux -S "$tmp/socket" kill-server 2>/dev/null
  sleep 0.2
  echo $(($(wc -c < "$tmp/out") / keys))
}

vim=$(command -v vim || true)
status=0
for colours in 256 24-bit; do
  if [ $colours = 256 ]; then
    colourterm=
    vimcolours=(-c 'hi CursorLine cterm=NONE ctermbg=24')
  else
    colourterm=truecolor
    vimcolours=(-c 'set termguicolors' -c 'let &t_8f="\e[38;2;%lu;%lu;%lum"' -c 'let &t_8b="\e[48;2;%lu;%lu;%lum"'
                -c 'hi CursorLine gui=NONE guibg=#336699')
  fi
  # The clock is held, so that no second ticks into the figure.
  ours=$(bytes Down "$colourterm" "$program" --backend=tty --home="$demo" --clock=2026-01-02T03:04:05)
  if [ -z "$vim" ]; then
    printf '   %-7s %4d B a DOWN (vim is not installed: no anchor)\n' "$colours" "$ours"
    continue
  fi
  theirs=$(bytes j "$colourterm" "$vim" -u NONE -N -i NONE -n -c 'set cursorline' "${vimcolours[@]}" "$text")
  awk -v c="$colours" -v o="$ours" -v v="$theirs" \
    'BEGIN { printf "   %-7s %4d B a DOWN, vim %4d B a j: %.2f x vim'"'"'s (at most 1)\n", c, o, v, o / v }'
  [ "$ours" -le "$theirs" ] || status=1
done
exit $status
