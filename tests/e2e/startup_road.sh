#!/usr/bin/env bash
# The start-up road of the real binary in a virtual display (Xvfb), driven with xdotool and checked on
# screenshots taken with ImageMagick's import.
#
#   startup_road.sh BINARY WORKDIR signed-in   a player already signed in at the store: the road runs to the
#                                              game scene (screenshot: the intro cutscene that opens the run)
#   startup_road.sh BINARY WORKDIR login-screen  nobody signed in: the store's login screen opens over the start-up
#                                              screen; Cancel leaves the login button, whose click opens the
#                                              screen again; a nickname typed and entered signs in, and the road
#                                              runs to the game scene (a screenshot of each step)
#
# Screenshots and the program's log are left in WORKDIR.
set -euo pipefail

binary=$1
work=$2
scenario=$3

source "$(dirname "$0")/lib.sh"
e2e_in_display "$@"
e2e_workdir
unset TILECARDS_STORE_TEST_USER

# Waits until the analytics event NAME has been sent `count` times.
wait_for_event() {
  local name=$1 count=$2
  for _ in $(seq 300); do
    [ "$(grep -cxE -- "\[[0-9.]+\] \[warning\] AnalyticsManager: $name" "$log" 2>/dev/null || true)" -ge "$count" ] && return 0
    kill -0 "$app" 2>/dev/null || fail "the program ended while waiting for the event $name"
    sleep 0.1
  done
  fail "the event $name was not sent $count times within 30 s"
}

# The colour of one pixel of a screenshot, as r,g,b.
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# Whether two r,g,b colours are within 8 of each other on every channel.
close() {
  local r g b wr wg wb d
  IFS=, read -r r g b <<<"$1"
  IFS=, read -r wr wg wb <<<"$2"
  for d in $((r - wr)) $((g - wg)) $((b - wb)); do
    [ "${d#-}" -le 8 ] || return 1
  done
}

# Fails unless the pixel is within 8 of the expected colour on every channel.
expect_pixel() {
  local shot=$1 x=$2 y=$3 want=$4 what=$5 got
  got=$(pixel "$shot" "$x" "$y")
  close "$got" "$want" || fail "$what: pixel ($x,$y) of $(basename "$shot") is $got, expected $want"
}



# Takes screenshots named NAME until pixel X,Y is close to the colour (up to 10 s: a loaded machine draws late),
# then prints the screenshot's path; fails naming WHAT when it never is.
shot_when() {
  local name=$1 x=$2 y=$3 want=$4 what=$5 s
  for _ in $(seq 100); do
    s=$(shot "$name")
    if close "$(pixel "$s" "$x" "$y")" "$want"; then echo "$s"; return; fi
    sleep 0.1
  done
  fail "$what: pixel ($x,$y) of $name is $(pixel "$work/$name" "$x" "$y"), expected $want"
}

# Waits until the game scene is drawn, after the entry point of the updatable code ran, and checks it: the
# intro cutscene opens the run, its caption in light text over the dark lower band of its frame.
wait_for_game() {
  local name=$1 s game=
  wait_for_line "[HotUpdate] HotUpdateEntry.Start: updatable code is running."
  for _ in $(seq 100); do
    s=$(shot "$name")
    count=$(colour_pixels "$s" 880x100+200+480 "$caption")
    if [ "$count" -ge 300 ] && [ "$(pixel "$s" 1240 300)" != "$start_background" ]; then game=$s; break; fi
    sleep 0.1
  done
  [ -n "$game" ] || fail "the game scene's intro was not drawn (no caption in $name)"
}

start_background=31,58,77  # the start-up screen
start_dimmed=10,18,24      # the same under the store's backdrop
store_panel=38,48,58
nickname_ink=27,31,36
title=244,239,230
caption=248,242,228        # the intro's caption
badge=46,158,79
button=242,193,78

case "$scenario" in
  signed-in)
    export TILECARDS_STORE_TEST_USER="E2E Player"
    start_app
    wait_for_game 1-game.png
    events=$(grep -o 'AnalyticsManager: [a-z_]*' "$log" | cut -d' ' -f2 | paste -sd' ')
    [ "$events" = "main_menu_open channel_login_complete_success channel_login" ] ||
      fail "analytics events in the order: $events"
    recorded=$(grep -o '"event":"[a-z_]*"' "$XDG_STATE_HOME/tilecards/analytics/events.jsonl" | cut -d'"' -f4 | paste -sd' ')
    [ "$recorded" = "$events" ] || fail "the analytics SDK recorded: $recorded"
    grep -qF "[error]" "$log" && fail "the log holds an error"
    ;;
  login-screen)
    start_app
    wait_for_event channel_login 1
    screen=$(shot_when 1-store-login.png 340 180 "$store_panel" "the store's login panel")
    expect_pixel "$screen" 1240 300 "$start_dimmed" "the start-up screen under the store's backdrop"

    xdotool mousemove --sync 640 480 click 1  # Cancel
    wait_for_event channel_login_complete_failed 1
    start=$(shot_when 2-login-failed.png 510 380 "$button" "the login button shown again")
    expect_pixel "$start" 1240 300 "$start_background" "the start-up screen's background"
    expect_pixel "$start" 27 27 "$badge" "the age-rating badge"
    expect_pixel "$start" 510 380 "$button" "the login button shown again"
    expect_pixels "$start" 600x120+340+130 "$title" 4000 "the title"
    expect_pixels "$start" 400x50+440+465 "$title" 300 "the text \"登录中...\""

    xdotool mousemove --sync 640 400 click 1  # the login button: the store's screen again
    wait_for_event channel_login 2
    again=$(shot_when 3-store-login-again.png 340 180 "$store_panel" "the store's login panel, opened again")
    xdotool type --delay 20 "E2E Player"
    count=0
    for _ in $(seq 100); do
      typed=$(shot 4-nickname-typed.png)
      count=$(convert "$typed" -crop 460x60+410+244 +repage -fuzz 10% -fill black +opaque "rgb($nickname_ink)" \
              -fill white -opaque "rgb($nickname_ink)" -format "%[fx:int(mean*w*h)]" info:)
      [ "$count" -ge 40 ] && break
      sleep 0.1
    done
    [ "$count" -ge 40 ] || fail "the typed nickname does not show in the store's nickname field"
    xdotool key Return
    wait_for_line "QELT OnLoginSucceed user:"
    wait_for_event channel_login_complete_success 1
    signed=$(shot 5-signed-in.png)
    behind=$(pixel "$signed" 340 180)
    [ "$behind" != "$start_dimmed" ] ||
      fail "after signing in, pixel 340,180 is $behind: the store's backdrop is still over the start-up screen"

    wait_for_game 6-game.png
    events=$(grep -o 'AnalyticsManager: [a-z_]*' "$log" | cut -d' ' -f2 | paste -sd' ')
    [ "$events" = "main_menu_open channel_login channel_login_complete_failed channel_login channel_login_complete_success" ] ||
      fail "analytics events in the order: $events"
    ;;
  *)
    fail "unknown scenario $scenario"
    ;;
esac
echo "passed: $scenario (screenshots in $work)"
