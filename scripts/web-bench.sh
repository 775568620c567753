#!/bin/sh
# The web build's figures (see tests/web/bench.mjs): the page's transfer size
# with gzip; the time from navigation to the menu's first picture in
# headless Chromium, against a one-picture floor page built here with the
# same Emscripten (tests/web/floor), on loopback and on two networks of
# Chromium's emulation; the steps per second on simulated 60, 120 and 144 Hz
# displays; and Lighthouse's scores, mobile and desktop (Lighthouse 12.2.3,
# pinned in tests/web/lighthouse/package-lock.json; 13 wants a newer Node).
# Builds the page first (scripts/web.sh). Nothing of it is part of the test
# command. VANTREL_BENCH_LOADS sets the number of loads timed for each
# network (7 by default).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh
scripts/web.sh >/dev/null

# The floor: the same Emscripten, stb_image and kind of data file as the game.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
mkdir -p build-floor
em++ -O2 -std=c++17 -isystem build-emscripten/stb-include tests/web/floor/floor.cpp \
  -o build-floor/floor.html -sENVIRONMENT=web -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 \
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMINIFY_HTML=0 \
  --shell-file tests/web/floor/shell.html --preload-file data/B0.png@/data/B0.png

(cd tests/web/lighthouse && npm ci --prefer-offline --no-audit --no-fund --loglevel=error >/dev/null)
cd tests/web
npm ci --prefer-offline --no-audit --no-fund --loglevel=error >/dev/null
VANTREL_FLOOR_DIR="$root/build-floor" exec node bench.mjs
