#!/usr/bin/env bash
# Many starts of the real binary without a session bus address while the machine is busy: each in a virtual
# display of its own, on the game scene (whose sprites decode while the window opens); every one must show its
# window in time. A long run beside the tests, not part of them.
#
#   starts_under_load.sh BINARY WORKDIR [STARTS] [PARALLEL] [BUSY_CORES] [SECONDS]
#
# Defaults: 36 starts, 12 at a time, 6 cores kept busy, 20 s for each window. Prints each start's time to its
# window and the machine's load; exits 1 when a start showed no window.
set -euo pipefail

binary=$(realpath "$1")
work=$(realpath -m "$2")
starts=${3:-36}
parallel=${4:-12}
busy=${5:-6}
seconds=${6:-20}

source "$(dirname "$0")/lib.sh"
rm -rf "$work"
mkdir -p "$work"
log=$work/summary.txt
export QELT_GAME_ID=24680 UMENG_CLIENT_ID_ANDROID=00112233445566778899aabb
export TILECARDS_SOFTWARE_RENDERER=1 TILECARDS_STORE_TEST_USER="Load Player"

spinners=()
stop_spinners() { for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap stop_spinners EXIT
for _ in $(seq "$busy"); do
  (while :; do :; done) &
  spinners+=($!)
done

echo "$(nproc) cores, $busy kept busy; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
began=$(date +%s)
status=0
many_starts "$starts" "$parallel" "$seconds" --scene Game | tee "$log" || status=1
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg); $starts starts in $(( $(date +%s) - began )) s"
grep -F ': ok ' "$log" | awk '{ print $4 }' | sort -n |
  awk -v all="$starts" '{ t[++n] = $1 } END { if (n) printf "windows: %d of %d, median %d ms, slowest %d ms\n", n, all, t[int((n + 1) / 2)], t[n] }' 
exit $status
