#!/usr/bin/env bash
# The real binary on hostile files and surroundings.
#
#   hostile_files.sh BINARY WORKDIR not-regular  a folder and a FIFO in place of each of settings.json (config
#                   folder) and scenes.json, scenes/Start.json, scenes/Game.json, model/GameInfo.json,
#                   sounds/SoundPlayer.json (content), twelve runs side by side: each ends by itself with status 1
#                   within 2 s and says which file it could not read
#   hostile_files.sh BINARY WORKDIR no-home     neither HOME nor the XDG folder variables: status 1 and a message
#                   naming HOME, before anything is written (no shared folder such as /tmp/.local/state)
#   hostile_files.sh BINARY WORKDIR png-bomb    in a virtual display, every card picture replaced by a 74-byte PNG
#                   whose header claims 16384 x 16384 pixels: on the road to the first battle the game stays under
#                   300 MB (its peak resident memory) and logs a load error naming one of the files
#   hostile_files.sh BINARY WORKDIR crash-dump  a crash of the running game (SIGSEGV once the updatable code runs):
#                   the managed runtime's dump lands in the state folder, readable by the owner only, and none in
#                   the folder the game was started from
#
# The programs' output is left in WORKDIR.
set -euo pipefail

binary=$(realpath "$1")
work=$2
scenario=$3
built_content=$(dirname "$binary")/content

source "$(dirname "$0")/lib.sh"

# Runs the binary with ARGS in its own folders under $1, output in $1/out.txt; prints its status, or "hung" when
# it has not ended by itself within 2 s.
run_bounded() {
  local dir=$1
  shift
  (
    export XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state XDG_CACHE_HOME=$dir/cache
    "$binary" "$@" >"$dir/out.txt" 2>&1 &
    local pid=$! status=0
    for _ in $(seq 20); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill -9 "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      echo hung >"$dir/status"
      exit 0
    fi
    wait "$pid" || status=$?
    echo "$status" >"$dir/status"
  )
}

case "$scenario" in
  not-regular)
    rm -rf "$work"
    mkdir -p "$work"
    export ASAN_OPTIONS=detect_leaks=0
    # file, where it lives (config or content), the scene to start (the Game scene's files need it first)
    targets=("settings.json config Start" "scenes.json content Start" "scenes/Start.json content Start"
             "scenes/Game.json content Game" "model/GameInfo.json content Game" "sounds/SoundPlayer.json content Game")
    runs=()
    for target in "${targets[@]}"; do
      read -r file where scene <<<"$target"
      for kind in folder fifo; do
        dir=$work/$(echo "$file" | tr / _)-$kind
        mkdir -p "$dir/config" "$dir/state" "$dir/cache"
        cp -r "$built_content" "$dir/content"
        base=$dir/content
        [ "$where" = config ] && base=$dir/config/tilecards && mkdir -p "$base"
        rm -f "$base/$file"
        if [ "$kind" = folder ]; then mkdir -p "$base/$file"; else mkfifo "$base/$file"; fi
        run_bounded "$dir" --headless --content "$dir/content" --scene "$scene" --frames 5 &
        runs+=("$dir|$base/$file")
      done
    done
    wait
    for run in "${runs[@]}"; do
      dir=${run%%|*}
      path=${run#*|}
      log=$dir/out.txt
      status=$(cat "$dir/status")
      [ "$status" = hung ] && fail "$path: the program did not end by itself within 2 s"
      [ "$status" = 1 ] || fail "$path: the program ended with status $status, not 1"
      grep -qF -- "$path" "$log" || fail "$path: no message names the file"
      grep -qE "AddressSanitizer|runtime error:|terminate called" "$log" && fail "$path: a crash report"
    done
    echo "not regular files: ${#runs[@]} runs each ended with status 1 and a message naming the file"
    ;;

  no-home)
    rm -rf "$work"
    mkdir -p "$work"
    log=$work/out.txt
    status=0
    (cd "$work" && env -u HOME -u XDG_CONFIG_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME ASAN_OPTIONS=detect_leaks=0 \
      "$binary" --headless --content "$built_content" --frames 5) >"$log" 2>&1 || status=$?
    [ "$status" = 1 ] || fail "the program ended with status $status, not 1"
    grep -qF "HOME is not set" "$log" || fail "the message does not name HOME"
    [ -z "$(ls -A "$work" | grep -v out.txt || true)" ] || fail "the program wrote into the folder it was started in"
    echo "no HOME: the program stops with a message naming it"
    ;;

  png-bomb)
    e2e_in_display "$@"
    e2e_workdir
    # The address sanitizer keeps freed blocks aside (256 MB by default) before it reuses them: a little here, so
    # that the peak is the program's own.
    export TILECARDS_STORE_TEST_USER="E2E Player" ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=16
    content=$work/content
    cp -r "$built_content" "$content"
    python3 - "$content" <<'PY'
