#!/bin/sh
# The web build's figures: the page's transfer size with gzip, the time from
# navigation to the menu's first picture in headless Chromium on loopback,
# and the steps per second on simulated 60, 120 and 144 Hz displays (see
# tests/web/bench.mjs). Builds the page first (scripts/web.sh). Nothing of it
# is part of the test command. VANTREL_BENCH_LOADS sets the number of loads
# timed (7 by default).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/web.sh >/dev/null
cd tests/web
npm ci --prefer-offline --no-audit --no-fund --loglevel=error >/dev/null
exec node bench.mjs
