#!/usr/bin/env bash
# Runs of the real binary under faults of its surroundings. Each must end with a clear message and no crash:
# the program either goes on to the game scene and closes normally (exit status 0, no sanitizer report, no
# leak), or, when it cannot start, ends at once with one clear fatal message.
#
#   fault_runs.sh BINARY WORKDIR SCENARIO
#
#   no-audio          no audio device can be opened
#   no-display        no X display and no --headless
#   display-unreachable  DISPLAY names a display with no server behind it
#   wayland-bogus     no DISPLAY, and WAYLAND_DISPLAY names no compositor
#   display-silent    DISPLAY names a server that accepts the connection and never answers: a warning after 5 s,
#                     the end with an error after 15 s
#   display-frozen    the X server stops answering (SIGSTOP) while the window opens: a warning naming the step after
#                     5 s, the end with an error after 15 s
#   display-stopped-0, display-stopped-0.1, display-stopped-0.2, display-stopped-0.3
#                     the X server stops that many seconds after the program started
#   display-lost      the X server stops under the running game
#   display-lost-battle  the X server stops in a battle
#   window-destroyed, window-destroyed-gl  another client destroys the program's window (drawn by SDL's software
#                     renderer, or by its GL renderer, whose window is another X window)
#   busless-starts    20 starts (5 at a time, each in a display of its own) without a session bus address, on the
#                     game scene, whose sprites decode while the window opens: every one shows its window
#   state-readonly    the state folder (log, analytics) is a read-only file system
#   state-full        the state folder is a full file system
#   config-readonly   the configuration folder (preferences) cannot be written
#   sprite-missing    the sprite files are gone from a copy of the content
#   sprite-damaged    the sprite files of a copy of the content are damaged
#   sound-missing     the sound clips are gone from a copy of the content
#   sound-damaged     the sound clips of a copy of the content are damaged
#   font-missing      the text fonts are gone
#   font-damaged      the text fonts are damaged
#   backend-silent    the backend accepts the connection and never answers
#   supplement-tampered  two bytes of a metadata supplement changed in a copy of the content: the loader
#                     refuses it, the player is shown the update failure and the game scene never opens
#
# The file-system and font scenarios use a mount namespace (unshare -m, root only); without one they are
# skipped (exit status 77). The program's output is left in WORKDIR.
set -euo pipefail

binary=$(realpath "$1")
work=$2
scenario=$3

needs_root() {
  if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    echo "skipped: $scenario needs a mount namespace (root)"
    exit 77
  fi
}

# Mount scenarios run again inside a private mount namespace, where the mounts vanish with the process.
case "$scenario" in
  state-readonly | state-full | config-readonly | font-missing | font-damaged)
    if [ -z "${TILECARDS_FAULT_NAMESPACE:-}" ]; then
      needs_root
      export TILECARDS_FAULT_NAMESPACE=1
      exec unshare -m --propagation private "$0" "$@"
    fi
    ;;
esac

# Every scenario with a display runs in a virtual display (the many starts make their own).
source "$(dirname "$0")/lib.sh"
case "$scenario" in
  no-display | display-unreachable | wayland-bogus | display-silent | busless-starts) ;;
  display-stopped-* | display-lost | display-lost-battle) TILECARDS_E2E_HIGH_DISPLAY=1 e2e_in_display "$@" ;;
  *) e2e_in_display "$@" ;;
esac

rm -rf "$work"
mkdir -p "$work/config" "$work/state" "$work/cache"
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache
export QELT_GAME_ID=24680 UMENG_CLIENT_ID_ANDROID=00112233445566778899aabb
export TILECARDS_SOFTWARE_RENDERER=1 TILECARDS_STORE_TEST_USER="Fault Player"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
# The binary's own leak rules apply; Mono handles its own signals.
export ASAN_OPTIONS=detect_leaks=1:handle_segv=0:allow_user_segv_handler=1:detect_stack_use_after_return=0
unset TILECARDS_BACKEND_ADDRESS TILECARDS_CONTENT
out=$work/output.txt
app=
args=()

fail() {
  echo "FAILED ($scenario): $*" >&2
  echo "--- the program's output ($out):" >&2
  tail -n 40 "$out" >&2 || true
  exit 1
}

