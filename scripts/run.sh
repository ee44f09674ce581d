#!/usr/bin/env bash
# The main job: installs what is missing, builds, and takes a headless snapshot of the example
# panorama (arguments, if any, go to `orvo snapshot` instead of the defaults).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release >/dev/null
export ORVO_REGISTRY=${ORVO_REGISTRY:-$PWD/build/release/registry}
if [ $# -eq 0 ]; then
  set -- examples/panorama.png -o build/snapshot.png --angle 80 --height 200
fi
build/release/bin/orvo snapshot "$@"
echo "snapshot written: $(for ((i = 1; i <= $#; i++)); do [ "${!i}" = -o ] && { j=$((i + 1)); echo "${!j}"; }; done)"
