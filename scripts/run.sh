#!/usr/bin/env bash
# The main job: installs what is missing, builds, and opens the demo tour in a window with
# `orvo view` (arguments, if any, go to `orvo view` instead: a tour file or a picture, and
# its options). Without a display it writes a headless view of the tour's first panorama
# with `orvo snapshot` instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release >/dev/null
export ORVO_REGISTRY=${ORVO_REGISTRY:-$PWD/build/release/registry}
orvo=build/release/bin/orvo
if [ -z "${DISPLAY:-}" ]; then
  echo "no display (DISPLAY is not set): writing a headless view of the demo tour instead"
  "$orvo" snapshot build/release/bin/tour/meadow.png -o build/snapshot.png --angle 135 --height 200
  echo "snapshot written: build/snapshot.png"
  exit 0
fi
exec "$orvo" view "$@"
