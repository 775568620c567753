#!/bin/sh
# Remakes the screenshots in docs/ from the replay scripts in docs/shots/, so
# that they follow any change of the art. Each script is played by the replay
# tool in a fresh copy of data/ without a score file (every best starts at
# 0); its "# picture:" line picks the picture to keep (the last one for which
# that Python expression over the trace line `p` holds), which is saved as
# docs/screenshot-NAME.png at 1280 x 720. The name "web" is the page itself:
# the browser build (scripts/web.sh) in Debian's Chromium at 1280 x 748, its
# controls and words beside the view, the main menu with "PLAY!" lit, as
# docs/screenshot-web.png.
#
#   scripts/screenshots.sh            all of docs/shots/*.txt, and web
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

# The page's main menu. "PLAY!" blinks faster than a page's screenshot is
# taken, so a few are taken in a row and the first with it lit is kept.
shoot_web() {
  "$root/scripts/web.sh" >/dev/null
  (cd "$root/tests/web" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error >/dev/null)
  node --input-type=module -e '
const { launchBrowser, startServer, waitForState } = await import(process.argv[1]);
const { server, address } = await startServer();
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 748 }, deviceScaleFactor: 1 });
  await page.goto(`${address}index.html`);
  await waitForState(page, (s) => s.phase === "menu" && s.pictures > 10);
  // Where the picture of the game lies on the page: the canvas, with the
  // 1920 x 1080 picture letterboxed in it.
  const view = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  const { writeFileSync } = await import("node:fs");
  writeFileSync(`${process.argv[2]}/view.json`, JSON.stringify(view));
  for (let i = 0; i < 16; i++) await page.screenshot({ path: `${process.argv[2]}/web-${i}.png` });
} finally {
  await browser.close();
  server.close();
}' "$root/tests/web/harness.mjs" "$work"
  "$python" -c '
import json, sys
from PIL import Image
view = json.load(open(f"{sys.argv[1]}/view.json"))
scale = min(view["width"] / 1920, view["height"] / 1080)
left = view["x"] + (view["width"] - 1920 * scale) / 2
top = view["y"] + (view["height"] - 1080 * scale) / 2
# The stem of the "P" of "PLAY!", at (838, 799) in the picture of the game.
probe = (round(left + 838.5 * scale), round(top + 799.5 * scale))
for i in range(16):
    shot = Image.open(f"{sys.argv[1]}/web-{i}.png").convert("RGB")
    r, g, b = shot.getpixel(probe)
    if r > 200 and g < 60 and b < 60:
        shot.save(sys.argv[2], optimize=True)
        break
else:
    sys.exit("screenshots: no shot of the page shows \"PLAY!\" lit")
' "$work" docs/screenshot-web.png
  echo "docs/screenshot-web.png: the page at 1280 x 748"
}

if [ $# -eq 0 ]; then
  set -- $(for f in docs/shots/*.txt; do basename "$f" .txt; done) web
fi
for name in "$@"; do
  if [ "$name" = web ]; then shoot_web; else shoot "$name"; fi
done
