#!/bin/sh
# Sets up, builds the game for release into build-package/ and makes its
# Debian package there with CPack. The package's path is the last line of
# the output; install it with `apt-get install ./vantrel_*.deb`.
#
# VANTREL_PACKAGE_DIR names another build directory (the package test uses
# its own, so that it never races a package being made by hand).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh package
dir="${VANTREL_PACKAGE_DIR:-build-package}"

# Built with Debian's compiler flags and all of its hardening (stack
# protector, fortified functions, read-only relocations, immediate binding),
# which lintian looks for; they also map this tree's paths out of the
# program, so where it was built leaves no trace in the package.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
scripts/configure.sh "$dir" -DCMAKE_BUILD_TYPE=Release \
  -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF -DVANTREL_TOOLS=OFF -DVANTREL_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$dir" -j"$(nproc)"

dir="$(cd "$dir" && pwd)"
rm -f "$dir"/vantrel_*.deb
(cd "$dir" && cpack -G DEB)
set -- "$dir"/vantrel_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "package: CPack made no package in $dir" >&2
  exit 1
fi
echo "$1"
