#!/bin/sh
# Sets up, builds and starts the game from the repository's root, where its
# data/ folder is.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DVANTREL_TESTS=OFF
exec build/vantrel
