#!/bin/sh
# Sets up, builds and runs every test, on a virtual X server when no display
# is given and with the audio sent to OpenAL Soft's null output (tests that
# listen to the game choose the wave-file writer themselves).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
cd build
exec ../scripts/with-xvfb.sh ctest --output-on-failure -j2 "$@"
