#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a number of seconds each, JOBS at a time, on its
# seed corpus and the corpus it grew in earlier runs. Prints the executions of each target; a
# crash or a failed property leaves its input in BUILD/crashes/TARGET/ and makes the run fail.
# Usage: fuzz/run.sh BUILD SECONDS JOBS
set -uo pipefail
build=$1 seconds=$2 jobs=$3
targets=$(cd "$build" && ls *_fuzz 2>/dev/null)
[ -n "$targets" ] || { echo "no fuzz targets in $build"; exit 1; }

run_one() {
  local build=$1 seconds=$2 target=$3 name=${3%_fuzz}
  rm -rf "$build/crashes/$name"
  mkdir -p "$build/corpus/$name" "$build/crashes/$name" "$build/seeds/$name" "$build/logs"
  "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/crashes/$name/" \
    "$build/corpus/$name" "$build/seeds/$name" >"$build/logs/$name.log" 2>&1
}
export -f run_one
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$build" "$seconds" {}

status=0
printf '%-18s %12s %8s %s\n' target executions corpus crashes
for target in $targets; do
  name=${target%_fuzz}
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$name.log" | grep -o '[0-9]*$')
  corpus=$(ls "$build/corpus/$name" | wc -l)
  crashes=$(ls "$build/crashes/$name" | wc -l)
  printf '%-18s %12s %8s %s\n' "$name" "${runs:-?}" "$corpus" "$crashes"
  if [ "$crashes" != 0 ] || [ -z "$runs" ]; then status=1; fi
done
if [ "$status" != 0 ]; then
  echo
  echo "A target crashed or failed a property: see $build/logs/ and $build/crashes/."
  echo "Once mended, keep each input as a regression: tests/fuzz/<target>/<name> (make test runs them)."
fi
exit $status
