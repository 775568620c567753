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
scripts/setup.sh test
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"

status=0
echo "== format"
scripts/check-format.sh || status=1

# The sanitizer build compiles beside everything before its own tests, at
# the lowest priority, so that it takes only what the normal build and tests
# leave (their links, the real clock's waits, the browser's page loads). It
# stays in this session: the kernel shares the processor between sessions
# before it looks at priorities. Its output goes to a log, shown if it
# fails; it is stopped if this script stops first.
stopTree() {
  for child in $(pgrep -P "$1"); do stopTree "$child"; done
  kill "$1" 2>/dev/null || true
}
sanitizers="${VANTREL_SANITIZERS:-1}"
if [ "$sanitizers" != 0 ]; then
  mkdir -p build-sanitize
  nice -n 19 scripts/build.sh build-sanitize -DVANTREL_SANITIZE=ON -DVANTREL_TESTS=ON \
    >build-sanitize/build.log 2>&1 &
  sanitizeBuild=$!
  trap 'stopTree $sanitizeBuild' EXIT
  trap 'exit 130' INT TERM
fi

# The tests are switched on whatever the build directory's cache holds (the
# play command builds without them), and a pass that finds no test fails:
# an empty pass must never read as a green one.
scripts/build.sh build -DVANTREL_TESTS=ON

# The tests' programs take their big buffers (screen-sized pictures, the
# renderer's) on transparent huge pages: each 4 KiB page the kernel hands
# out costs a fault, and on a virtual machine faults are dear
# (docs/testing.md). AddressSanitizer's allocator does not read it. Set
# after the game's builds, as compilers gain nothing from it; where there are
# no huge pages to be had, it changes nothing.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:-glibc.malloc.hugetlb=1}"

# Each pass has one small X server beside its display, shared by the runs
# in a small window (tests/support.hpp's smallScreen, the same size).
small=320x180x24

echo "== tests: normal build"
(cd build && ../scripts/with-xvfb.sh --small $small ctest --output-on-failure --no-tests=error -j2 "$@") || status=1

if [ "$sanitizers" != 0 ]; then
  if ! wait $sanitizeBuild; then
    trap - EXIT
    cat build-sanitize/build.log >&2
    echo "== the sanitizer build failed" >&2
    exit 1
  fi
  trap - EXIT
  echo "== tests: AddressSanitizer + UndefinedBehaviorSanitizer build"
  # Any report fails the program that made it: UBSan is built not to
  # recover, ASan stops at its first error, and the leak check at exit
  # turns a leak into a non-zero status.
  (cd build-sanitize &&
    ASAN_OPTIONS="detect_leaks=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ../scripts/with-xvfb.sh --small $small ctest --output-on-failure --no-tests=error -j2 "$@") || status=1
fi
exit $status