import glob, json, struct, sys, zlib
root = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
# A header claiming 16384 x 16384 RGBA pixels, then a few bytes of image data and the end: 74 bytes in all.
lie = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16384, 16384, 8, 6, 0, 0, 0)) + \
      chunk(b"IDAT", zlib.compress(bytes(range(64)))[:17]) + chunk(b"IEND", b"")
assert len(lie) == 74, len(lie)
for card in glob.glob(f"{root}/cards/*.json"):
    open(f"{root}/{json.load(open(card))['characterSprite']}.png", "wb").write(lie)
PY
    peak() { awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$app/status" 2>/dev/null || echo 0; }
    # The peak resident memory (MB) of the program on CONTENT, STEPS tenths of seconds after the updatable code
    # runs, in `highest`.
    measure() {
      start_app --content "$1"
      wait_for_line "[HotUpdate] HotUpdateEntry.Start: updatable code is running."
      highest=0
      for _ in $(seq "$2"); do
        kill -0 "$app" 2>/dev/null || fail "the program ended by itself"
        now=$(peak)
        [ "${now:-0}" -gt "$highest" ] && highest=$now
        sleep 0.1
      done
      stop_app
      app=
    }
    # The road goes on to the intro and the map, where the first battle would be chosen.
    measure "$content" 60
    bombed=$highest
    grep -qE "cannot read the image $content/sprites/cards/[a-z_]+\.png: it is 16384 x 16384 pixels" "$log" ||
      fail "no load error names a card picture"
    grep -qE "AddressSanitizer|runtime error:" "$log" && fail "a sanitizer report"
    limit=300
    if ldd "$binary" 2>/dev/null | grep libasan >/dev/null; then
      # Under the sanitizer the game itself takes more than 300 MB: no more than its road with the real pictures.
      cp "$log" "$work/bombed.log"
      measure "$built_content" 60
      limit=$((highest + 20))
    fi
    [ "$bombed" -lt "$limit" ] || fail "the peak resident memory was $bombed MB, the limit $limit MB"
    echo "lying PNGs: a load error names a card picture; peak resident memory $bombed MB (limit $limit MB)"
    ;;

  crash-dump)
    e2e_in_display "$@"
    e2e_workdir
    export TILECARDS_STORE_TEST_USER="E2E Player" ASAN_OPTIONS=detect_leaks=0:handle_segv=0
    mkdir -p "$work/started-here"
    cd "$work/started-here"
    # The runtime's crash report does not always get as far as its dump: up to three crashes, each a fresh start.
    for _ in 1 2 3; do
      start_app --content "$built_content"
      wait_for_line "[HotUpdate] HotUpdateEntry.Start: updatable code is running."
      sleep 1  # into the frame loop
      # To the main thread, which the managed runtime knows (a signal to the process may land on any thread).
      python3 -c 'import ctypes, sys; pid = int(sys.argv[1]); sys.exit(ctypes.CDLL(None).syscall(234, pid, pid, 11))' \
        "$app" || fail "cannot signal the main thread"
      wait "$app" 2>/dev/null || true
      app=
      [ -n "$(find "$XDG_STATE_HOME" "$work/started-here" -name 'mono_crash.*' -type f)" ] && break
      echo "a crash without a dump: once more" >&2
    done
    dumps=$(find "$XDG_STATE_HOME" -name 'mono_crash.*' -type f)
    [ -n "$dumps" ] || fail "no crash dump in the state folder"
    for dump in $dumps; do
      [ "$(stat -c %a "$dump")" = 600 ] || fail "$dump is readable by others ($(stat -c %a "$dump"))"
    done
    [ -z "$(find "$work/started-here" -name 'mono_crash.*')" ] || fail "a crash dump in the folder it was started from"
    echo "crash dumps: $(echo "$dumps" | wc -l) in the state folder, owner only"
    ;;

  *) fail "unknown scenario $scenario" ;;
esac
