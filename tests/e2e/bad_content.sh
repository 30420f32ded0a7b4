#!/usr/bin/env bash
# The real binary in a virtual display (Xvfb) on a copy of the built content with one fault; the player sees
# the update failure below the title, and the program ends normally when it is closed.
#
#   bad_content.sh BINARY WORKDIR supplement      the core-library metadata supplement has two bytes changed:
#                                                 the catalogue refuses it against its index, Mono never sees it
#   bad_content.sh BINARY WORKDIR payload-digest  the manifest (its index entry made to match) expects another
#                                                 payload digest: the longest failure text, with two digests
#   bad_content.sh BINARY WORKDIR payload-tamper  one bit of the enciphered payload flipped, its new digest written
#                                                 into the manifest, the plain digest emptied and both index
#                                                 entries made to match: refused before Mono sees the payload
#
# Screenshots and the program's log are left in WORKDIR.
set -euo pipefail

binary=$1
work=$2
scenario=$3

source "$(dirname "$0")/lib.sh"
e2e_in_display "$@"
e2e_workdir
export TILECARDS_STORE_TEST_USER="E2E Player"
ink=244,239,230   # the start-up screen's text colour

content=$work/content
cp -r "$(dirname "$binary")/content" "$content"
# Gives the index entry of ADDRESS the size and SHA-256 of FILE.
match_index() {
  local address=$1 file=$2 size sha
  size=$(stat -c %s "$file")
  sha=$(sha256sum "$file" | cut -d' ' -f1)
  awk -v address="\"address\": \"$address\"" -v size="$size" -v sha="$sha" '
    index($0, address) { inside = 1 }
    inside && /"size":/ { sub(/[0-9]+/, size) }
    inside && /"sha256":/ { sub(/"[0-9a-f]+"/, "\"" sha "\""); inside = 0 }
    { print }' "$content/hybridclr/catalogue.json" >"$work/index.json"
  mv "$work/index.json" "$content/hybridclr/catalogue.json"
}

case "$scenario" in
  supplement)
    supplement=$content/hybridclr/aot/mscorlib.dll.bytes
    [ -f "$supplement" ] || fail "the built content has no $supplement"
    size=$(stat -c %s "$supplement")
    # Two bytes in the middle of the image, each turned into its complement.
    for at in $((size / 2)) $((size / 2 + 9)); do
      byte=$(od -An -tu1 -j "$at" -N1 "$supplement" | tr -d ' ')
      printf "$(printf '\\%03o' $((255 - byte)))" | dd of="$supplement" bs=1 seek="$at" conv=notrunc status=none
    done
    cmp -s "$supplement" "$(dirname "$binary")/content/hybridclr/aot/mscorlib.dll.bytes" && fail "the copy was not changed"
    expected=("Failed to load AOT metadata 'hybridclr/aot/mscorlib.dll'." "does not match the SHA-256 its index gives")
    ;;
  payload-digest)
    manifest=$content/hybridclr/manifest.json
    sed -i 's/"hotUpdateEncryptedSha256": "[0-9a-f]*"/"hotUpdateEncryptedSha256": "'"$(printf '0%.0s' $(seq 62))"'ff"/' "$manifest"
    match_index hybridclr/manifest "$manifest"
    expected=("Hot-update encrypted SHA-256 mismatch." "expected=$(printf '0%.0s' $(seq 62))ff")
    ;;
  payload-tamper)
    manifest=$content/hybridclr/manifest.json
    payload=$content/hybridclr/Assembly-Logic.dll.bytes
    # Bit 0 of byte 40: in CBC this garbles the third block and flips one bit of the fourth.
    byte=$(od -An -tu1 -j 40 -N1 "$payload" | tr -d ' ')
    printf "$(printf '\\%03o' $((byte ^ 1)))" | dd of="$payload" bs=1 seek=40 conv=notrunc status=none
    cmp -s "$payload" "$(dirname "$binary")/content/hybridclr/Assembly-Logic.dll.bytes" && fail "the copy was not changed"
    sha=$(sha256sum "$payload" | cut -d' ' -f1)
    sed -i -e 's/"hotUpdateEncryptedSha256": "[0-9a-f]*"/"hotUpdateEncryptedSha256": "'"$sha"'"/' \
           -e 's/"hotUpdatePlainSha256": "[0-9a-f]*"/"hotUpdatePlainSha256": ""/' "$manifest"
    grep -qF '"hotUpdatePlainSha256": ""' "$manifest" || fail "the plain digest was not emptied"
    match_index hybridclr/Assembly-Logic.dll "$payload"
    match_index hybridclr/manifest "$manifest"
    expected=("HybridCLR manifest does not contain hotUpdatePlainSha256")
    ;;
  *) fail "unknown scenario $scenario" ;;
esac

"$binary" --content "$content" >"$log" 2>&1 &
app=$!
wait_window
wait_for_line "[HybridCLRFlow] FAILED after"
for text in "${expected[@]}"; do grep -qF -- "$text" "$log" || fail "the failure does not say: $text"; done
if [ "$scenario" = supplement ]; then
  grep -qF "AOT metadata loaded. address=hybridclr/aot/mscorlib.dll" "$log" && fail "the runtime took the supplement"
fi
if [ "$scenario" = payload-tamper ]; then
  for text in "Loading hot-update assembly." "Hot-update assembly loaded" "Bootstrap completed"; do
    grep -qF "$text" "$log" && fail "the changed payload went on: $text"
  done
fi

# The failure text is drawn in the loading area, and nothing of it reaches up into the title.
shown=
for _ in $(seq 100); do
  import -window root -crop 1280x720+0+0 +repage "$work/1-update-failed.png"
  [ "$(colour_pixels "$work/1-update-failed.png" 1000x230+140+276 "$ink")" -ge 1500 ] && { shown=1; break; }
  sleep 0.1
done
[ -n "$shown" ] || fail "the update failure is not shown in the loading area"
[ "$(colour_pixels "$work/1-update-failed.png" 600x120+340+130 "$ink")" -ge 4000 ] || fail "the title is not drawn"
[ "$(colour_pixels "$work/1-update-failed.png" 1000x14+140+262 "$ink")" -le 20 ] || fail "the failure text runs into the title"

# Closed by the player (the window system's quit request): a normal end.
sleep 1
kill -0 "$app" 2>/dev/null || fail "the program ended by itself after the failure"
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=
[ "$status" = 0 ] || fail "the program ended with status $status"
grep -qE "AddressSanitizer|runtime error:" "$log" && fail "a sanitizer report"
echo "bad content ($scenario): the update failure is shown and the program ends normally"
