#!/usr/bin/env bash
# Plays COUNT whole runs of the game scene with the scripted player, seeds SEED to SEED+COUNT-1 (odd seeds the
# careful player, even seeds the careless one), each in its own process of the sanitizer build, JOBS at a time,
# and reports wins, losses, turns and every error line, stuck run and sanitizer report. A run that makes no
# progress for the player's watchdog steps counts as stuck. Exit status 0 only when no run failed.
#
#   tests/soak/run.sh COUNT SEED [JOBS]      (replay one run: tests/soak/run.sh 1 SEED)
#
# Outputs stay in build/debug/soak/seed-N.txt.
set -euo pipefail
cd "$(dirname "$0")/../.."

count=${1:?usage: run.sh COUNT SEED [JOBS]}
seed=${2:?usage: run.sh COUNT SEED [JOBS]}
jobs=${3:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}

if [ ! -x build/debug/tests/test_game ]; then
  cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTILECARDS_SANITIZE=ON >/dev/null
fi
cmake --build build/debug --target test_game >/dev/null

out=build/debug/soak
rm -rf "$out"
mkdir -p "$out"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:${LSAN_OPTIONS:-}"
export ASAN_OPTIONS="detect_leaks=1:handle_segv=0:allow_user_segv_handler=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"

one() {
  local s=$1 status=0
  TILECARDS_SOAK_RUNS=1 TILECARDS_SOAK_SEED=$s timeout 900 build/debug/tests/test_game \
    --gtest_filter=WholeRunTest.SoakRuns >"$out/seed-$s.txt" 2>&1 || status=$?
  echo "EXIT seed=$s status=$status" >>"$out/seed-$s.txt"
}
export -f one
export out

seq "$seed" $((seed + count - 1)) | xargs -P "$jobs" -I{} bash -c 'one {}'

cat "$out"/seed-*.txt >"$out/all.txt"
awk '
  /^RUN / {
    runs++
    for (i = 2; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
    key = v["style"] " " v["outcome"]; tally[key]++
    turns[v["style"]] += v["turns"]; n[v["style"]]++
    if (v["turns"] > maxturns) maxturns = v["turns"]
    missed += v["missed"]
    if (v["outcome"] != "won" && v["outcome"] != "lost") bad++
  }
  /^ERROR / { errors++ }
  /^DETAIL / { print }
  /^EXIT / { split($3, kv, "="); if (kv[2] != 0) { failedexit++; print "process failed: " $0 } }
  END {
    printf "runs %d\n", runs
    for (k in tally) printf "  %-16s %d\n", k, tally[k]
    for (s in n) printf "  %s: %.1f turns a run on average\n", s, turns[s] / n[s]
    printf "  longest run: %d turns; drops that did not reach their tile: %d\n", maxturns, missed
    printf "stuck or broken runs %d, error lines %d, failed processes %d\n", bad, errors, failedexit
  }' "$out/all.txt"
grep -h "^ERROR " "$out/all.txt" | sort | uniq -c | sort -rn | head -20 || true
sanitizer=$(grep -lE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$out"/seed-*.txt || true)
[ -n "$sanitizer" ] && echo "sanitizer reports in: $sanitizer"

runs=$(grep -c "^RUN " "$out/all.txt" || true)
if [ "$runs" -ne "$count" ] || grep -qE "^ERROR |outcome=(stuck|broken)" "$out/all.txt" || [ -n "$sanitizer" ] ||
   grep -qE "^EXIT seed=[0-9]+ status=[1-9]" "$out/all.txt"; then
  echo "SOAK FAILED"
  exit 1
fi
echo "SOAK PASSED"
