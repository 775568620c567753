#!/usr/bin/python3
# Checks that every text of Vantrel reads on every screen, and that the
# run's scenery stays quiet. Two checks:
#
#   texts (the default): the game's own pictures, taken by the replay tool
#     in a real window, of every screen: the main menu with the bests 0/0/0,
#     7/42/135 and 2147483647/1000/99 (with "PLAY!" lit and dark), the
#     settings screen with each row selected, each difficulty and each
#     volume, a run, and the death with "NEW HIGH SCORE". For each text drawn
#     in a picture, its fill's pixels come from a keyed copy of the same
#     picture: the same script played on a copy of data/ whose pictures are
#     each one flat key colour at its own size (the rules only ever see a
#     picture's size, so the game and its texts are the same). The pixels 2
#     pixels outside the fill, beyond the one pixel of its anti-aliased edge
#     (those whose distance to the nearest fill pixel is over 1.5 and at most
#     2.5), are where the eye finds the letter's edge: in the real picture at
#     least 90 % of them must reach 3:1 against the text's fill colour, for
#     every text in every colour and string it takes. What the outline does
#     for the text is measured there, whatever lies behind it.
#
#   --bands: no light band across the shaft. B0 with B1 over it (the ground
#     strip aside): in every pixel row, at most 35 % of the pixels from x 300
#     to 1635 may have a relative luminance above 0.2, so that nothing in the
#     backdrop reads as a row of bars.
#
#   /usr/bin/python3 tools/check_contrast.py --replay build/vantrel-replay [--data DIR] [--keep DIR] [--markdown]
#   /usr/bin/python3 tools/check_contrast.py --bands [--data DIR]
#
# The texts check needs an X display (DISPLAY, of 1920 x 1080: the pictures
# are the window's); scripts/with-xvfb.sh gives one.

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageFont

VIEW = (1920, 1080)
RATIO_MIN = 3.0
EDGE_SHARE_MIN = 0.90
EDGE_NEAR, EDGE_FAR = 1.5, 2.5      # the ring measured, in pixels from the fill
KEY = (255, 0, 255)                 # the keyed pictures' colour: no text has it
FILL_TOLERANCE = 8                  # a pixel of the fill, in each channel

BAND_ROWS_X = (300, 1636)       # the shaft between its walls, x 300 to 1635
BAND_LUMINANCE = 0.2
BAND_SHARE_MAX = 0.35

COLOUR_NAMES = {(255, 255, 255): "white", (255, 0, 0): "red", (0, 255, 0): "green",
                (0, 0, 255): "blue", (255, 255, 0): "yellow", (0, 0, 0): "black"}


def after_enter(keys):
    """The settings screen from a fresh menu: Return, then each key held one
    picture and a wait longer than the screen's key spacing after it."""
    lines = ["30 -", "1 return", "20 -"]
    for key in keys:
        lines += [f"1 {key}", "14 -"]
    return "\n".join(lines) + "\n"


def settings_keys():
    # Every difficulty on the first row, every volume on the other two, and
    # each row selected: down to each row after its values are walked.
    return (["left", "right", "right", "left", "down"]
            + ["left"] * 4 + ["right"] * 4 + ["down"]
            + ["left"] * 4 + ["right"] * 4 + ["up", "up"])


def read_shot_script(root, name):
    with open(os.path.join(root, "docs", "shots", name + ".txt")) as f:
        return f.read()


def in_phase(phase):
    return lambda p: p["phase"] == phase


# (name, score file or None, script, the pictures of the screen: a predicate
# over the trace line; of those, every look the screen's texts take is measured)
def scenes(root):
    menu = "48 -\n"
    return [
        ("menu 0/0/0", "0\n0\n0\n", menu, in_phase("menu")),
        ("menu 7/42/135", "7\n42\n135\n", menu, in_phase("menu")),
        ("menu 2147483647/1000/99", "2147483647\n1000\n99\n", menu, in_phase("menu")),
        # Not the picture of the switch, where the rules draw the menu's texts
        # and the settings' on the same pixels.
        ("settings", None, after_enter(settings_keys()),
         lambda p: p["phase"] == "settings" and "highscoresTitleText" not in p["draws"]),
        ("run", None, read_shot_script(root, "run"), in_phase("run")),
        ("death", None, read_shot_script(root, "death"),
         lambda p: "newHighScoreText" in p["draws"]),
    ]


