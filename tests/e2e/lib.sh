# What the end-to-end scripts share; sourced by each after it has read its arguments into `binary` and `work`.
#
#   e2e_in_display "$@"   re-runs the calling script inside a fresh virtual display (Xvfb, 1280x720)
#   e2e_workdir           empties WORKDIR and points the program's state, configuration and cache there, with
#                         a development pair of store and analytics keys and the software renderer
#   fail MESSAGE          prints the message and the end of the program's log, and exits 1
#   wait_for_line TEXT [COUNT]  waits (30 s at most) until the log holds COUNT lines with the fixed TEXT
#   shot NAME             saves a screenshot of the display as WORKDIR/NAME and prints its path
#   changed A B WxH+X+Y   how many pixels of the rectangle differ (by more than 10 %) between two screenshots
# The program started by the script is `app` (its process id); it is stopped when the script ends.

e2e_in_display() {
  if [ -z "${TILECARDS_E2E_DISPLAY:-}" ]; then
    export TILECARDS_E2E_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"
  fi
}

e2e_workdir() {
  rm -rf "$work"
  mkdir -p "$work"
  export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache
  export QELT_GAME_ID=24680 UMENG_CLIENT_ID_ANDROID=00112233445566778899aabb
  export TILECARDS_SOFTWARE_RENDERER=1
  log=$work/tilecards.log
  app=
  trap stop_app EXIT
}

fail() {
  echo "FAILED: $*" >&2
  echo "--- the program's log ($log):" >&2
  tail -n 40 "$log" >&2 || true
  exit 1
}

stop_app() {
  if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then
    kill "$app" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$app" 2>/dev/null || true
  fi
}

wait_for_line() {
  local text=$1 count=${2:-1}
  for _ in $(seq 300); do
    [ "$(grep -cF -- "$text" "$log" 2>/dev/null || true)" -ge "$count" ] && return 0
    kill -0 "$app" 2>/dev/null || fail "the program ended while waiting for: $text"
    sleep 0.1
  done
  fail "no line \"$text\" (x$count) in the log after 30 s"
}

shot() {
  import -window root -crop 1280x720+0+0 +repage "$work/$1"
  echo "$work/$1"
}

changed() {
  compare -metric AE -fuzz 10% "$1[$3]" "$2[$3]" null: 2>&1 || true
}
