# What the end-to-end scripts share; sourced by each after it has read its arguments into `binary` and `work`.
#
#   e2e_in_display "$@"   re-runs the calling script inside a fresh virtual display (Xvfb, 1280x720), whose
#                         process id is TILECARDS_E2E_SERVER
#   e2e_workdir           empties WORKDIR and points the program's state, configuration and cache there, with
#                         a development pair of store and analytics keys and the software renderer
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
# The program started by the script is `app` (its process id); it is stopped when the script ends.

e2e_in_display() {
  [ -z "${TILECARDS_E2E_DISPLAY:-}" ] || return 0
  export TILECARDS_E2E_DISPLAY=1
  # The server takes a free display number itself (-displayfd) and asks for no cookie: runs in parallel never
  # race for one number, as `xvfb-run -a` does (a client then meets another run's server and is refused).
  local number status=0
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$number" 2>/dev/null &
  local server=$!
  trap 'kill $server 2>/dev/null || true; rm -f "$number"' EXIT
  for _ in $(seq 200); do
    [ -s "$number" ] && break
    kill -0 $server 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$number" ] || { echo "FAILED: the virtual display (Xvfb) did not start" >&2; exit 1; }
  DISPLAY=":$(tr -d '[:space:]' <"$number")" XAUTHORITY=/dev/null TILECARDS_E2E_SERVER=$server "$0" "$@" ||
    status=$?
  exit $status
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
  "$binary" "$@" >"$log" 2>&1 &
  app=$!
  timeout 30 xdotool search --sync --name '^Tilecards$' >/dev/null || fail "no Tilecards window appeared"
}
