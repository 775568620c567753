#!/bin/sh
# Builds the game and its benchmarks into build-bench/ and measures: pacing,
# CPU, hitches, start-up and memory, each against its baseline in the same
# run, then the per-call costs of the game's own work. Prints the tables.
#
#   scripts/bench.sh            the full run (about 20 minutes)
#   scripts/bench.sh --short    a quick check (about 4 minutes)
#   scripts/bench.sh --startup  start-up alone, 11 launches (under a minute)
#
# Take figures on a quiet machine: the table prints the load average.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh bench
dir=build-bench
scripts/configure.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF -DVANTREL_BENCH=ON >/dev/null
cmake --build "$dir" -j"$(nproc)" >/dev/null
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT INT TERM
mode="${1:-}"
# A display of our own even when one is given: the figures are for the
# virtual X server and Mesa's software renderer, not for whatever screen.
unset DISPLAY
scripts/with-xvfb.sh "$dir/vantrel-bench" "$dir" data "$work" $mode
[ "$mode" = --startup ] && exit 0
mkdir -p "$work/micro/data"
cp data/*.png data/*.ttf data/*.ogg "$work/micro/data/"
echo
cd "$work/micro"
"$OLDPWD/scripts/with-xvfb.sh" "$OLDPWD/$dir/vantrel-microbench" --benchmark_min_time=0.2
