#!/usr/bin/python3
# Checks that every HUD/menu text of Vantrel is readable on the backdrop:
# composes B0 + ground (at (285, 860)) + B1 as the game draws them, renders
# each text's glyph mask with the shipped font at SFML's placement (baseline
# at y + characterSize), and computes the WCAG contrast ratio between the
# text colour and the mean relative luminance of the backdrop under the
# glyph pixels (weighted by glyph coverage). Exits 1 if any ratio is < 3.
#
#   /usr/bin/python3 tools/check_contrast.py [--data DIR] [--min 3.0]

import argparse
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

VIEW = (1920, 1080)
GROUND_POS = (285, 860)

WHITE, RED, GREEN, BLUE = (255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255)
YELLOW, BLACK = (255, 255, 0), (0, 0, 0)

# (name, strings, size, colours, position, bold) — fixed by the game's design.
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


def linear(c):
    """sRGB channel(s) in 0..255 -> linear light."""
    c = np.asarray(c, np.float64) / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def luminance(rgb):
    lin = linear(rgb)
    return lin[..., 0] * 0.2126 + lin[..., 1] * 0.7152 + lin[..., 2] * 0.0722


def contrast(l1, l2):
    hi, lo = max(l1, l2), min(l1, l2)
    return (hi + 0.05) / (lo + 0.05)


def compose(data):
    """B0, then the ground strip clipped to the view, then B1 (alpha over)."""
    view = Image.open(os.path.join(data, "B0.png")).convert("RGBA")
    assert view.size == VIEW, f"B0.png is {view.size}, expected {VIEW}"
    ground = Image.open(os.path.join(data, "gro.png")).convert("RGBA")
    view.alpha_composite(ground.crop((0, 0, min(ground.width, VIEW[0] - GROUND_POS[0]),
                                      min(ground.height, VIEW[1] - GROUND_POS[1]))), GROUND_POS)
    overlay = Image.open(os.path.join(data, "B1.png")).convert("RGBA")
    assert overlay.size == VIEW, f"B1.png is {overlay.size}, expected {VIEW}"
    view.alpha_composite(overlay)
    return view.convert("RGB")


def glyph_mask(font_path, text, size, pos, bold):
    font = ImageFont.truetype(font_path, size)
    mask = Image.new("L", VIEW, 0)
    # SFML: top-left at pos, first baseline at pos.y + characterSize
    ImageDraw.Draw(mask).text((pos[0], pos[1] + size), text, font=font, fill=255,
                              anchor="ls", stroke_width=1 if bold else 0, stroke_fill=255)
    return np.asarray(mask, np.float64) / 255.0


def check(data, minimum):
    lum = luminance(np.asarray(compose(data)))
    font = os.path.join(data, "f1.ttf")
    rows, worst = [], None
    for name, strings, size, colours, pos, bold in TEXTS:
        for text in strings:
            mask = glyph_mask(font, text, size, pos, bold)
            if mask.sum() == 0:
                raise SystemExit(f"check_contrast: {name} {text!r} has no visible glyph pixels")
            mean = float((lum * mask).sum() / mask.sum())
            for colour in colours:
                ratio = contrast(float(luminance(np.array(colour))), mean)
                rows.append((name, text, colour, mean, ratio))
                worst = ratio if worst is None else min(worst, ratio)
    print(f"{'text':22s} {'string':44s} {'colour':15s} {'bg lum':>7s} {'ratio':>6s}")
    failed = 0
    for name, text, colour, mean, ratio in rows:
        flag = "" if ratio >= minimum else "  <-- FAIL"
        failed += ratio < minimum
        print(f"{name:22s} {text:44s} {str(colour):15s} {mean:7.4f} {ratio:6.2f}{flag}")
    print(f"{len(rows)} checked, {failed} below {minimum}:1, worst {worst:.2f}:1")
    return failed


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--data", default="data")
    ap.add_argument("--min", type=float, default=3.0)
    args = ap.parse_args()
    sys.exit(1 if check(args.data, args.min) else 0)


if __name__ == "__main__":
    main()
