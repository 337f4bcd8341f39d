#!/usr/bin/env bash
# The window's smoke run, on a virtual X server with Mesa's software renderer: boots the game in a
# window, plays a scenario in a window, lets the autopilot win three levels in the window, toggles full
# screen with F11 (when xdotool is there to press it), and checks that the screenshots taken show a
# picture.
# Fails when no window can be opened or a screenshot is one colour only.
#
# Usage: test_window_smoke.sh NIGHTRESCUE PNG_CHECK OUT_DIR SCENE SCENARIO...
#   SCENE      the scene photographed after the scenarios (a mission scene)
#   SCENARIO   scenario files played in the window (their own checks must pass too)
set -euo pipefail
nr=$1 check=$2 out=$3 scene=$4
shift 4
if ! command -v xvfb-run >/dev/null; then
  echo "window smoke: xvfb-run is missing (scripts/setup installs it); skipped"
  exit 77
fi

mkdir -p "$out"
rm -f "$out"/*.png
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy
xrun() { xvfb-run -a -s "-screen 0 1280x720x24" "$@"; }

# 1. Boot as a player does, in a window, and photograph the splash after a second (checked at once:
#    the scenarios take minutes).
xrun "$nr" --data-dir "$data" --window 1280x720 --frames 60 --screenshot "$out/boot.png"
"$check" "$out/boot.png"

# 2. The scenarios, drawn; then the mission scene, photographed after two seconds of play.
cat >"$data/shot.scn" <<SCN
scene "$scene"
wait 2
screenshot "$out/scene.png"
SCN
files=()
for f in "$@"; do files+=("$(cd "$(dirname "$f")" && pwd)/$(basename "$f")"); done
(cd "$out" && xrun "$nr" scenario --window "${files[@]}" "$data/shot.scn")

"$check" "$out/scene.png"
for shot in city hud panel; do "$check" "$out/$shot.png"; done

# 3. The autopilot wins three levels in the window (at 20 frames a second, which it plays as well as 60),
#    each photographed on its win panel, the first also at three more sizes (on a screen that holds them).
autopilot=$(cd "$(dirname "$0")/../scenarios/autopilot" && pwd)/smoke.scn
(cd "$out" && xvfb-run -a -s "-screen 0 2560x1440x24" "$nr" scenario --window --fixed-dt 0.05 "$autopilot")
for shot in won_1 won_5 won_9 won_1_960x540 won_1_1600x1200 won_1_2560x1080; do "$check" "$out/$shot.png"; done

# 4. Full screen and back with F11 from a smaller window, as a player does, F12 after each: both pictures
#    fill the window (a picture clipped to the old size leaves a corner black).
if command -v xdotool >/dev/null; then
  shots=$(mktemp -d)
  xrun bash -c '
    "$1" --data-dir "$2" --window 960x540 --mute --scene Vok52newmain >/dev/null 2>&1 &
    game=$!
    win=$(xdotool search --sync --pid "$game" | head -1)
    sleep 8
    for k in F11 F12 F11 F12; do xdotool key --window "$win" "$k"; sleep 3; done
    kill "$game"; wait "$game" || true' fullscreen "$nr" "$shots"
  pics=("$shots"/screenshots/nightrescue-*.png)
  [ ${#pics[@]} -eq 2 ] || { echo "window smoke: F12 saved ${#pics[@]} pictures, not 2"; exit 1; }
  cp "${pics[0]}" "$out/fullscreen.png"
  cp "${pics[1]}" "$out/windowed.png"
  rm -rf "$shots"
  "$check" --size 1280x720 "$out/fullscreen.png"
  "$check" --size 960x540 "$out/windowed.png"
else
  echo "window smoke: xdotool is missing (scripts/setup installs it); full screen not checked"
fi
