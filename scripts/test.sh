#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
jobs=$(nproc 2>/dev/null || echo 2)
ctest --preset release -j "$jobs"
