#!/usr/bin/env bash
# A short whole run of the real binary in a virtual display (Xvfb), driven with xdotool and checked on
# screenshots taken with ImageMagick's import, on a copy of CONTENT with a map of its own.
#
#   whole_run.sh BINARY WORKDIR CONTENT treasure-final  the map holds a treasure spot and then the final spot:
#                      from the start-up scene through the intro to the map, the treasure spot opens the pick
#                      popup, the first card turns under the wheel and keeps its "Take" button, the deck view
#                      opens above the popup and closes, the turned card is taken, the final spot plays the
#                      victory cutscene, and the program quits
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

source "$(dirname "$0")/lib.sh"
e2e_in_display "$@"
e2e_workdir
export TILECARDS_STORE_TEST_USER="E2E Player"
wait_seconds=40   # two start-up roads in one process

# The intro (the n-th game scene of this process): its six captions clicked away, then the map.
through_intro() {
  local n=$1
  wait_for_line "[HotUpdate] HotUpdateEntry.Start: updatable code is running." "$n"
  sleep 2
  for _ in 1 2 3 4 5 6; do click 640 360; sleep 0.5; done
  sleep 1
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
    start_app --content "$copy"
    through_intro 1
    map=$(shot 1-map.png)
    expect_sprite "$map" "$sprites/map/background.png" 300x80+20+300 0,0 1200 "the map's background"
    click 420 400  # the treasure spot
    popup=$(wait_change 2-pick-popup.png "$map" 880x540+200+90 50000 "the pick popup over the map")
    # The first card turned to its other face keeps its "Take" button.
    xdotool mousemove --sync 370 330 click 4
    sleep 0.8
    turned=$(wait_change 2-pick-turned.png "$popup" 192x256+274+202 3000 "the first reward card turned")
    take=192x51+274+455
    d=$(changed "$popup" "$turned" "$take")
    [ "${d%%.*}" -le 200 ] || fail "the turned card's Take button changed ($d pixels)"
    # The deck opens above the offer, and closes again.
    click 1200 648
    deck=$(wait_change 2-deck-over-pick.png "$turned" 1100x440+90+200 50000 "the deck view over the pick popup")
    click 1192 98  # the deck view's close button
    back=$(wait_change 2-pick-again.png "$deck" 1100x440+90+200 50000 "the pick popup after the deck view closed")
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
    start_app --content "$copy"
    through_intro 1
    map=$(shot 1-map.png)
    expect_sprite "$map" "$sprites/map/background.png" 300x80+20+300 0,0 1200 "the map's background"
    click 240 540  # the first battle spot
    sleep 3
    battle=$(shot 2-battle.png)
    click 1140 448  # next turn: every stock falls below 1
    lost=$(wait_change 3-defeat.png "$battle" 560x280+360+220 50000 "the defeat question over the battle")
    click 510 430  # "Try again"
    through_intro 2
    again=$(shot 4-new-map.png)
    expect_sprite "$again" "$sprites/map/background.png" 300x80+20+300 0,0 1200 "the map of the new run"
    kill -0 "$app" 2>/dev/null || fail "the program ended after Try again"
    no_errors
    ;;
  *)
    fail "unknown scenario $scenario"
    ;;
esac
echo "passed: $scenario (screenshots in $work)"
