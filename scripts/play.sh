#!/bin/sh
# Installs what building and playing need (scripts/setup.sh play), builds
# the game and starts it from the repository's root, where its data/ is.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh play
# The game alone: the tests and the tools are the test command's to build.
scripts/build.sh build -DVANTREL_TESTS=OFF -DVANTREL_TOOLS=OFF
exec build/vantrel
