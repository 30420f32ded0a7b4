# What the end-to-end scripts share; sourced by each after it has read its arguments into `binary` and `work`.
#
#   e2e_in_display "$@"   re-runs the calling script inside a fresh virtual display (Xvfb, 1280x720), whose
#                         process id is TILECARDS_E2E_SERVER
#   e2e_server FILE       starts a virtual display (Xvfb, 1280x720) of its own; sets `server` (its process id)
#                         and `server_display` (":N"); FILE receives the number
#   e2e_workdir           empties WORKDIR and points the program's state, configuration and cache there, with
#                         a development pair of store and analytics keys, the software renderer and a session
#                         bus address that leads nowhere (without one SDL's video start-up lets libdbus fork
#                         to launch a bus)
#   fail MESSAGE          prints the message and the end of the program's log, and exits 1
#   wait_for_line TEXT [COUNT]  waits (`wait_seconds`, 30 by default) until the log holds COUNT lines with the
#                         fixed TEXT
#   no_errors             fails when the log holds an error line
#   shot NAME             saves a screenshot of the display as WORKDIR/NAME and prints its path
#   changed A B WxH+X+Y   how many pixels of the rectangle differ (by more than 10 %) between two screenshots
#   wait_change NAME REF WxH+X+Y MIN WHAT  takes screenshots NAME (20 s at most) until at least MIN pixels of
#                         the rectangle differ from REF, and prints the path
#   colour_pixels SHOT WxH+X+Y R,G,B  how many pixels of the rectangle are close to the colour
#   expect_pixels SHOT WxH+X+Y R,G,B MIN WHAT  fails unless at least MIN are (a drawn text, say)
#   expect_sprite SHOT SPRITE WxH+X+Y OX,OY MAX WHAT  fails unless the rectangle looks like the same rectangle of
#                         the sprite drawn 1:1 at OX,OY (fewer than MAX pixels differ)
#   click X Y             moves the mouse there and clicks
#   start_app [ARGS...]   starts the binary with its output in the log and waits (30 s) for its window
#   wait_window [SECONDS] waits (30 s by default) for the window of `app`, which the script started itself;
#                         fails at once when the program ends first
#   start_group VAR CMD...  starts CMD in the background in a process group of its own (its process id is the
#                         group's id) and stores that id in VAR
#   stop_group PID        asks the group to end (SIGTERM), and kills what is left of it after 5 s (the process
#                         alone when it leads no group)
#   many_starts N PARALLEL SECONDS [ARGS...]  starts the binary N times, PARALLEL at a time, each in a virtual
#                         display of its own, and fails unless every start shows its window within SECONDS
# The program started by the script is `app` (its process id, also its process group's); the group is stopped
# when the script ends.

# The server takes a free display number itself (-displayfd) and asks for no cookie: runs in parallel never
# race for one number, as `xvfb-run -a` does (a client then meets another run's server and is refused).
#
# With TILECARDS_E2E_HIGH_DISPLAY set, the server takes a random number far above those the parallel runs take
# (they count up from 0): a run that stops its server then never sees the freed number taken by another run's
# server, which a program connecting late would find alive.
e2e_server() {
  local number=$1 n
  if [ -n "${TILECARDS_E2E_HIGH_DISPLAY:-}" ]; then
    for _ in 1 2 3 4 5 6 7 8; do
      n=$((3000 + RANDOM % 20000))
      [ -e "/tmp/.X$n-lock" ] && continue
      Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp 2>/dev/null &
      server=$!
      for _ in $(seq 200); do
        [ -e "/tmp/.X11-unix/X$n" ] && DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1 && break
        kill -0 $server 2>/dev/null || break
        sleep 0.05
      done
      if kill -0 $server 2>/dev/null && DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
        echo "$n" >"$number"
        server_display=":$n"
        return 0
      fi
      kill $server 2>/dev/null || true
    done
    echo "FAILED: the virtual display (Xvfb) did not start" >&2
    return 1
  fi
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$number" 2>/dev/null &
  server=$!
  for _ in $(seq 200); do
    [ -s "$number" ] && break
    kill -0 $server 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$number" ] || { echo "FAILED: the virtual display (Xvfb) did not start" >&2; return 1; }
  server_display=":$(tr -d '[:space:]' <"$number")"
}

e2e_in_display() {
  [ -z "${TILECARDS_E2E_DISPLAY:-}" ] || return 0
  export TILECARDS_E2E_DISPLAY=1
  local number status=0 server server_display
  number=$(mktemp)
  trap 'kill $server 2>/dev/null || true; rm -f "$number"' EXIT
  e2e_server "$number" || exit 1
  DISPLAY=$server_display XAUTHORITY=/dev/null TILECARDS_E2E_SERVER=$server "$0" "$@" || status=$?
  exit $status
}

