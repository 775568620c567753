#!/bin/sh
# Installs the Debian 12 packages a purpose needs, when missing. Runs as
# root, or through sudo.
#
#   setup.sh play       build and play the desktop game (scripts/play.sh)
#   setup.sh test       everything the test command uses (scripts/test.sh)
#   setup.sh web        the browser build (scripts/web.sh)
#   setup.sh package    the Debian package (scripts/package.sh)
#   setup.sh bench      the benchmarks (scripts/bench.sh)
#
# Several purposes may be given; none means all of them.
set -eu

# The game itself: a compiler, CMake and Ninja, SFML, OpenAL, libpng and
# Xlib; Mesa's drivers, so that a machine with no graphics driver of its
# own still draws (in software).
game="build-essential cmake ninja-build libsfml-dev libopenal-dev libpng-dev libx11-dev
  libgl1-mesa-dri"
# The replay tool and the headless back-end beside it.
tools="libstb-dev"
web="cmake ninja-build emscripten libstb-dev webp fonttools"
package="$game dpkg-dev file"
# The virtual X server the tests and the benchmarks start (xdpyinfo asks
# whether a given display answers).
xserver="xvfb x11-utils"
bench="$game $tools $xserver libbenchmark-dev"
# Every test: GoogleTest and JSON; XTEST, XFIXES and shared memory for the
# tests that drive the real game; the format check; strace and chattr for
# the score file's sudden deaths and its unwritable file; valgrind; clang's
# libFuzzer; the backdrop's checker; the package's checks; the browser's
# test, which builds the web page and drives Chromium through Node's npm.
test="$game $tools $xserver $web $package
  libgtest-dev nlohmann-json3-dev libxext-dev libxtst-dev libxfixes-dev
  clang-format procps strace e2fsprogs valgrind clang-14 libclang-rt-14-dev
  python3 python3-pil python3-numpy lintian desktop-file-utils appstream chromium"

[ $# -gt 0 ] || set -- play test web package bench
wanted=""
node=no
npm=no
for purpose in "$@"; do
  case "$purpose" in
    play) wanted="$wanted $game" ;;
    test) wanted="$wanted $test"; npm=yes ;;
    web) wanted="$wanted $web"; node=yes ;;
    package) wanted="$wanted $package" ;;
    bench) wanted="$wanted $bench" ;;
    *) echo "usage: scripts/setup.sh [play|test|web|package|bench]..." >&2; exit 2 ;;
  esac
done

missing=""
for p in $(printf '%s\n' $wanted | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# Node for the web build (Emscripten runs on it; any Node 12 or later will
# do) and npm for the browser's test: Debian's, unless a Node that brings
# its own npm is there already (Debian's npm would replace it).
if [ $npm = yes ]; then
  command -v npm >/dev/null 2>&1 || missing="$missing nodejs npm"
elif [ $node = yes ]; then
  command -v node >/dev/null 2>&1 || missing="$missing nodejs"
fi
[ -z "$missing" ] && exit 0

echo "setup: installing$missing" >&2
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