def linear(c):
    """sRGB channel(s) in 0..255 -> linear light."""
    c = np.asarray(c, np.float64) / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def luminance(rgb):
    lin = linear(rgb)
    return lin[..., 0] * 0.2126 + lin[..., 1] * 0.7152 + lin[..., 2] * 0.0722


def contrast(l1, l2):
    """WCAG ratio of two luminances; either may be an array."""
    return (np.maximum(l1, l2) + 0.05) / (np.minimum(l1, l2) + 0.05)


def load(data, name):
    picture = Image.open(os.path.join(data, name)).convert("RGBA")
    assert picture.size == VIEW, f"{name} is {picture.size}, expected {VIEW}"
    return picture


def compose(data):
    """B0, then B1 over it: the scenery between the run's bars."""
    view = load(data, "B0.png")
    view.alpha_composite(load(data, "B1.png"))
    return view.convert("RGB")


# ---------------------------------------------------------------- pictures
def game_folder(work, name, data, score, keyed):
    """A folder to play in: data/ copied (every picture one key colour of its
    own size when keyed) and the score file the scene starts with."""
    folder = os.path.join(work, name)
    shutil.copytree(data, os.path.join(folder, "data"))
    own = os.path.join(folder, "data")
    if os.path.exists(os.path.join(own, "score.save")):
        os.remove(os.path.join(own, "score.save"))
    if score is not None:
        with open(os.path.join(own, "score.save"), "w") as f:
            f.write(score)
    if keyed:
        for file in os.listdir(own):
            if file.endswith(".png"):
                with Image.open(os.path.join(own, file)) as picture:
                    size = picture.size
                Image.new("RGBA", size, KEY + (255,)).save(os.path.join(own, file))
    return folder


def replay(tool, folder, script, shots=None):
    """The trace lines of a script played in `folder`; with `shots`, the
    pictures of those numbers are saved into folder/shots."""
    path = os.path.join(folder, "script.txt")
    with open(path, "w") as f:
        f.write(script)
    command = [tool, "--data", os.path.join(folder, "data")]
    if shots:
        os.makedirs(os.path.join(folder, "shots"), exist_ok=True)
        command += ["--shots", os.path.join(folder, "shots"),
                    "--shot", ",".join(str(n) for n in sorted(shots))]
    run = subprocess.run(command + [path], cwd=folder, capture_output=True, text=True,
                         env=dict(os.environ, ALSOFT_DRIVERS="null"), timeout=600)
    if run.returncode != 0:
        raise SystemExit(f"check_contrast: the replay tool failed ({run.returncode}): {run.stderr}")
    return [json.loads(line) for line in run.stdout.splitlines()]


def shown_texts(p):
    """The texts a picture draws that can be seen: (name, string, colour, size,
    position, bold)."""
    out = []
    for name in p["draws"]:
        text = p["texts"].get(name)
        if text is None or not text["string"].strip() or text["color"][3] == 0:
            continue
        out.append((name, text["string"], tuple(text["color"][:3]), text["size"],
                    tuple(text["position"]), text["bold"]))
    return out


def chosen_pictures(lines, wanted):
    """Of the pictures the predicate takes, the last of each run of pictures
    showing the same texts (strings and colours): every look a screen takes."""
    chosen = {}
    for p in lines:
        if not p["windowOpen"] or not wanted(p):
            continue
        look = json.dumps(shown_texts(p))
        chosen[look] = p
    return sorted(chosen.values(), key=lambda p: p["picture"])


