#!/bin/sh
# Fuzzes the reading of the score file (tests/fuzz/scorefile_fuzz.cpp) with
# clang's libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh [SECONDS [WORK_DIR]]
#
# SECONDS defaults to 600 (the long run, by hand); the test suite runs it for
# 25. WORK_DIR (default build/fuzz) gets the fuzzer, the corpus it grows from
# the committed seeds in tests/fuzz/corpus/, and any input that fails, as
# crash-* or similar: replay one with `WORK_DIR/scorefile_fuzz FILE`.
# Exit status 0 when nothing was found.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
work="${2:-$root/build/fuzz}"
mkdir -p "$work/corpus"

cxx=""
for c in clang++-14 clang++; do
  if command -v "$c" >/dev/null 2>&1; then cxx="$c"; break; fi
done
if [ -z "$cxx" ]; then
  echo "fuzz: no clang++ (scripts/setup.sh installs clang-14 and libclang-rt-14-dev)" >&2
  exit 1
fi

# Built afresh each time, into a temporary name so that a broken build never
# leaves a stale fuzzer to run.
"$cxx" -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src/core" -I"$root/src/system" "$root/tests/fuzz/scorefile_fuzz.cpp" \
  "$root/src/core/scores.cpp" "$root/src/system/scorefile.cpp" "$root/src/system/files_posix.cpp" \
  -o "$work/scorefile_fuzz.new"
mv "$work/scorefile_fuzz.new" "$work/scorefile_fuzz"

# The first directory is the one the fuzzer adds to; the seeds stay as they are.
# An input takes microseconds; the timeout is long only because a loaded
# machine can leave the fuzzer unscheduled for seconds.
exec "$work/scorefile_fuzz" "$work/corpus" "$root/tests/fuzz/corpus" \
  -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len=4096 \
  -artifact_prefix="$work/" -print_final_stats=1