stop_app() {
  if [ -n "$app" ]; then kill -KILL -- "-$app" 2>/dev/null || true; fi
}
helper=
killed_display=
stop_helper() {
  stop_app
  if [ -n "$helper" ]; then kill "$helper" 2>/dev/null || true; fi
  # A killed server leaves its lock and socket files behind.
  if [ -n "$killed_display" ]; then rm -f "/tmp/.X$killed_display-lock" "/tmp/.X11-unix/X$killed_display"; fi
}
trap stop_helper EXIT

# A copy of the built content next to the binary, for the scenarios that damage files.
copy_content() {
  cp -r "$(dirname "$binary")/content" "$work/content"
  args+=(--content "$work/content")
}

# Replaces each file by its first 40 bytes followed by bytes that fit no format.
damage() {
  local f
  for f in "$@"; do
    head -c 40 "$f" >"$f.part"
    printf 'not what it claims to be\x00\xff\xfe' >>"$f.part"
    mv "$f.part" "$f"
  done
}

# Fails unless the output holds a line containing the fixed text.
expect_line() {
  grep -qF -- "$1" "$out" || fail "no line \"$1\" in the output"
}

# Fails when the output shows a crash or a sanitizer report, or Mono left a crash dump (in the state folder's
# crash folder, or in the working folder).
expect_no_fault() {
  if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|Segmentation fault|Aborted|terminate called|XIO: ' "$out"; then
    fail "the output holds a crash or a sanitizer report"
  fi
  local dumps
  dumps=$(find "$work" -name 'mono_crash*' 2>/dev/null)
  [ -z "$dumps" ] || fail "Mono left a crash dump: $dumps"
}

# Waits (up to `seconds`) until the output holds a line containing the fixed text.
wait_for_line() {
  local text=$1 seconds=${2:-30}
  for _ in $(seq $((seconds * 10))); do
    grep -qF -- "$text" "$out" 2>/dev/null && return 0
    kill -0 "$app" 2>/dev/null || fail "the program ended while waiting for: $text"
    sleep 0.1
  done
  fail "no line \"$text\" after $seconds s"
}

# Waits until the output names the fault; then the program either still runs (and is closed normally) or
# has ended by itself with a failure status and its one fatal message ("tilecards: ...").
named_then_closed_or_refused() {
  local text=$1 status=0
  for _ in $(seq 600); do
    grep -qF -- "$text" "$out" 2>/dev/null && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  sleep 2
  expect_line "$text"
  if kill -0 "$app" 2>/dev/null; then
    close_app
    return
  fi
  wait "$app" || status=$?
  app=
  expect_no_fault
  [ "$status" -ne 0 ] || fail "the program ended by itself with status 0"
  grep -q '^tilecards: ' "$out" || fail "the program ended without its fatal message"
}

# Waits (up to SECONDS) for the program to end by itself, and fails unless it ended with a failure status and
# no crash. WHY names the circumstance in the messages.
ends_by_itself_failing() {
  local seconds=$1 why=$2 status=0
  for _ in $(seq $((seconds * 10))); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "the program still runs $seconds s on, $why"
  wait "$app" || status=$?
  app=
  expect_no_fault
  [ "$status" -ne 0 ] || fail "the program ended with status 0 $why"
}

# The program runs in the work folder, in a process group of its own.
start_app() {
  start_group app sh -c 'cd "$1" && shift && exec "$@"' sh "$work" "$binary" "${args[@]}" >"$out" 2>&1
}