# ---------------------------------------------------------------- the edges
def text_box(font_path, string, size, position, bold, margin=8):
    """Where a text's glyphs lie, laid out as SFML lays them (the baseline a
    size below the place), with a margin for the hinting's pixel."""
    font = ImageFont.truetype(font_path, size)
    x, y = position
    left, top, right, bottom = font.getbbox(string, anchor="ls", stroke_width=1 if bold else 0)
    return (max(0, int(x + left) - margin), max(0, int(y + size + top) - margin),
            min(VIEW[0], int(x + right) + margin), min(VIEW[1], int(y + size + bottom) + margin))


def offsets(radius):
    r = int(np.ceil(radius))
    return [(dx, dy) for dy in range(-r, r + 1) for dx in range(-r, r + 1)
            if dx * dx + dy * dy <= radius * radius]


def grown(mask, radius):
    """The mask dilated by a disc of `radius` pixels."""
    out = np.zeros_like(mask)
    h, w = mask.shape
    for dx, dy in offsets(radius):
        out[max(0, dy):h + min(0, dy), max(0, dx):w + min(0, dx)] |= \
            mask[max(0, -dy):h - max(0, dy), max(0, -dx):w - max(0, dx)]
    return out


def edge_shares(real, keyed, texts, outlines, font_path):
    """For each text of one picture: (share of its edge pixels at 3:1, how
    many edge pixels). `real` and `keyed` are the picture and its keyed copy,
    `outlines` each text's outline thickness."""
    fills = {}
    for name, string, colour, size, position, bold in texts:
        box = text_box(font_path, string, size, position, bold)
        mask = np.zeros(keyed.shape[:2], bool)
        x0, y0, x1, y1 = box
        part = keyed[y0:y1, x0:x1].astype(int)
        mask[y0:y1, x0:x1] = (np.abs(part - np.array(colour)) <= FILL_TOLERANCE).all(axis=2)
        if not mask.any():
            raise SystemExit(f"check_contrast: {name} {string!r} shows no pixel of its fill")
        fills[name] = mask
    # Each text's fill and outline: where one text is drawn over another
    # (the lower line of the instruction over the top of "PLAY!"), the edge
    # there is the upper text's, which its own ring measures.
    drawn = {name: grown(fills[name], outlines[name] + 1.0) for name in fills}
    lum = luminance(real)
    results = {}
    for name, string, colour, size, position, bold in texts:
        fill = fills[name]
        ring = grown(fill, EDGE_FAR) & ~grown(fill, EDGE_NEAR)
        for other, region in drawn.items():
            if other != name:
                ring &= ~region
        own = float(luminance(np.array(colour)))
        reach = contrast(own, lum[ring]) >= RATIO_MIN
        results[name] = (float(reach.mean()), int(ring.sum()))
    return results


def measure(tool, root, data, work):
    """One row per scene, picture and text: (scene, picture, name, string,
    colour, share, edge pixels)."""
    font = os.path.join(data, "f1.ttf")
    rows = []
    for i, (scene, score, script, wanted) in enumerate(scenes(root)):
        # A folder for each play: a play may write the score file.
        trial_dir = game_folder(work, f"{i}-trial", data, score, keyed=False)
        real_dir = game_folder(work, f"{i}-real", data, score, keyed=False)
        keyed_dir = game_folder(work, f"{i}-keyed", data, score, keyed=True)
        pictures = chosen_pictures(replay(tool, trial_dir, script), wanted)
        if not pictures:
            raise SystemExit(f"check_contrast: the {scene} script shows no picture to check")
        numbers = [p["picture"] for p in pictures]
        real_lines = replay(tool, real_dir, script, numbers)
        keyed_lines = replay(tool, keyed_dir, script, numbers)
        for p in pictures:
            n = p["picture"]
            # The keyed copy plays the very same game.
            for lines in (real_lines, keyed_lines):
                if shown_texts(lines[n]) != shown_texts(p):
                    raise SystemExit(f"check_contrast: {scene} picture {n} differs between runs")
            shot = f"shots/picture-{n}.png"
            real = np.asarray(Image.open(os.path.join(real_dir, shot)).convert("RGB"))
            keyed = np.asarray(Image.open(os.path.join(keyed_dir, shot)).convert("RGB"))
            if real.shape[:2] != (VIEW[1], VIEW[0]):
                raise SystemExit(f"check_contrast: the pictures are {real.shape[1]} x "
                                 f"{real.shape[0]}; the display must be {VIEW[0]} x {VIEW[1]}")
            texts = shown_texts(p)
            outlines = {name: o["thickness"] for name, o in p["textOutlines"].items()}
            for name, (share, count) in edge_shares(real, keyed, texts, outlines, font).items():
                string, colour = next((t[1], t[2]) for t in texts if t[0] == name)
                rows.append((scene, n, name, string, colour, share, count))
    return rows


