#!/usr/bin/env bash
# The card game in the real binary, in a virtual display (Xvfb), driven with xdotool and checked on
# screenshots taken with ImageMagick's import.
#
#   game_road.sh BINARY WORKDIR CONTENT intro-map-deck  from the start-up scene (a player already signed in):
#                      the intro plays, six clicks take it through its captions to the map, the deck view opens
#                      with the starting cards, and a card turns to its other face under the wheel
#   game_road.sh BINARY WORKDIR CONTENT battle   on a copy of CONTENT made for it (every board all meadow, a
#                      collection of meadow cards, a battle lost at the first end of turn): the first battle spot
#                      is clicked, a card is dragged onto a tile, its tokens change the food display, the turn is
#                      ended, and "Quit" of the defeat question ends the program with status 0
#   game_road.sh BINARY WORKDIR CONTENT aim      on a copy of CONTENT made for it (3 x 3 boards whose one church
#                      stands in the middle, a collection of church cards): in the first battle a hand card hovered
#                      at its lower edge holds still across ten screenshots, and that card dragged to the church's
#                      centre as it looked before the drag is played (its tokens change the displays)
#   game_road.sh BINARY WORKDIR CONTENT battle-layout  the first battle on the smallest and on the largest authored
#                      board with hands of 1, 5, 6, 8 and 10 cards (copies of CONTENT dealing that many), each
#                      screenshot checked for a drawn hand, and a contact sheet of them all (battle-layout.png)
#   game_road.sh BINARY WORKDIR CONTENT pick    on a copy of CONTENT whose first spot is a treasure: the pick popup,
#                      its first card turned to its other face under the wheel (pick-turned.png), then the deck
#                      button pressed over the popup (deck-over-pick.png)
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

caption=200x100+200+480   # the cutscene's caption
caption_ink=248,242,228
sprites=$content/sprites

# The intro is on screen: its caption is drawn, its frames move.
wait_for_intro() {
  local first s
  for _ in $(seq 150); do
    first=$(shot 1-intro.png)
    count=$(colour_pixels "$first" 880x100+200+480 "$caption_ink")
    # the caption band of the intro, not the start-up screen's text (whose background is 31,58,77)
    [ "$count" -ge 300 ] && [ "$(convert "$first" -format "%[fx:int(255*p{1240,300}.b)]" info:)" -lt 70 ] && break
    sleep 0.2
  done
  expect_pixels "$first" 880x100+200+480 "$caption_ink" 300 "the intro's first caption"
  wait_change 1-intro-later.png "$first" 960x420+160+50 500 "the intro's frames" >/dev/null
}

# A copy of CONTENT at $1 whose battles all take the fields of $2 and whose run settings take those of $3 (JSON).
content_copy() {
  cp -r "$content" "$1"
  python3 - "$1" "$2" "$3" <<'PY'
import json, os, sys
root, battle_fields, game_fields = sys.argv[1], json.loads(sys.argv[2]), json.loads(sys.argv[3])
for name in os.listdir(f"{root}/battles"):
    path = f"{root}/battles/{name}"
    battle = json.load(open(path))
    battle.update(battle_fields)
    json.dump(battle, open(path, "w"))
path = f"{root}/model/GameInfo.json"
game = json.load(open(path))
game.update(game_fields)
json.dump(game, open(path, "w"))
PY
}

# Starts the program on the content at $1 and clicks through the intro's six captions to the map.
start_at_map() {
  local i
  start_app --content "$1"
  wait_for_line "[HotUpdate] HotUpdateEntry.Start: updatable code is running."
  wait_for_intro
  for i in 1 2 3 4 5 6; do click 640 360; sleep 0.4; done
  sleep 1
}

