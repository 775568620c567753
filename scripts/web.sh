#!/bin/sh
# Builds the game for browsers into build-web/ (index.html, index.js,
# index.wasm, pictures.bin with the game's pictures, the font, the sounds,
# the icons), with Debian's Emscripten, offline; the CMake tree it builds in
# is build-emscripten/.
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

scripts/setup.sh web

# Debian's Emscripten looks for its JavaScript modules (acorn) there; a Node
# that is not Debian's does not.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake scripts/configure.sh build-emscripten -S src/web -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DVANTREL_WEB_OUT="$root/build-web" >/dev/null
cmake --build build-emscripten -j"$(nproc)" >&2

echo "$root/build-web"
if [ "$serve" = yes ]; then
  exec node src/web/serve.mjs "$root/build-web" "${VANTREL_WEB_PORT:-8080}"
fi
