#!/usr/bin/env bash
# The benchmarks (make bench): every figure beside its anchor, measured in the same run.
#   round trip   open and save a 1.3 KB data file, ours against vim, each process on its own
#                (time and peak memory from the small launcher, never through a shell)
#   keys         100,000 keys of main-screen navigation in one headless run of the real program,
#                against the 150,000 keys a second it should reach
#   compositor   a frame composed, against a plain copy of the frame (at most 2 copies)
#   image save   the same edit saved in place into a 500 MB and a 10 MB HDI (size_ratio, at most
#                2), against an mcopy of the file into the image (mcopy_ratio) and a cp of it
#                (cp_ratio)
#   terminal     bytes sent for a DOWN on the main screen, against vim moving its cursor line
# Usage: bench/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qxm-bench-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
launch="$build/qxm_launch"
program="$build/qxmcust"

echo "== round trip: open and save $(basename "$here")/disk/QXMENU.DAT, ours / vim"
mkdir -p "$tmp/ours" "$tmp/vim"
"$build/to_sjis" "$here/disk/QXMENU.DAT" "$tmp/ours/QXMENU.DAT"
cp "$tmp/ours/QXMENU.DAT" "$tmp/vim/QXMENU.DAT"
echo "   data file: $(wc -c < "$tmp/ours/QXMENU.DAT") bytes"
vim=$(command -v vim || true)
if [ -z "$vim" ]; then
  echo "   skipped: vim is not installed (make bench installs vim-nox when it may use apt-get)"
else
  "$launch" --runs=41 \
    ::: vim "$vim" -u NONE -N -es --cmd 'set enc=utf-8 fencs=cp932' -c 'wq!' "$tmp/vim/QXMENU.DAT" \
    ::: qxmcust "$program" --backend=headless --home="$tmp/ours" '--keys-text=ESC y'
fi

echo
echo "== keys: 100,000 keys of main-screen navigation, headless, through the real program"
cp -r "$build/demo-disk" "$tmp/demo"
# Paging, the cursor keys and a digit beyond the settings list (which moves the cursor to the
# last entry and redraws the whole screen): nothing here opens a dialog or a settings page.
awk 'BEGIN { split("DOWN RIGHT DOWN UP LEFT UP 8 DOWN", cycle, " ");
             for (i = 0; i < 100000; ++i) printf "%s%s", cycle[i % 8 + 1], (i % 16 == 15) ? "\n" : " ";
             print "Q" }' > "$tmp/keys"
"$launch" --runs=5 \
  ::: start-up "$program" --backend=headless --home="$tmp/demo" '--keys-text=Q' --clock=2026-01-02T03:04:05 \
  ::: 100k-keys "$program" --backend=headless --home="$tmp/demo" --keys="$tmp/keys" --clock=2026-01-02T03:04:05 \
  | tee "$tmp/keys.out"
awk '/^100k-keys/ { ms = $3; rate = 100000 / (ms / 1000);
     printf "   %.0f keys a second: %.2f x the 150,000 target\n", rate, rate / 150000 }' "$tmp/keys.out"

echo
echo "== terminal: bytes sent for a DOWN on the main screen, ours / vim's j on a highlighted line"
iconv -f CP932 -t UTF-8 "$tmp/demo/QXMENU.DAT" > "$tmp/text.txt"
"$here/tty_bytes.sh" "$program" "$tmp/demo" "$tmp/text.txt" || echo "   more than vim's"

echo
echo "== compositor: frames against a plain copy of the frame (copies=, at most 2);"
echo "   image save: 500 MB against 10 MB (size_ratio=, at most 2), against mcopy and cp"
"$build/qxm_bench" --benchmark_min_time=0.5
