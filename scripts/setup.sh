#!/usr/bin/env bash
# Installs the Debian packages the project builds with, when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config clang libclang-rt-14-dev clang-format clang-tidy
          libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libjpeg62-turbo-dev
          libtiff-dev libwebp-dev libgif-dev
          libcli11-dev nlohmann-json3-dev libopencv-imgproc-dev libexiv2-dev
          libsdl2-dev libx11-dev libxi-dev libxfixes-dev
          xvfb xfonts-base xdotool x11-utils
          python3 x11-apps)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
