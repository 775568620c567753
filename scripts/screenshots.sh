#!/bin/sh
# Remakes the screenshots in docs/ from the replay scripts in docs/shots/, so
# that they follow any change of the art. Each script is played by the replay
# tool in a fresh copy of data/ without a score file (every best starts at
# 0); its "# picture:" line picks the picture to keep (the last one for which
# that Python expression over the trace line `p` holds), which is saved as
# docs/screenshot-NAME.png at 1280 x 720.
#
#   scripts/screenshots.sh            all of docs/shots/*.txt
#   scripts/screenshots.sh NAME...    only those
set -eu
cd "$(dirname "$0")/.."
if [ "${1:-}" != --on-display ]; then
  scripts/setup.sh
  scripts/build.sh build
  export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
  exec scripts/with-xvfb.sh "$0" --on-display "$@"
fi
shift
root=$(pwd)
python=/usr/bin/python3     # Debian's, with python3-pil

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-shots.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# Plays docs/shots/$1.txt in a fresh game folder; extra arguments go to the tool.
play() {
  rm -rf "$work/game"
  mkdir "$work/game"
  cp -r data "$work/game/data"
  rm -f "$work/game/data/score.save"
  name=$1
  shift
  (cd "$work/game" && "$root/build/vantrel-replay" "$@" "$root/docs/shots/$name.txt" 2>/dev/null)
}

shoot() {
  name=$1
  rule=$(sed -n 's/^# picture: //p' "docs/shots/$name.txt")
  [ -n "$rule" ] || { echo "screenshots: docs/shots/$name.txt has no '# picture:' line" >&2; exit 1; }
  picture=$(play "$name" | "$python" -c '
import json, sys
rule = compile(sys.argv[1], "picture rule", "eval")
last = None
for line in sys.stdin:
    p = json.loads(line)
    if p["windowOpen"] and eval(rule, {}, {"p": p}):   # a closed window keeps no picture
        last = p["picture"]
if last is None:
    sys.exit("no picture matches: " + sys.argv[1])
print(last)' "$rule")
  mkdir -p "$work/shots"
  play "$name" --shots "$work/shots" --shot "$picture" >/dev/null
  "$python" -c '
import sys
from PIL import Image
Image.open(sys.argv[1]).convert("RGB").resize((1280, 720), Image.LANCZOS).save(sys.argv[2], optimize=True)
' "$work/shots/picture-$picture.png" "docs/screenshot-$name.png"
  echo "docs/screenshot-$name.png: picture $picture of docs/shots/$name.txt"
}

if [ $# -eq 0 ]; then
  set -- $(for f in docs/shots/*.txt; do basename "$f" .txt; done)
fi
for name in "$@"; do
  shoot "$name"
done