# Stops the display's server (SIGKILL: it cannot be lost) and returns once it is gone.
stop_display() {
  local pid=$TILECARDS_E2E_SERVER
  killed_display=${DISPLAY#:}
  kill -KILL "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    # Gone, or a zombie that its parent (the script outside the display) has not reaped yet.
    [ -e "/proc/$pid" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$pid/stat" 2>/dev/null || return 0
    sleep 0.05
  done
  fail "the display's server does not stop"
}

# Waits (up to 5 s) for the program to end by itself, and fails unless it ended with status 1, an error line
# holding one of the fixed TEXTs, and no crash. WHY names the circumstance in the messages.
ends_at_once_with_error() {
  local why=$1 text found=
  shift
  for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "the program still runs 5 s on, $why"
  local status=0
  wait "$app" || status=$?
  app=
  expect_no_fault
  [ "$status" -eq 1 ] || fail "the program ended with status $status $why"
  for text in "$@"; do grep -F "[error]" "$out" | grep -qF -- "$text" && found=1; done
  [ -n "$found" ] || fail "no error line $why (expected one of: $*)"
}

# Closes the window as a player would (SDL turns SIGTERM into a quit) and checks the exit.
close_app() {
  kill -0 "$app" 2>/dev/null || fail "the program ended before it was closed"
  kill -TERM "$app"
  local status=0
  wait "$app" || status=$?
  app=
  expect_no_fault
  [ "$status" -eq 0 ] || fail "the program ended with status $status after being closed"
}

game_reached="[HotUpdate] HotUpdateEntry.Start: updatable code is running."

# The usual road to the game scene, the expected messages, then a normal close.
run_to_game() {
  start_app
  wait_for_line "$game_reached" "${1:-60}"
  shift || true
  local line
  for line in "$@"; do wait_for_line "$line" 60; done
  sleep 1
  close_app
}

case "$scenario" in
  no-audio)
    export ALSOFT_DRIVERS=no-such-driver
    run_to_game 60 "Audio: no audio device could be opened; the game runs without sound"
    ;;
  no-display)
    unset DISPLAY WAYLAND_DISPLAY
    start_app
    ends_by_itself_failing 5 "without a display"
    grep -qi "display" "$out" || fail "no message names the missing display"
    ;;
  display-unreachable | wayland-bogus)
    unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
    if [ "$scenario" = display-unreachable ]; then
      number=90
      while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
      export DISPLAY=:$number
    else
      export WAYLAND_DISPLAY=no-such-compositor XDG_RUNTIME_DIR=$work
    fi
    start_app
    ends_at_once_with_error "without a reachable display" "no display can be reached"
    expect_line "tilecards: no display can be reached"
    ;;
  display-silent)
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
    mkdir -p /tmp/.X11-unix
    number=190
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
    socket=/tmp/.X11-unix/X$number
    python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
held = []
while True:
    held.append(s.accept()[0])  # accepted, never answered