def check_texts(tool, root, data, keep, markdown):
    work = keep or tempfile.mkdtemp(prefix="vantrel-contrast-")
    try:
        rows = measure(tool, root, data, work)
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)
    # Each text in each of its strings and colours, at its worst picture.
    worst = {}
    for scene, n, name, string, colour, share, count in rows:
        key = (name, string, colour)
        if key not in worst or share < worst[key][0]:
            worst[key] = (share, scene, n, count)
    failed = 0
    if markdown:
        print("| text | string | colour | edge pixels at 3:1 | worst picture |")
        print("|---|---|---|---|---|")
    else:
        print(f"{'text':22s} {'string':44s} {'colour':7s} {'edge':>6s}  worst picture")
    for (name, string, colour), (share, scene, n, count) in sorted(worst.items()):
        flag = f"  <-- below {EDGE_SHARE_MIN:.0%}" if share < EDGE_SHARE_MIN else ""
        failed += bool(flag)
        cname = COLOUR_NAMES.get(colour, str(colour))
        if markdown:
            print(f"| `{name}` | {string} | {cname} | {share:.1%} | {scene}, picture {n} |")
        else:
            print(f"{name:22s} {string:44s} {cname:7s} {share:6.1%}  {scene}, picture {n} "
                  f"({count} pixels){flag}")
    lowest = min(worst.items(), key=lambda kv: kv[1][0])
    print(f"{len(rows)} texts in {len({(r[0], r[1]) for r in rows})} pictures; "
          f"{len(worst)} texts, strings and colours, {failed} below {EDGE_SHARE_MIN:.0%}; "
          f"lowest {lowest[1][0]:.1%} ({lowest[0][0]} {lowest[0][1]!r})")
    return failed


def check_bands(data):
    lum = luminance(np.asarray(compose(data)))
    x0, x1 = BAND_ROWS_X
    share = (lum[:, x0:x1] > BAND_LUMINANCE).mean(axis=1)
    worst = np.argsort(share)[::-1][:5]
    print(f"rows with the most pixels above luminance {BAND_LUMINANCE} (x {x0} to {x1 - 1}):")
    for y in worst:
        print(f"  y {y:4d}: {share[y]:6.1%}")
    over = np.nonzero(share > BAND_SHARE_MAX)[0]
    if over.size:
        print(f"{over.size} rows above {BAND_SHARE_MAX:.0%}: y {over[0]} to {over[-1]}  <-- FAIL")
    else:
        print(f"no row above {BAND_SHARE_MAX:.0%}")
    return over.size


def main():
    ap = argparse.ArgumentParser(description="Check Vantrel's texts and backdrop.")
    ap.add_argument("--data", default="data")
    ap.add_argument("--bands", action="store_true", help="check the band rule instead")
    ap.add_argument("--replay", help="the replay tool (build/vantrel-replay), for the texts")
    ap.add_argument("--keep", help="keep the pictures in this (new) folder")
    ap.add_argument("--markdown", action="store_true", help="print the text table as Markdown")
    args = ap.parse_args()
    if args.bands:
        failed = check_bands(args.data)
    else:
        if not args.replay:
            ap.error("the texts check needs --replay")
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        failed = check_texts(os.path.abspath(args.replay), root, os.path.abspath(args.data),
                             args.keep and os.path.abspath(args.keep), args.markdown)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
