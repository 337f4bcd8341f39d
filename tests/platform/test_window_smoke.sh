#!/usr/bin/env bash
# The window's smoke run, on a virtual X server with Mesa's software renderer: boots the game in a
# window, plays a scenario in a window, lets the autopilot win three levels in the window, and checks
# that the screenshots taken show a picture.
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
#    each photographed on its win panel.
autopilot=$(cd "$(dirname "$0")/../scenarios/autopilot" && pwd)/smoke.scn
(cd "$out" && xrun "$nr" scenario --window --fixed-dt 0.05 "$autopilot")
for level in 1 5 9; do "$check" "$out/won_$level.png"; done
