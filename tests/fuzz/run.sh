#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, -DTILECARDS_FUZZ=ON) into build/fuzz and runs each for SECONDS
# seconds, at most six at once, from its committed seed corpus (tests/fuzz/corpus/<target>/), with the
# project's leak suppressions. Not part of ./test.sh.
#
#   tests/fuzz/run.sh SECONDS [TARGET...]     (default: every target)
#
# New inputs go to build/fuzz/corpus/<target>/, findings to build/fuzz/artifacts/<target>/, each run's
# output to build/fuzz/logs/<target>.log. Prints each target's executions and coverage; the exit status is
# 1 when any target found a crash, a leak, a timeout or a sanitizer report.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:?usage: run.sh SECONDS [TARGET...]}
shift
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: SECONDS must be a whole number above 0" >&2; exit 2; }
build=$root/build/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=()
  for dir in "$here"/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTILECARDS_FUZZ=ON \
  -DTILECARDS_TESTS=OFF -DTILECARDS_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" content

export LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp
export ASAN_OPTIONS=detect_leaks=1:handle_segv=0:allow_user_segv_handler=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1
mkdir -p "$build/logs"

run_one() {
  local target=$1 dict=()
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
  [ "$target" = gzip ] || [ "$target" = rich_text ] || dict=(-dict="$here/json.dict")
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target/" "${dict[@]}" "$build/corpus/$target" "$here/corpus/$target" \
    >"$build/logs/$target.log" 2>&1
}

pids=()
names=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge 6 ]; do wait -n || true; done
  run_one "$target" &
  pids+=($!)
  names+=("$target")
done

failed=0
printf '%-18s %-7s %12s %8s %8s\n' target result executions cov ft
for i in "${!pids[@]}"; do
  target=${names[$i]}
  log=$build/logs/$target.log
  if wait "${pids[$i]}"; then result=clean; else result=FAILED; failed=1; fi
  if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then result=FAILED; failed=1; fi
  execs=$(grep -oP 'stat::number_of_executed_units: \K[0-9]+' "$log" | tail -1 || true)
  cov=$(grep -oP '\bcov: \K[0-9]+' "$log" | tail -1 || true)
  ft=$(grep -oP '\bft: \K[0-9]+' "$log" | tail -1 || true)
  printf '%-18s %-7s %12s %8s %8s\n' "$target" "$result" "${execs:-?}" "${cov:-?}" "${ft:-?}"
  [ "$result" = clean ] || echo "    see $log and $build/artifacts/$target/" >&2
done
exit $failed