case "$scenario" in
  intro-map-deck)
    start_app --content "$content"
    wait_for_line "[HotUpdate] HotUpdateEntry.Start: updatable code is running."
    wait_for_intro
    previous=$work/1-intro.png
    for i in 1 2 3 4 5; do
      click 640 360
      previous=$(wait_change "2-caption-$i.png" "$previous" 880x100+200+480 200 "caption $((i + 1)) of the intro")
    done
    click 640 360  # the last caption: the intro fades out, the map follows
    sleep 1
    map=$(shot 3-map.png)
    expect_sprite "$map" "$sprites/map/background.png" 300x80+20+300 0,0 1200 "the map's background"
    click 1200 648  # the deck button
    sleep 0.5
    deck=$(shot 4-deck.png)
    bare=$(changed "$map" "$deck" 1100x440+90+200)
    [ "${bare%%.*}" -ge 100000 ] || fail "the deck view shows no cards ($bare pixels changed)"
    xdotool mousemove --sync 200 320
    sleep 0.4
    before=$(shot 5-before-flip.png)
    xdotool click 4
    wait_change 6-flipped.png "$before" 150x200+125+230 4000 "the card under the wheel turned" >/dev/null
    no_errors
    ;;
  battle)
    copy=$work/content
    content_copy "$copy" \
      '{"amountOfTerrains": [], "startingCrownAuthority": 40, "startingCrownPower": 30, "crownAuthorityBreakingPoints": []}' \
      '{"startingHand": [{"value1": "cards/BUTCHER", "value2": 12}], "maxPercentOfResourceIncomeFromTotalPower": 34}'
    start_at_map "$copy"
    map=$(shot 2-map.png)
    click 240 540  # the first battle spot
    sleep 3
    battle=$(shot 3-battle.png)
    food=124x42+94+18  # the food display's amount
    xdotool mousemove --sync 640 600 sleep 0.5 mousemove --sync 640 560 sleep 0.3 mousedown 1
    for y in 540 520 500 480 460 440 420 400 380; do xdotool mousemove --sync 600 "$y"; sleep 0.05; done
    sleep 0.3
    xdotool mouseup 1
    wait_change 4-tokens.png "$battle" "$food" 40 "the food display after the tokens arrived" >/dev/null
    click 1140 448  # next turn: the opponent's power takes every stock below 1
    sleep 1
    lost=$(shot 5-defeat.png)
    d=$(changed "$battle" "$lost" 560x280+360+220)
    [ "${d%%.*}" -ge 50000 ] || fail "no defeat question over the battle ($d pixels changed)"
    click 760 430  # "Quit"
    for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app" 2>/dev/null && fail "the program did not quit"
    wait "$app" || fail "the program quit with status $?"
    app=
    no_errors
    ;;
  aim)
    copy=$work/content
    content_copy "$copy" \
      '{"boardDimension": [3, 3], "amountOfTerrains": [{"value1": "Church", "value2": 1}], "startingCrownAuthority": 40, "crownAuthorityBreakingPoints": []}' \
      '{"startingHand": [{"value1": "cards/MONK", "value2": 12}]}'
    # Where things are on the screen, from the scene as authored (y from the top, as xdotool counts).
    read -r card_x card_low church_x church_y < <(python3 - "$copy" <<'PY'
import json, math, sys
root = sys.argv[1]
W, H = 1280, 720
scene = json.load(open(f"{root}/scenes/Game.json"))
objects = {o["name"]: o for o in scene["objects"]}
def child(node, name):
    return next(c for c in node.get("children", []) if c["name"] == name)
def comp(node, kind):
    return next(c for c in node.get("components", []) if c["type"] == kind)
def scale(node):
    return node.get("rect", {}).get("scale", [1, 1, 1])[0]
# The hand of five: slot i of the cards holder, whose anchored x the hand sets to (d - n d) / 2.
hand = child(child(objects["Canvas"], "Battle"), "Hand")
cards = child(hand, "Cards")
rules = comp(hand, "CardHandUI")
d, step, n = rules["distanceBetweenCards"], rules.get("cardVerticalDeltaOffset", 5), 5
card = json.load(open(f"{root}/ui/cards/Card.json"))["root"]
size = card["rect"]["sizeDelta"]
rest = comp(card, "CardUI")["defaultCardScale"]
sh, sc = scale(hand), scale(cards)
hx, hy = hand["rect"].get("anchoredPosition", [0, 0])
i, h = 2, n // 2
x = W / 2 + hx + sh * ((d - n * d) / 2 + sc * i * d)
y = hy + sh * (cards["rect"]["anchoredPosition"][1] + sc * step * (h - abs(i - h)))
half = size[1] * rest * sh * sc / 2
low = max(y - half, 0) + 8  # just inside the card's lower edge, on the screen
# The church in the middle of the 3 x 3 board, where it rests.
board = objects["GameBoard"]
gb = comp(json.load(open(f"{root}/model/GameBoard.json"))["root"], "GameBoard")
pitch = [gb["tileDimension"][k] + gb["spacesBetweenTiles"][k] for k in (0, 1)]
bx, by, bz = board.get("transform", {}).get("position", [0, 0, 0])
p = (bx + pitch[0], by, bz + pitch[1] - pitch[1] * 2)
cam = objects["Main Camera"]
pos = cam["transform"]["position"]
ax, ay, az = [math.radians(v) for v in cam["transform"].get("rotation", [0, 0, 0])]
fov = next((c.get("fieldOfView", 60) for c in cam["components"] if c["type"] == "Camera"), 60)
def mm(A, B):
    return [[sum(A[r][k] * B[k][c] for k in range(3)) for c in range(3)] for r in range(3)]
Rx = [[1, 0, 0], [0, math.cos(ax), -math.sin(ax)], [0, math.sin(ax), math.cos(ax)]]
Ry = [[math.cos(ay), 0, math.sin(ay)], [0, 1, 0], [-math.sin(ay), 0, math.cos(ay)]]
Rz = [[math.cos(az), -math.sin(az), 0], [math.sin(az), math.cos(az), 0], [0, 0, 1]]
R = mm(Ry, mm(Rx, Rz))
v = [p[k] - pos[k] for k in range(3)]
c = [sum(R[k][j] * v[k] for k in range(3)) for j in range(3)]
f = 1 / math.tan(math.radians(fov) / 2)
sx = ((c[0] / c[2]) * f / (W / H) + 1) / 2 * W
sy = ((c[1] / c[2]) * f + 1) / 2 * H
print(round(x), round(H - low), round(sx), round(H - sy))
PY
)
    start_at_map "$copy"
    click 240 540  # the first battle spot
    sleep 3
    # The card under the pointer at its lower edge is raised and stays so: the hand holds still.
    xdotool mousemove --sync "$card_x" "$card_low"
    sleep 0.8
    hand_area=1280x300+0+420
    previous=$(shot 3-hover-0.png)
    for k in 1 2 3 4 5 6 7 8 9; do
      sleep 0.25
      now=$(shot "3-hover-$k.png")
      d=$(changed "$previous" "$now" "$hand_area")
      [ "${d%%.*}" -le 300 ] || fail "the hovered hand card moved between screenshots $((k - 1)) and $k ($d pixels)"
      previous=$now
    done
    # Dragged from there to the church's centre as it looked before the drag, the card is played.
    before=$(shot 4-before-drag.png)
    xdotool mousedown 1
    for k in 1 2 3 4 5 6 7 8 9 10; do
      xdotool mousemove --sync $((card_x + (church_x - card_x) * k / 10)) $((card_low + (church_y - card_low) * k / 10))
      sleep 0.05
    done
    sleep 0.4
    xdotool mouseup 1
    authority=124x42+814+18  # the crown authority display's amount
    wait_change 5-played.png "$before" "$authority" 40 "the crown authority after the church card's tokens arrived" >/dev/null
    echo "hovered at ($card_x, $card_low), dropped at the church's centre ($church_x, $church_y)"
    no_errors
    ;;
  battle-layout)
    # The authored boards with the fewest and with the most cells.
    read -r smallest largest < <(python3 - "$content" <<'PY'
import json, os, sys
root = sys.argv[1]
sizes = {}
for name in os.listdir(f"{root}/battles"):
    d = json.load(open(f"{root}/battles/{name}"))["boardDimension"]
    sizes[name] = d[0] * d[1]
ordered = sorted(sizes, key=sizes.get)
print(ordered[0], ordered[-1])
PY
)
    sheet=()
    for board in "$smallest" "$largest"; do
      for n in 1 5 6 8 10; do
        copy=$work/content-$n
        rm -rf "$copy"
        content_copy "$copy" '{}' "{\"numberOfCardsInHand\": $n}"
        for battle in "$copy"/battles/*; do
          [ "${battle##*/}" = "$board" ] || cp "$copy/battles/$board" "$battle"
        done
        start_at_map "$copy"
        click 240 540  # the first battle spot
        xdotool mousemove --sync 1150 250  # over the table beside the board: nothing raised, no tooltip
        sleep $((3 + n / 3))
        name=battle-${board%.json}-$n.png
        s=$(shot "$name")
        bare=$(changed "$work/1-intro.png" "$s" 1000x200+140+500)
        [ "${bare%%.*}" -ge 20000 ] || fail "no hand drawn in $name ($bare pixels changed)"
        if [ "$board" = "$largest" ] && [ "$n" = 5 ]; then
          xdotool mousemove --sync 640 600  # the middle card: it rises, the tiles it fits rise, its tooltip shows
          sleep 0.8
          shot battle-hover.png >/dev/null
        fi
        no_errors
        stop_app
        app=
        sheet+=("$s")
        rm -rf "$copy"
      done
    done
    montage "${sheet[@]}" -tile 5x2 -geometry 640x360+4+4 -background '#222' "$work/battle-layout.png"
    ;;
  pick)
    copy=$work/content
    cp -r "$content" "$copy"
    python3 - "$copy" <<'PY'
