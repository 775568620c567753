#!/bin/sh
# Builds the game for browsers into build-web/ (index.html, index.js,
# index.wasm, index.data with the game's files, the icon), with Debian's
# Emscripten, offline; the CMake tree it builds in is build-emscripten/.
# Prints the folder's path as its last line.
#
#   scripts/web.sh            build
#   scripts/web.sh --serve    build, then serve the folder on 127.0.0.1 (port
#                             VANTREL_WEB_PORT, 8080 by default) and print the
#                             address; Ctrl-C stops it
#
# What it needs, it installs from Debian's packages (as root or through sudo).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)

serve=no
case "${1:-}" in
  --serve) serve=yes ;;
  "") ;;
  *) echo "usage: scripts/web.sh [--serve]" >&2; exit 2 ;;
esac

missing=""
for p in emscripten libstb-dev cmake ninja-build; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# Node comes with Emscripten; any Node 12 or later will do, Debian's or another's.
command -v node >/dev/null 2>&1 || missing="$missing nodejs"
if [ -n "$missing" ]; then
  echo "web: installing$missing" >&2
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

# Debian's Emscripten looks for its JavaScript modules (acorn) there; a Node
# that is not Debian's does not.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake scripts/configure.sh build-emscripten -S src/web -DCMAKE_BUILD_TYPE=Release \
  -DVANTREL_WEB_OUT="$root/build-web" >/dev/null
cmake --build build-emscripten -j"$(nproc)" >&2

echo "$root/build-web"
if [ "$serve" = yes ]; then
  exec node src/web/serve.mjs "$root/build-web" "${VANTREL_WEB_PORT:-8080}"
fi
