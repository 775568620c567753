#!/bin/sh
# Installs what the game and its tests need on Debian 12, when missing.
# Runs as root, or through sudo.
set -eu

packages="build-essential cmake ninja-build pkg-config libsfml-dev libopenal-dev libpng-dev libstb-dev libgtest-dev
  nlohmann-json3-dev xvfb xauth x11-utils xdotool libgl1-mesa-dri libopenal1
  clang-14 libclang-rt-14-dev clang-format strace valgrind procps
  libx11-dev libxext-dev libxtst-dev libxfixes-dev
  libbenchmark-dev python3 python3-pil python3-numpy
  dpkg-dev file lintian desktop-file-utils appstream
  emscripten chromium"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# Node and npm for the web build and its browser tests: Debian's, unless a
# Node that brings its own npm is there already (Debian's npm would replace it).
command -v npm >/dev/null 2>&1 || missing="$missing nodejs npm"
[ -z "$missing" ] && exit 0

echo "setup: installing$missing" >&2
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