import json, sys
path = f"{sys.argv[1]}/ui/screens/MapSpots.json"
spots = json.load(open(path))
views = {c["name"]: c for c in spots["root"]["children"]}
first = next(c for c in views["Spot0"]["components"] if c["type"] == "MapSpotUI")
treasure = next(c for c in views["Spot1"]["components"] if c["type"] == "MapSpotUI")
first.pop("battleInfo", None)
first.update(spotType="Treasure", reward=treasure["reward"])
json.dump(spots, open(path, "w"))
PY
    start_at_map "$copy"
    map=$(shot 2-map.png)
    click 240 540  # the first spot, a treasure
    sleep 1.5
    xdotool mousemove --sync 370 300
    sleep 0.5
    before=$(shot pick-before-turn.png)
    d=$(changed "$map" "$before" 880x540+200+90)
    [ "${d%%.*}" -ge 100000 ] || fail "no pick popup over the map ($d pixels changed)"
    xdotool click 4
    wait_change pick-turning.png "$before" 190x250+275+190 4000 "the first reward card turned" >/dev/null
    sleep 0.6  # the turn ends
    shot pick-turned.png >/dev/null
    click 1200 648  # the deck button
    sleep 0.6
    shot deck-over-pick.png >/dev/null
    no_errors
    ;;
  *)
    fail "unknown scenario $scenario"
    ;;
esac
echo "passed: $scenario (screenshots in $work)"
