#!/bin/sh
# Fails on any C++ file that clang-format (.clang-format at the root) would
# change, and names it. `scripts/check-format.sh --fix` rewrites them instead.
set -eu
cd "$(dirname "$0")/.."
files=$(find src tools tests bench -name '*.cpp' -o -name '*.hpp' | sort)
if [ "${1:-}" = --fix ]; then
  # shellcheck disable=SC2086
  exec clang-format -i $files
fi
# shellcheck disable=SC2086
if ! clang-format --dry-run --Werror $files; then
  echo "format: the files above drift from .clang-format; scripts/check-format.sh --fix mends them" >&2
  exit 1
fi
