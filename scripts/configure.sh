#!/bin/sh
# Configures a build tree with Ninja: `configure.sh DIR [CMAKE ARGUMENTS]`,
# from the source tree, or with the source given by -S among the arguments.
# Ninja reads the compilers' dependency files itself, where Make's makefiles
# start CMake about two hundred times a build to scan and to report
# progress (docs/testing.md). CMake keeps the
# generator a tree was first configured with, so a tree that Make built
# loses its cache and is built again once.
set -eu
dir="$1"
shift
if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=Ninja" "$dir/CMakeCache.txt"; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
case " $* " in
  *" -S "*) exec cmake -G Ninja -B "$dir" "$@" ;;
  *) exec cmake -G Ninja -S "$(cd "$(dirname "$0")/.." && pwd)" -B "$dir" "$@" ;;
esac
