#!/usr/bin/env bash
# The real binary with a remote content root (a server of its own on the loopback interface) whose persistent
# scene never finishes arriving. The download ends at its cap or its deadline with a logged failure, and the
# loader's failure is shown; the program's peak memory is printed.
#
#   remote_content.sh BINARY WORKDIR endless  the scene is an endless body: cut at the 64 MiB limit
#   remote_content.sh BINARY WORKDIR drip     the scene arrives at about 2 KB/s: cut at the deadline (60 s)
#
# The program's log is left in WORKDIR.
set -euo pipefail

binary=$1
work=$2
scenario=$3

source "$(dirname "$0")/lib.sh"
e2e_in_display "$@"
e2e_workdir
export TILECARDS_STORE_TEST_USER="E2E Player"

python3 "$(dirname "$0")/hostile_root.py" "$work/port" "$scenario" &
server=$!
trap 'stop_app; kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || fail "the remote root did not start"
root=http://127.0.0.1:$(cat "$work/port")

case "$scenario" in
  endless) why="$root/scenes/Persistent.json sent more than the 67108864 bytes a download without a size in its index may bring" ;;
  drip) why="cannot download $root/scenes/Persistent.json: it did not finish within its deadline of 60 s" ;;
  *) fail "unknown scenario $scenario" ;;
esac

TILECARDS_CONTENT_REMOTE_ROOT=$root start_app
wait_for_line "Catalogue: downloading $root/scenes/Persistent.json (size not given; at most 67108864 bytes, within 60 s)"
wait_seconds=90  # the deadline and some
wait_for_line "[HybridCLRFlow] FAILED after"
grep -qF "[warning] Catalogue: $why" "$log" || fail "the download's failure is not logged as: $why"
grep -qF "Prerequisite scene load failed. address=Persistent, error=$why" "$log" ||
  fail "the loader's failure does not give the download's failure"
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$app/status")
grep -qF "Bootstrap completed" "$log" && fail "the start-up road went on"
kill -0 "$app" 2>/dev/null || fail "the program ended by itself after the failure"
[ "$scenario" = drip ] && grep -c "Catalogue: downloading $root/scenes/Persistent.json: " "$log" | xargs echo "progress lines:"
echo "remote content ($scenario): refused with a logged failure; peak resident memory ${peak} kB"
