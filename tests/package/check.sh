#!/bin/sh
# The Debian package as a distribution would take it: made by
# scripts/package.sh, then lintian (no error; warnings are printed), the
# desktop entry and the AppStream metadata validated as installed, apt
# resolving its dependencies, and its contents held against the tree they
# come from.
#
#   check.sh BUILD_DIR     (the package's own release build goes there)
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
id=com.morlyte.vantrel
work="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT INT TERM

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

if ! VANTREL_PACKAGE_DIR="$build" "$root/scripts/package.sh" >"$work/package.log" 2>&1; then
  cat "$work/package.log" >&2
  echo "FAILED: scripts/package.sh" >&2
  exit 1
fi
deb="$(tail -n 1 "$work/package.log")"
case "$deb" in
  /*/vantrel_*_amd64.deb) ;;
  *) cat "$work/package.log" >&2; echo "FAILED: the last line is no package's path: $deb" >&2; exit 1 ;;
esac
[ -f "$deb" ] || { echo "FAILED: $deb does not exist" >&2; exit 1; }
echo "package: $deb"

# Overrides stay hidden: the one there is carries its reason in the package.
echo "== lintian"
status=0
lintian --display-info --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
grep -v "^running with root privileges" "$work/lintian.log" || true
[ $status -eq 0 ] || fail "lintian reports an error (status $status)"

installed="$work/root"
dpkg-deb -x "$deb" "$installed"
echo "== desktop entry and AppStream metadata, as installed"
desktop-file-validate "$installed/usr/share/applications/$id.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$installed/usr/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli validate"
# The whole tree too: the metadata's launchable must name the desktop entry
# that the package really holds.
appstreamcli validate-tree --no-net "$installed" || fail "appstreamcli validate-tree"

echo "== apt"
apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 || {
  cat "$work/apt.log" >&2
  fail "apt-get cannot resolve the package's dependencies"
}
# An empty Depends still resolves, so look at it: without dpkg-shlibdeps
# (or without `file`, which CPack needs to find the program) the package
# would install on a machine that cannot run it.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libc6 libsfml-graphics libsfml-audio libopenal1 libpng16-16; do
  case "$depends" in
    *"$library"*) ;;
    *) fail "Depends does not name $library" ;;
  esac
done

echo "== contents"
# The game and nothing else in bin/; the data exactly as in the tree, less
# the score file a developer's play leaves there.
programs="$(ls "$installed/usr/bin")"
[ "$programs" = vantrel ] || fail "usr/bin holds '$programs', not the game alone"
diff -r -x 'score.save*' "$root/data" "$installed/usr/share/vantrel/data" ||
  fail "the installed data differs from data/"
packed="$(find "$installed" -name 'score.save*')"
[ -z "$packed" ] || fail "a score file is packed: $packed"
for size in 16 32 48 64 128 256; do
  icon="$installed/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  if [ ! -f "$icon" ]; then
    fail "no ${size}x${size} icon"
  elif ! file -b "$icon" | grep -q "^PNG image data, $size x $size,"; then
    fail "the ${size}x${size} icon is $(file -b "$icon")"
  fi
done

# The version is the project's; the changelog, the metadata's newest release
# and the manual page are written by hand and must follow it.
version="$(dpkg-deb -f "$deb" Version)"
changelog="$(gzip -dc "$installed/usr/share/doc/vantrel/changelog.Debian.gz" |
  sed -n '1s/^vantrel (\([^)]*\)).*/\1/p')"
release="$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' \
  "$installed/usr/share/metainfo/$id.metainfo.xml" | head -n 1)"
manual="$(gzip -dc "$installed/usr/share/man/man6/vantrel.6.gz" |
  sed -n 's/^\.TH .*"Vantrel \([^"]*\)".*/\1/p')"
echo "version: package $version, changelog $changelog, metainfo $release, manual page $manual"
[ "$changelog" = "$version" ] || fail "dist/debian/changelog's newest entry is not $version"
[ "$release" = "$version" ] || fail "the metainfo's newest release is not $version"
[ "$manual" = "$version" ] || fail "the manual page's header does not say Vantrel $version"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
