#!/usr/bin/python3
# Checks that Vantrel's backdrop lets every text be read and keeps the run's
# scenery quiet. Two checks, on the pictures the game loads:
#
#   texts (the default): composes B0 + ground (at (285, 860)) + B1 as the
#     game draws them, renders each text's glyphs with the shipped font at
#     SFML's placement (baseline at y + characterSize), and prints for every
#     text, string and colour two figures side by side:
#       - the WCAG contrast ratio between the text colour and the mean
#         relative luminance of the backdrop under its glyphs, and
#       - the share of its glyph pixels that stand on a backdrop pixel with
#         which the text colour itself reaches 3:1.
#     Both are weighted by glyph coverage. A mean can be met by stripes that
#     are light under half the strokes and dark under the rest; the share
#     cannot, which is why it is printed beside it. Fails when a ratio is
#     below 3:1 or a share below its bound (SHARE_MIN, or the text's own
#     entry in SHARE_FLOOR).
#
#   --bands: no light band across the shaft. B0 with B1 over it (the ground
#     strip aside): in every pixel row, at most 35 % of the pixels from x 300
#     to 1635 may have a relative luminance above 0.2, so that nothing in the
#     backdrop reads as a row of bars.
#
#   /usr/bin/python3 tools/check_contrast.py [--data DIR] [--bands] [--markdown]

import argparse
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

VIEW = (1920, 1080)
GROUND_POS = (285, 860)
RATIO_MIN = 3.0

WHITE, RED, GREEN, BLUE = (255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255)
YELLOW, BLACK = (255, 255, 0), (0, 0, 0)
COLOUR_NAMES = {WHITE: "white", RED: "red", GREEN: "green", BLUE: "blue", YELLOW: "yellow",
                BLACK: "black"}

# (name, strings, size, colours, position, bold): fixed by the game's design.
TEXTS = [
    ("signatureText", ["MORLYTE"], 64, [WHITE], (1705, 1010), False),
    ("youDiedText", ["You died"], 128, [RED], (720, 420), False),
    ("newHighScoreText", ["NEW HIGH SCORE"], 66, [YELLOW], (721, 512), False),
    ("scoreText", ["0", "7", "123"], 96, [WHITE], (920, -20), True),
    ("difficultyText", ["Medium", "MEDiUm"], 96, [YELLOW], (640, -20), False),
    ("difficultyText", ["EASY"], 96, [GREEN], (640, -20), False),
    ("difficultyText", ["HARD"], 96, [RED], (640, -20), False),
    ("bestScoreTexts[0]", ["0", "12", "88", "2147483647"], 96, [WHITE], (900, 280), False),
    ("bestScoreTexts[1]", ["0", "12", "88", "2147483647"], 96, [WHITE], (900, 360), False),
    ("bestScoreTexts[2]", ["0", "12", "88", "2147483647"], 96, [WHITE], (900, 440), False),
    ("hintText", ["Click enter to get into options",
                  "Click BACKSPACE to return to the main menu"], 64, [WHITE], (5, 1010), False),
    ("difficultyOptionText", ["Difficulty"], 64, [BLUE, BLACK], (820, 340), False),
    ("sfxOptionText", ["SFX 100%", "SFX 0%", "SFX 50%"], 64, [BLUE, BLACK], (834, 400), False),
    ("musicOptionText", ["Music 100%", "Music 0%", "Music 50%"], 64, [BLUE, BLACK], (823, 460), False),
    ("settingsTitleText", ["SETTINGS"], 96, [WHITE], (774, 260), False),
    ("playText", ["PLAY!"], 128, [RED], (820, 720), False),
    ("useSpaceText", ["Use space or"], 72, [BLACK], (740, 650), False),
    ("mouseButtonText", ["mouse button to"], 72, [BLACK], (700, 710), False),
    ("arrowsHintText", ["Use arrows to change options"], 72, [WHITE], (500, 780), False),
    ("highscoresTitleText", ["Highscores"], 128, [WHITE], (675, 150), False),
    ("bestScoreLabels[0]", ["EASY:"], 96, [GREEN], (700, 280), False),
    ("bestScoreLabels[1]", ["MEDIUM:"], 96, [YELLOW], (611, 360), False),
    ("bestScoreLabels[2]", ["HARD:"], 96, [RED], (700, 440), False),
]

