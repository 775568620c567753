#!/bin/sh
# Sets up, builds and runs every test, twice: once in the normal build
# (build/) and once in the AddressSanitizer + UndefinedBehaviorSanitizer
# build (build-sanitize/). Runs on a virtual X server when no display is
# given, with the audio sent to OpenAL Soft's null output (tests that listen
# to the game choose the wave-file writer themselves).
#
# Extra arguments go to both ctest runs, e.g. `scripts/test.sh -R Scores`.
# VANTREL_SANITIZERS=0 skips the second pass for a quick local check.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"

status=0
echo "== tests: normal build"
(cd build && ../scripts/with-xvfb.sh ctest --output-on-failure -j2 "$@") || status=1

if [ "${VANTREL_SANITIZERS:-1}" != 0 ]; then
  scripts/build.sh build-sanitize -DVANTREL_SANITIZE=ON
  echo "== tests: AddressSanitizer + UndefinedBehaviorSanitizer build"
  # Any report fails the program that made it: UBSan is built not to
  # recover, ASan stops at its first error, and the leak check at exit
  # turns a leak into a non-zero status.
  (cd build-sanitize &&
    ASAN_OPTIONS="detect_leaks=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ../scripts/with-xvfb.sh ctest --output-on-failure -j2 "$@") || status=1
fi
exit $status
