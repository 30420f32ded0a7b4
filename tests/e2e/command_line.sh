#!/usr/bin/env bash
# Start-up errors of the real binary that need no window: bad command-line numbers, and no display without
# --headless. Each must end at once with a clear message and a failing status, never run on.
#
#   command_line.sh BINARY WORKDIR
set -euo pipefail

binary=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache
failures=0

# Runs the binary with the arguments after the first two; expects exit status $1 and a message holding $2.
expect() {
  local status=$1 message=$2
  shift 2
  local out code=0
  out=$(timeout 20 "$binary" "$@" 2>&1 >/dev/null) || code=$?
  if [ "$code" != "$status" ] || ! grep -qF -- "$message" <<<"$out"; then
    echo "FAILED: tilecards $* ended with $code (expected $status) saying: $out" >&2
    failures=$((failures + 1))
  fi
}

for frames in abc -5 0 5x 99999999999 "" +3 " 7"; do
  expect 2 "--frames takes a whole number from 1 to 10000000, not \"$frames\"" --headless --frames "$frames"
done

# No display and no --headless: an error at start rather than a window nobody sees.
(
  unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
  expect 1 "no display to open the window on" --frames 3
  [ "$failures" = 0 ]
) || failures=$((failures + 1))

[ "$failures" = 0 ] && echo "command-line errors: all clear"
exit "$failures"
