#!/usr/bin/env bash
# Runs every fuzz target of the fuzz preset's build at once, each for
# SECONDS (default 30) on its seeds; fails when any target finds a crash, a
# sanitizer report, a leak, a timeout or runs out of memory. New inputs go
# to build-fuzz/corpus/<target>, findings to build-fuzz/findings/<target>.
#   fuzz/run_all.sh 30            # what CI runs
#   fuzz/run_all.sh 3600 atlas    # a long run of one target
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(settings png jpeg tiff plist skeleton atlas zip)
build=${FUZZ_BUILD:-build-fuzz}
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  # -timeout: a reader that takes seconds over a small file is a finding too.
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$build/findings/$t/" "$build/corpus/$t" "fuzz/corpus/$t" >"$build/findings/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/findings/$t.log" | grep -o '[0-9]*$')
    echo "fuzz $t: clean, ${runs:-?} runs in ${seconds} s"
  else
    failed=1
    echo "fuzz $t: FOUND something (log $build/findings/$t.log):"
    grep -E 'ERROR|SUMMARY|Test unit written|timeout|out-of-memory' "$build/findings/$t.log" | head -20
  fi
done
exit $failed