e2e_workdir() {
  rm -rf "$work"
  mkdir -p "$work"
  export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache
  export QELT_GAME_ID=24680 UMENG_CLIENT_ID_ANDROID=00112233445566778899aabb
  export TILECARDS_SOFTWARE_RENDERER=1
  export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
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

# A process started by `setsid` from a background job (never a group leader) becomes the leader of a group of
# its own without a fork: its process id is the group's id, and the children it leaves behind are in the group.
start_group() {
  local var=$1
  shift
  setsid "$@" &
  printf -v "$var" '%s' $!
}

# A process that leads no group of its own (started without start_group) is stopped alone.
stop_group() {
  local target=$1
  if kill -0 -- "-$target" 2>/dev/null; then target=-$target; fi
  kill -TERM -- "$target" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 -- "$target" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL -- "$target" 2>/dev/null || true
}

stop_app() {
  [ -n "$app" ] && stop_group "$app"
  return 0
}

wait_seconds=30
wait_for_line() {
  local text=$1 count=${2:-1}
  for _ in $(seq $((wait_seconds * 10))); do
    [ "$(grep -cF -- "$text" "$log" 2>/dev/null || true)" -ge "$count" ] && return 0
    kill -0 "$app" 2>/dev/null || fail "the program ended while waiting for: $text"
    sleep 0.1
  done
  fail "no line \"$text\" (x$count) in the log after $wait_seconds s"
}

no_errors() {
  grep -qF "[error]" "$log" && fail "the log holds an error: $(grep -F "[error]" "$log" | head -n 3)"
  return 0
}

shot() {
  import -window root -crop 1280x720+0+0 +repage "$work/$1"
  echo "$work/$1"
}

changed() {
  compare -metric AE -fuzz 10% "$1[$3]" "$2[$3]" null: 2>&1 || true
}

wait_change() {
  local name=$1 reference=$2 geometry=$3 min=$4 what=$5 s d
  for _ in $(seq 40); do
    s=$(shot "$name")
    d=$(changed "$reference" "$s" "$geometry")
    [ "${d%%.*}" -ge "$min" ] && { echo "$s"; return; }
    sleep 0.2
  done
  fail "$what: only $d pixels of $geometry changed in $name"
}

colour_pixels() {
  convert "$1" -crop "$2" +repage -fuzz 12% -fill black +opaque "rgb($3)" \
    -fill white -opaque "rgb($3)" -format "%[fx:int(mean*w*h)]" info:
}

expect_pixels() {
  local shot=$1 geometry=$2 colour=$3 min=$4 what=$5 count
  count=$(colour_pixels "$shot" "$geometry" "$colour")
  [ "$count" -ge "$min" ] || fail "$what: only $count pixels of rgb($colour) in $geometry of $(basename "$shot")"
}

expect_sprite() {
  local shot=$1 sprite=$2 geometry=$3 offset=$4 max=$5 what=$6 w h x y ox oy diff
  IFS=x+ read -r w h x y <<<"$geometry"
  IFS=, read -r ox oy <<<"$offset"
  diff=$(compare -metric AE -fuzz 12% "$shot[${w}x${h}+${x}+${y}]" "$sprite[${w}x${h}+$((x - ox))+$((y - oy))]" \
         null: 2>&1 || true)
  [ "${diff%%.*}" -lt "$max" ] || fail "$what: $diff pixels of $geometry differ from $(basename "$sprite")"
}

click() { xdotool mousemove --sync "$1" "$2" click 1; }

start_app() {
  start_group app "$binary" "$@" >"$log" 2>&1
  timeout 30 xdotool search --sync --name '^Tilecards$' >/dev/null || fail "no Tilecards window appeared"
}

# Polled rather than --sync: a window that goes away during the search makes xdotool fail.
wait_window() {
  local seconds=${1:-30}
  for _ in $(seq $((seconds * 10))); do
    xdotool search --name '^Tilecards$' >/dev/null 2>&1 && return 0
    kill -0 "$app" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.1
  done
  fail "no Tilecards window appeared"
}

# One start of many (many_starts): a display of its own, no session bus address, the window within SECONDS;
# then the program is stopped. Prints "ok" or a failure, and the seconds to the window.
one_start() {
  local dir=$1 seconds=$2 began server server_display group status
  shift 2
  mkdir -p "$dir/config" "$dir/state" "$dir/cache"
  e2e_server "$dir/display" || { echo "failed: no virtual display"; return; }
  began=$(date +%s%N)
  (
    cd "$dir"
    unset DBUS_SESSION_BUS_ADDRESS
    export DISPLAY=$server_display XAUTHORITY=/dev/null
    export XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state XDG_CACHE_HOME=$dir/cache
    exec setsid "$binary" "$@" >"$dir/output.txt" 2>&1
  ) &
  group=$!
  if DISPLAY=$server_display timeout "$seconds" xdotool search --sync --name '^Tilecards$' >/dev/null 2>&1; then
    status="ok $(( ($(date +%s%N) - began) / 1000000 )) ms"
  else
    status="failed: no window within $seconds s; the log ends: $(tail -n 1 "$dir/output.txt" 2>/dev/null)"
  fi
  stop_group "$group"
  wait "$group" 2>/dev/null || true
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  echo "$status"
}

many_starts() {
  local count=$1 parallel=$2 seconds=$3 i running=0 failed=0 line
  shift 3
  for i in $(seq "$count"); do
    one_start "$work/start-$i" "$seconds" "$@" >"$work/start-$i.result" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then wait -n || true; running=$((running - 1)); fi
  done
  wait
  for i in $(seq "$count"); do
    line=$(cat "$work/start-$i.result")
    echo "start $i: $line"
    [[ $line == ok* ]] || failed=$((failed + 1))
  done
  [ "$failed" -eq 0 ] || fail "$failed of $count starts showed no window within $seconds s"
}
