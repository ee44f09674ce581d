#!/usr/bin/env bash
# The main job: installs what is missing, builds, and plays the demo script headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release >/dev/null
export ORVO_REGISTRY=${ORVO_REGISTRY:-$PWD/build/release/registry}
exec build/release/bin/orvo script "${1:-examples/demo.orvo}"