# Every text keeps at least this share of its glyphs on a backdrop it reaches
# 3:1 with...
SHARE_MIN = 0.60
# ...except the settings rows, which the layout puts on the same pixels as
# texts that need the opposite backdrop: blue needs a luminance of 0.32 or
# more, white, yellow and green need 0.30 or less, and red needs a mean under
# 0.04 (or over 0.74). "Music" lies wholly inside the letters of "You died",
# "SFX" and "Difficulty" share their lines with the best scores and labels.
# Their light can stand only where those neighbours have no strokes. The
# floors are what this backdrop reaches, rounded down, so that any change
# that takes light away from them fails here.
SHARE_FLOOR = {
    "difficultyOptionText": 0.59,
    "sfxOptionText": 0.41,
    "musicOptionText": 0.40,
}

BAND_ROWS_X = (300, 1636)       # the shaft between its walls, x 300 to 1635
BAND_LUMINANCE = 0.2
BAND_SHARE_MAX = 0.35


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


def compose(data, ground=True):
    """B0, then (unless told otherwise) the ground strip clipped to the view,
    then B1, alpha over: the scene every text is drawn on."""
    view = load(data, "B0.png")
    if ground:
        strip = Image.open(os.path.join(data, "gro.png")).convert("RGBA")
        view.alpha_composite(strip.crop((0, 0, min(strip.width, VIEW[0] - GROUND_POS[0]),
                                         min(strip.height, VIEW[1] - GROUND_POS[1]))), GROUND_POS)
    view.alpha_composite(load(data, "B1.png"))
    return view.convert("RGB")


def glyph_mask(font_path, text, size, pos, bold):
    font = ImageFont.truetype(font_path, size)
    mask = Image.new("L", VIEW, 0)
    # SFML: top-left at pos, first baseline at pos.y + characterSize
    ImageDraw.Draw(mask).text((pos[0], pos[1] + size), text, font=font, fill=255,
                              anchor="ls", stroke_width=1 if bold else 0, stroke_fill=255)
    return np.asarray(mask, np.float64) / 255.0


def measure(data):
    """One row per text, string and colour: (name, string, colour, mean
    luminance under the glyphs, mean ratio, per-pixel share)."""
    lum = luminance(np.asarray(compose(data)))
    font = os.path.join(data, "f1.ttf")
    rows = []
    for name, strings, size, colours, pos, bold in TEXTS:
        for text in strings:
            mask = glyph_mask(font, text, size, pos, bold)
            weight = mask.sum()
            if weight == 0:
                raise SystemExit(f"check_contrast: {name} {text!r} has no visible glyph pixels")
            mean = float((lum * mask).sum() / weight)
            for colour in colours:
                own = float(luminance(np.array(colour)))
                share = float((mask * (contrast(own, lum) >= RATIO_MIN)).sum() / weight)
                rows.append((name, text, colour, mean, float(contrast(own, mean)), share))
    return rows


def check_texts(data, markdown):
    rows = measure(data)
    failed = 0
    if markdown:
        print("| text | string | colour | mean contrast | pixels at 3:1 |")
        print("|---|---|---|---|---|")
    else:
        print(f"{'text':22s} {'string':44s} {'colour':7s} {'bg lum':>7s} {'ratio':>6s} {'pixels':>7s}")
    for name, text, colour, mean, ratio, share in rows:
        floor = SHARE_FLOOR.get(name, SHARE_MIN)
        flag = ""
        if ratio < RATIO_MIN:
            flag += f"  <-- ratio below {RATIO_MIN:g}:1"
        if share < floor:
            flag += f"  <-- pixels below {floor:.0%}"
        failed += bool(flag)
        cname = COLOUR_NAMES[colour]
        if markdown:
            print(f"| `{name}` | {text} | {cname} | {ratio:.2f}:1 | {share:.1%} |")
        else:
            print(f"{name:22s} {text:44s} {cname:7s} {mean:7.4f} {ratio:6.2f} {share:7.1%}{flag}")
    worst_ratio = min(r[4] for r in rows)
    worst_share = min(rows, key=lambda r: r[5])
    print(f"{len(rows)} checked, {failed} failing; worst ratio {worst_ratio:.2f}:1, "
          f"fewest pixels at 3:1 {worst_share[5]:.1%} ({worst_share[0]} {worst_share[1]!r})")
    return failed


def check_bands(data):
    lum = luminance(np.asarray(compose(data, ground=False)))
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
    ap = argparse.ArgumentParser(description="Check the backdrop against Vantrel's texts.")
    ap.add_argument("--data", default="data")
    ap.add_argument("--bands", action="store_true", help="check the band rule instead")
    ap.add_argument("--markdown", action="store_true", help="print the text table as Markdown")
    args = ap.parse_args()
    failed = check_bands(args.data) if args.bands else check_texts(args.data, args.markdown)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