' "$socket" &
    helper=$!
    trap 'stop_helper; rm -f "$socket"' EXIT
    for _ in $(seq 50); do [ -S "$socket" ] && break; sleep 0.1; done
    export DISPLAY=:$number
    start_app
    ends_by_itself_failing 20 "on a display that never answers"
    expect_line "video is still starting after 5 s, connecting to the display"
    expect_line "video did not start within 15 s"
    ;;
  display-frozen)
    unset TILECARDS_SOFTWARE_RENDERER  # the GL renderer's creation asks the server most
    start_app
    for _ in $(seq 2000); do grep -qF "Window: opening" "$out" 2>/dev/null && break; sleep 0.005; done
    kill -STOP "$TILECARDS_E2E_SERVER"
    trap 'kill -CONT "$TILECARDS_E2E_SERVER" 2>/dev/null || true; stop_helper' EXIT
    ends_by_itself_failing 20 "while its display was frozen"
    expect_line "[warning] Window: still opening after 5 s, "
    expect_line "[error] Window: the window did not open within 15 s (stuck "
    ;;
  display-stopped-*)
    start_app
    sleep "${scenario#display-stopped-}"
    stop_display
    ends_at_once_with_error "after its display stopped" "Window: the connection to the display is lost" \
      "no display can be reached"
    ;;
  display-lost)
    # Xlib notices in the next frame's events; the program must end by itself, saying why, and not hang.
    start_app
    wait_for_line "$game_reached" 60
    sleep 1
    stop_display
    ends_at_once_with_error "after its display was lost" "Window: the connection to the display is lost"
    ;;
  display-lost-battle)
    args+=(--scene Game)
    start_app
    timeout 60 xdotool search --sync --name '^Tilecards$' >/dev/null || fail "no Tilecards window appeared"
    wait_for_line 'Renderer: first frame of scene "Game"' 60
    sleep 1
    # The intro's six captions (--sync waits for a motion: the pointer moves once).
    xdotool mousemove --sync 600 400  # not the centre, where the pointer starts
    for _ in 1 2 3 4 5 6; do xdotool click 1; sleep 0.5; done
    sleep 1
    import -window root -crop 1280x720+0+0 +repage "$work/map.png"
    xdotool mousemove --sync 240 540 click 1  # the first battle spot
    sleep 3
    import -window root -crop 1280x720+0+0 +repage "$work/battle.png"
    d=$(compare -metric AE -fuzz 10% "$work/map.png" "$work/battle.png" null: 2>&1 || true)
    [ "${d%%.*}" -ge 50000 ] || fail "no battle after the map's first spot was clicked ($d pixels changed)"
    stop_display
    ends_at_once_with_error "after its display was lost in a battle" "Window: the connection to the display is lost"
    ;;
  window-destroyed | window-destroyed-gl)
    [ "$scenario" = window-destroyed ] || unset TILECARDS_SOFTWARE_RENDERER
    start_app
    window=$(timeout 60 xdotool search --sync --name '^Tilecards$' | head -n 1) || fail "no Tilecards window appeared"
    sleep 1
    xdotool windowclose "$window"
    ends_at_once_with_error "after its window was destroyed" "about the program's window"
    ;;
  busless-starts)
    work=$(realpath -m "$work")
    many_starts 20 5 30 --scene Game
    ;;
  state-readonly)
    mount -t tmpfs -o size=1m,ro tmpfs "$work/state"
    run_to_game 60 "Cannot write the log file"
    ;;
  state-full)
    mount -t tmpfs -o size=64k tmpfs "$work/state"
    dd if=/dev/zero of="$work/state/filler" bs=4k 2>/dev/null || true
    run_to_game 60
    ;;
  config-readonly)
    mount -t tmpfs -o size=1m,ro tmpfs "$work/config"
    run_to_game 60
    ;;
  sprite-missing | sprite-damaged)
    # The engine's demo scene draws sprites from the first frame (the road's screens have none of their own).
    copy_content
    args+=(--scene Demo)
    mapfile -t files < <(find "$work/content" -name '*.png')
    [ ${#files[@]} -gt 0 ] || fail "no sprite files in the content"
    if [ "$scenario" = sprite-missing ]; then rm -f "${files[@]}"; else damage "${files[@]}"; fi
    start_app
    named_then_closed_or_refused "cannot read the image $work/content/"
    ;;
  sound-missing | sound-damaged)
    copy_content
    mapfile -t files < <(find "$work/content/sounds" -name '*.wav' -o -name '*.ogg')
    [ ${#files[@]} -gt 0 ] || fail "no sound files in the content"
    if [ "$scenario" = sound-missing ]; then
      rm -f "${files[@]}"
      run_to_game 60 'there is no sounds/clips/'
    else
      damage "${files[@]}"
      run_to_game 60 "cannot be read: "
    fi
    ;;
  font-missing)
    for dir in /usr/share/fonts/truetype/dejavu /usr/share/fonts/truetype/wqy; do
      [ -d "$dir" ] && mount -t tmpfs -o size=64k tmpfs "$dir"
    done
    run_to_game 60 "Fonts: no text can be drawn"
    ;;
  font-damaged)
    mkdir -p "$work/fonts"
    for f in /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf /usr/share/fonts/truetype/wqy/wqy-microhei.ttc; do
      [ -f "$f" ] || continue
      cp "$f" "$work/fonts/$(basename "$f")"
      damage "$work/fonts/$(basename "$f")"
      mount --bind "$work/fonts/$(basename "$f")" "$f"
    done
    run_to_game 60 "Fonts: cannot open"
    ;;
  backend-silent)
    port_file=$work/port
    python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
held = []
while True:
    c, _ = s.accept()
    held.append(c)  # accepted, never answered
' "$port_file" &
    helper=$!
    for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
    [ -s "$port_file" ] || fail "the silent backend did not start"
    export TILECARDS_BACKEND_ADDRESS=http://127.0.0.1:$(cat "$port_file")/
    start_app
    wait_for_line "$game_reached" 60
    # The transport gives up after its timeout (30 s); the game goes on.
    wait_for_line "ConnectionFailed" 120
    close_app
    ;;
  supplement-tampered)
    copy_content
    supplement=$work/content/hybridclr/aot/mscorlib.dll.bytes
    [ -f "$supplement" ] || fail "no supplement $supplement in the content"
    python3 - "$supplement" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
middle = len(data) // 2
data[middle] ^= 0x5A
data[middle + 7] ^= 0x01
open(sys.argv[1], "wb").write(data)
PY
    start_app
    wait_for_line "Failed to load AOT metadata 'hybridclr/aot/mscorlib.dll'" 60
    sleep 3
    grep -qF -- "$game_reached" "$out" && fail "the updatable code ran on a tampered supplement"
    import -window root -crop 1280x720+0+0 +repage "$work/update-failure.png" || true
    close_app
    ;;
  *)
    fail "unknown scenario"
    ;;
esac
expect_no_fault
echo "passed: $scenario (output in $out)"
