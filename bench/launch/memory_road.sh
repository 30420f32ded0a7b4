#!/usr/bin/env bash
# Peak memory of the windowed release binary through the intro, the map and a battle: runs it under Xvfb with
# the store's test user signed in, clicks through the intro's captions to the map, opens the first battle and
# drags a card over the board, sampling RSS and private memory (RssAnon) every 20 ms. Prints the peaks of each
# stage and the RssAnon it ends at. Usage: bench/launch/memory_road.sh [BINARY]   (default build/release/tilecards,
# built when missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
binary=${1:-$root/build/release/tilecards}
if [ ! -x "$binary" ]; then
  cmake -S "$root" -B "$(dirname "$binary")" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILECARDS_TESTS=OFF \
    -DTILECARDS_BENCH=OFF >/dev/null
  cmake --build "$(dirname "$binary")" --target tilecards
fi
work=$(mktemp -d)
# The program runs in a process group of its own (setsid), stopped whole: nothing it starts outlives the run.
trap 'kill -- -$app 2>/dev/null || true; kill $sampler $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

exec 3> >(cat >"$work/display")
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

# A session bus address that leads nowhere: without one, libdbus would fork to start a bus.
DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent HOME=$work XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_CACHE_HOME=${MESA_CACHE_PARENT:-$work/cache} \
  TILECARDS_STORE_TEST_USER=bench QELT_GAME_ID=${QELT_GAME_ID:-12345} \
  UMENG_CLIENT_ID_ANDROID=${UMENG_CLIENT_ID_ANDROID:-0123456789abcdef01234567} \
  setsid "$binary" >"$work/out.log" 2>&1 &
app=$!

# One line per sample: stage, RssAnon kB, VmRSS kB. The stage file is replaced whole, so that the sampler
# never reads it half-written (an empty read would end the sampler under set -e).
stage() { echo "$1" >"$work/stage.new" && mv "$work/stage.new" "$work/stage"; }
stage start
(while kill -0 $app 2>/dev/null; do
   read -r stage <"$work/stage"
   awk -v s="$stage" '/^RssAnon:/{a=$2} /^VmRSS:/{r=$2} END{if (a) print s, a, r}' /proc/$app/status 2>/dev/null
   sleep 0.02
 done) >"$work/samples" &
sampler=$!

wait_line() {
  for _ in $(seq 300); do grep -qF -- "$1" "$work/out.log" && return 0; sleep 0.05; done
  echo "memory_road: no line \"$1\"; the log ends:" >&2; tail -5 "$work/out.log" >&2; exit 1
}
# `mousemove --sync` waits until the pointer has moved, so every move must go somewhere else: a click at the
# point the pointer is already at (the display starts with it at the centre) would wait for a motion that never
# comes.
click() { xdotool mousemove --sync "$1" "$2" click 1; }

wait_line 'Renderer: first frame of scene "Game"'
stage intro
sleep 1
for x in 660 640 660 640 660 640; do click "$x" 360; sleep 0.6; done
stage map
sleep 2
click 240 540  # the first battle spot
stage battle
sleep 3
xdotool mousemove --sync 640 600 sleep 0.5 mousemove --sync 640 560 sleep 0.3 mousedown 1
for y in 540 500 460 420 380 340; do xdotool mousemove --sync 600 "$y"; sleep 0.1; done
xdotool mouseup 1
sleep 2
stage end  # what the program frees as it ends is not the battle's
kill -- -$app
wait $app 2>/dev/null || true
sleep 0.1

# A stage's last sample shows what it settles at; its peak may be a passing overlap (a scene fading into the next).
awk '$1 == "end" { next }
     { if ($2 > a[$1]) a[$1] = $2; if ($3 > r[$1]) r[$1] = $3; if ($2 > A) A = $2; if ($3 > R) R = $3; last[$1] = $2 }
     END {
       printf "memory through the intro, the map and a battle (Xvfb): peak RssAnon %.1f MB, peak RSS %.1f MB\n", A/1024, R/1024
       n = split("start intro map battle", order, " ")
       for (i = 1; i <= n; i++) if (order[i] in a)
         printf "  %-7s RssAnon %6.1f MB   RSS %6.1f MB   (RssAnon at its end %6.1f MB)\n", order[i], a[order[i]]/1024,
                r[order[i]]/1024, last[order[i]]/1024
     }' "$work/samples"
grep -E "\[error\]" "$work/out.log" | head -5 || true
[ -n "${KEEP_LOG:-}" ] && cp "$work/out.log" "$KEEP_LOG" || true
