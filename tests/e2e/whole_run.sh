#!/usr/bin/env bash
# A short whole run of the real binary in a virtual display (Xvfb), driven with xdotool and checked on
# screenshots taken with ImageMagick's import, on a copy of CONTENT with a map of its own.
#
#   whole_run.sh BINARY WORKDIR CONTENT treasure-final  the map holds a treasure spot and then the final spot:
#                      from the start-up scene through the intro to the map, the treasure spot opens the pick
#                      popup, a card is taken, the final spot plays the victory cutscene, and the program quits
#                      at its end with status 0
#   whole_run.sh BINARY WORKDIR CONTENT try-again  the map's first battle is lost at the first end of turn:
#                      "Try again" of the defeat question runs the start-up road again and the intro of a new
#                      run leads to its map
#
# Screenshots and the program's log are left in WORKDIR; the log must hold no error.
set -euo pipefail

binary=$1
work=$2
content=$3
scenario=$4

if [ -z "${TILECARDS_E2E_DISPLAY:-}" ]; then
  export TILECARDS_E2E_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"
fi

rm -rf "$work"
mkdir -p "$work"
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache
export QELT_GAME_ID=24680 UMENG_CLIENT_ID_ANDROID=00112233445566778899aabb
export TILECARDS_SOFTWARE_RENDERER=1
export TILECARDS_STORE_TEST_USER="E2E Player"
log=$work/tilecards.log
app=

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
trap stop_app EXIT

shot() {
  import -window root -crop 1280x720+0+0 +repage "$work/$1"
  echo "$work/$1"
}

# How many pixels of the rectangle W x H + X + Y differ (by more than 10 %) between two screenshots.
changed() {
  compare -metric AE -fuzz 10% "$1[$3]" "$2[$3]" null: 2>&1 || true
}

# Fails unless the screenshot's rectangle looks like the same rectangle of a sprite drawn 1:1 at 0,0.
expect_sprite() {
  local shot=$1 sprite=$2 geometry=$3 max=$4 what=$5 diff
  diff=$(compare -metric AE -fuzz 12% "$shot[$geometry]" "$sprite[$geometry]" null: 2>&1 || true)
  [ "${diff%%.*}" -lt "$max" ] || fail "$what: $diff pixels of $geometry differ from $(basename "$sprite")"
}

# Waits (up to 20 s) until the rectangle differs from the reference screenshot in at least `min` pixels.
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

click() { xdotool mousemove --sync "$1" "$2" click 1; }

# Waits until the log holds `count` lines with the fixed text.
wait_for_line() {
  local text=$1 count=${2:-1}
  for _ in $(seq 400); do
    [ "$(grep -cF -- "$text" "$log" 2>/dev/null || true)" -ge "$count" ] && return 0
    kill -0 "$app" 2>/dev/null || fail "the program ended while waiting for: $text"
    sleep 0.1
  done
  fail "no line \"$text\" (x$count) in the log after 40 s"
}

start_app() {
  "$binary" --content "$1" >"$log" 2>&1 &
  app=$!
  timeout 30 xdotool search --sync --name '^Tilecards$' >/dev/null || fail "no Tilecards window appeared"
}

# The intro (the n-th game scene of this process): its six captions clicked away, then the map.
through_intro() {
  local n=$1
  wait_for_line "[HotUpdate] HotUpdateEntry.Start: updatable code is running." "$n"
  sleep 2
  for _ in 1 2 3 4 5 6; do click 640 360; sleep 0.5; done
  sleep 1
}

no_errors() {
  grep -qF "[error]" "$log" && fail "the log holds an error: $(grep -F "[error]" "$log" | head -n 3)"
  return 0
}

copy=$work/content
cp -r "$content" "$copy"
sprites=$copy/sprites

case "$scenario" in
  treasure-final)
    # The map: the treasure spot (one card of any kind) at (420, 400), then the final spot at (1110, 230).
    python3 - "$copy" <<'PY'
import json, sys
path = f"{sys.argv[1]}/ui/screens/MapSpots.json"
doc = json.load(open(path))
keep = ["Path1", "Path5", "Spot1", "Spot5"]
children = {c["name"]: c for c in doc["root"]["children"]}
doc["root"]["children"] = [children[n] for n in keep]
for c in doc["root"]["children"]:
    for comp in c.get("components", []):
        if comp.get("type") == "MapSpotUI" and comp["spotType"] == "Treasure":
            comp["reward"] = [{"amountOfCards": 1, "anyCard": True}]
json.dump(doc, open(path, "w"), indent=1)
PY
    start_app "$copy"
    through_intro 1
    map=$(shot 1-map.png)
    expect_sprite "$map" "$sprites/map/background.png" 300x80+20+300 1200 "the map's background"
    click 420 400  # the treasure spot
    popup=$(wait_change 2-pick-popup.png "$map" 880x540+200+90 50000 "the pick popup over the map")
    click 370 494  # "Take" under the first card
    after=$(wait_change 3-after-pick.png "$popup" 880x540+200+90 50000 "the map again after the pick")
    grep -qF "[error]" "$log" && fail "an error after the pick"
    click 1110 230  # the final spot: the map goes, the victory cutscene plays
    cutscene=$(wait_change 4-victory.png "$after" 1280x720+0+0 200000 "the victory cutscene")
    for _ in $(seq 12); do
      kill -0 "$app" 2>/dev/null || break
      click 640 360
      sleep 0.6
    done
    for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app" 2>/dev/null && fail "the program did not quit at the end of the victory cutscene"
    status=0
    wait "$app" || status=$?
    app=
    [ "$status" -eq 0 ] || fail "the program quit with status $status"
    no_errors
    ;;
  try-again)
    # Every battle all meadow, with a crown power that takes every stock below 1 at the first end of turn.
    python3 - "$copy" <<'PY'
import json, os, sys
root = sys.argv[1]
for name in os.listdir(f"{root}/battles"):
    path = f"{root}/battles/{name}"
    battle = json.load(open(path))
    battle.update(amountOfTerrains=[], startingCrownAuthority=40, startingCrownPower=30, crownAuthorityBreakingPoints=[])
    json.dump(battle, open(path, "w"))
path = f"{root}/model/GameInfo.json"
game = json.load(open(path))
game.update(maxPercentOfResourceIncomeFromTotalPower=34)
json.dump(game, open(path, "w"))
PY
    start_app "$copy"
    through_intro 1
    map=$(shot 1-map.png)
    expect_sprite "$map" "$sprites/map/background.png" 300x80+20+300 1200 "the map's background"
    click 240 540  # the first battle spot
    sleep 3
    battle=$(shot 2-battle.png)
    click 1140 560  # next turn: every stock falls below 1
    lost=$(wait_change 3-defeat.png "$battle" 560x280+360+220 50000 "the defeat question over the battle")
    click 510 430  # "Try again"
    through_intro 2
    again=$(shot 4-new-map.png)
    expect_sprite "$again" "$sprites/map/background.png" 300x80+20+300 1200 "the map of the new run"
    kill -0 "$app" 2>/dev/null || fail "the program ended after Try again"
    no_errors
    ;;
  *)
    fail "unknown scenario $scenario"
    ;;
esac
echo "passed: $scenario (screenshots in $work)"
