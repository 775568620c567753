#!/bin/sh
# Fuzzes one of the game's readers with clang's libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer:
#
#   scorefile  the reading of the score file (tests/fuzz/scorefile_fuzz.cpp)
#   recording  the reading of a recording and its playing, step by step
#              (tests/fuzz/recording_fuzz.cpp)
#
#   scripts/fuzz.sh [TARGET] [SECONDS [WORK_DIR]]
#
# TARGET defaults to scorefile. SECONDS defaults to 600 (the long run, by
# hand); the test suite runs each for 25. WORK_DIR (default build/fuzz, or
# build/fuzz-recording) gets the fuzzer, the corpus it grows from the
# committed seeds (tests/fuzz/corpus/ for the score file,
# tests/fuzz/recording-corpus/ for recordings), and any input that fails, as
# crash-* or similar: replay one with `WORK_DIR/TARGET_fuzz FILE`.
# Exit status 0 when nothing was found.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
target=scorefile
case "${1:-}" in
  scorefile | recording) target="$1"; shift ;;
esac
seconds="${1:-600}"
case "$target" in
  scorefile) work="${2:-$root/build/fuzz}" seeds="$root/tests/fuzz/corpus" ;;
  recording) work="${2:-$root/build/fuzz-recording}" seeds="$root/tests/fuzz/recording-corpus" ;;
esac
mkdir -p "$work/corpus"

cxx=""
for c in clang++-14 clang++; do
  if command -v "$c" >/dev/null 2>&1; then cxx="$c"; break; fi
done
if [ -z "$cxx" ]; then
  echo "fuzz: no clang++ (scripts/setup.sh installs clang-14 and libclang-rt-14-dev)" >&2
  exit 1
fi

# The score file's reader alone; a recording's reader with all the rules it
# steps (the core names nothing outside itself).
case "$target" in
  scorefile)
    sources="$root/tests/fuzz/scorefile_fuzz.cpp $root/src/core/scores.cpp
      $root/src/system/scorefile.cpp $root/src/system/files_posix.cpp"
    maxLen=4096 ;;
  recording)
    sources="$root/tests/fuzz/recording_fuzz.cpp $(ls "$root"/src/core/*.cpp)"
    # The seeds are kept runs and sessions of a few kilobytes.
    maxLen=16384 ;;
esac

# Built afresh each time, into a temporary name so that a broken build never
# leaves a stale fuzzer to run.
# shellcheck disable=SC2086
"$cxx" -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src/core" -I"$root/src/system" $sources -o "$work/${target}_fuzz.new"
mv "$work/${target}_fuzz.new" "$work/${target}_fuzz"

# The first directory is the one the fuzzer adds to; the seeds stay as they are.
# An input takes microseconds to milliseconds; the timeout is long only
# because a loaded machine can leave the fuzzer unscheduled for seconds.
exec "$work/${target}_fuzz" "$work/corpus" "$seeds" \
  -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len="$maxLen" \
  -artifact_prefix="$work/" -print_final_stats=1
