#!/usr/bin/python3
# Derives the console's display from the places of the texts in front of it:
# LCD, LCD_SPLIT and LCD_BACKLIT_LUMINANCE in tools/make_assets.py.
#
# The display is two plain rectangles: a backlit part behind the best scores'
# upper two lines, their labels and the settings rows, and an unlit line
# behind the red texts that must stand on dark. Plain, because the menu is
# read after every run and nothing behind its texts may take a shape; so the
# only choices are where the screen's edges go, where the unlit line starts
# and how light the backlight is:
#
#   - the screen holds every box (over every string) of the texts it stands
#     behind, with MARGIN pixels to spare, on the display's grid, and is
#     centred on the monitor's glass;
#   - a red text can stand on near-black or near-white; it is held to dark
#     when the boxes of white, yellow and green texts take so much of it that
#     near-white could never bring its mean to 3:1. The unlit line starts on
#     the grid line above the highest of those, and no best score or label
#     may straddle it;
#   - the backlight is the luminance at which black, the colour that needs
#     it, and green, the darkest of the colours that need dark on it, reach
#     the same ratio: the most both can have at once.
#
# Blue needs a luminance of 0.32, more than white, yellow and green allow, so
# no plain backlight serves the settings rows in blue; "Music ..." stands
# wholly inside "You died", on the unlit line. tools/check_contrast.py prints
# what that costs them.
#
# Only needed when the texts or the display move. Run from the repo root:
#   /usr/bin/python3 tools/fit_console.py      (then paste what it prints)

import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_contrast as cc  # noqa: E402
import make_assets as ma  # noqa: E402

# Pixels between a text's box and the screen's edge, at the sides and at the
# top and bottom: more would put the screen's top edge and its bezel into the
# letters of "Highscores", which end 6 pixels above it.
MARGIN = (6, 2)
# The texts the display stands behind; the title above it and the texts under
# the console are not its business.
DISPLAYED = ("settingsTitleText", "difficultyOptionText", "sfxOptionText", "musicOptionText",
             "bestScoreTexts[0]", "bestScoreTexts[1]", "bestScoreTexts[2]",
             "bestScoreLabels[0]", "bestScoreLabels[1]", "bestScoreLabels[2]",
             "youDiedText", "newHighScoreText")
# Nothing may straddle the split under these: a change of tone across a digit
# or a label is a shape behind it.
PLAIN = cc.PLAIN_TEXTS


def snap_down(v):
    return v - v % ma.LCD_CELL


def snap_up(v):
    return -(-v // ma.LCD_CELL) * ma.LCD_CELL


def main():
    font = os.path.join("data", "f1.ttf")
    texts = {name: (colours, cc.text_boxes(font, name)) for name, _, _, colours, _, _ in cc.TEXTS
             if name in DISPLAYED}
    boxes = [b for _, bs in texts.values() for b in bs]
    mx, my = MARGIN
    centre = (ma.CONSOLE[0] + ma.CONSOLE[2]) // 2
    half = max(centre - (min(b[0] for b in boxes) - mx), max(b[2] for b in boxes) + mx - centre)
    screen = (snap_down(centre - half), snap_down(min(b[1] for b in boxes) - my),
              snap_up(centre + half), snap_up(max(b[3] for b in boxes) + my))
    glass = (ma.CONSOLE[0] + 13, ma.CONSOLE[1] + 13, ma.CONSOLE[2] - 13, ma.CONSOLE[3] - 13)
    if (screen[0] - 3 < glass[0] or screen[1] - 3 < glass[1] or screen[2] + 3 > glass[2]
            or screen[3] + 3 > glass[3]):
        sys.exit(f"fit_console: the screen {screen} and its bezel leave the console's glass {glass}")

    held = cc.dark_red_texts(font)
    forced = [name for name in texts if name in held]
    if not forced:
        sys.exit("fit_console: no red text is held to dark; the display needs no unlit line")
    split = snap_down(min(b[1] for name in forced for b in texts[name][1]))
    for name in PLAIN:
        for x0, y0, x1, y1 in texts[name][1]:
            if y0 < split < y1:
                sys.exit(f"fit_console: {name} straddles the unlit line at y {split}")

    # Black's ratio rises with the backlight, the others' falls; the darkest
    # colour that wants dark on it bounds it first, and the two ratios meet at
    # the geometric mean of (0 + 0.05) and (its luminance + 0.05).
    tightest = min(float(cc.luminance(np.array(c))) for colours, bs in texts.values()
                   for c in colours if c in (cc.WHITE, cc.YELLOW, cc.GREEN)
                   and any(y0 < split for _, y0, _, _ in bs))
    backlit = math.sqrt(0.05 * (tightest + 0.05)) - 0.05

    print(f"# the backlight reaches {float(cc.contrast(0.0, backlit)):.2f}:1 with black and with "
          f"{colour_name(tightest)}; the unlit line holds {', '.join(forced)}")
    print(f"LCD = {screen}")
    print(f"LCD_SPLIT = {split}")
    print(f"LCD_BACKLIT_LUMINANCE = {backlit:.3f}")


def colour_name(lum):
    for colour, name in cc.COLOUR_NAMES.items():
        if abs(float(cc.luminance(np.array(colour))) - lum) < 1e-9:
            return name
    return f"luminance {lum:.3f}"


if __name__ == "__main__":
    main()
