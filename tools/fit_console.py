#!/usr/bin/python3
# Chooses the state of every cell of the console's display: LCD_CELLS in
# tools/make_assets.py.
#
# The display's bars stand behind the settings rows, which need light behind
# their glyphs; the best scores, their labels and "NEW HIGH SCORE", which the
# layout puts on the same pixels, need dark, and the red texts need near-black
# or near-white. Each cell is lit, half-lit or off. An integer program takes
# the display with the most lit cells (a half-lit one counts a little) while
# every settings row keeps ROWS of its glyph pixels at 3:1 (the figure of
# tools/check_contrast.py) in blue and in black, every other text KEEP, and
# every text a mean ratio of RATIO; a red text may stand on either side of
# its bound, dark or light, and the program picks the side too.
#
# The bars are as full as the other texts allow, so that the display reads as
# lit lines and its off cells as gaps where the menu's texts stand.
#
# Only needed when the texts or the display move. Needs python3-scipy besides
# the generator's own packages. Run from the repo root:
#   /usr/bin/python3 tools/fit_console.py      (then paste what it prints)

import os
import shutil
import sys
import tempfile

import numpy as np
from scipy.optimize import Bounds, LinearConstraint, milp
from scipy.sparse import lil_matrix

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_contrast as cc  # noqa: E402
import make_assets as ma  # noqa: E402

RATIO = 3.05        # a little above the check's 3:1, for the next small change
ROWS = 0.80         # share at 3:1 that each settings row keeps, blue and black
KEEP = 0.70         # share at 3:1 that every other text keeps
HALF_WORTH = 0.3    # what a half-lit cell is worth beside a lit one
STATES = "#+."      # lit, half-lit, off


def scene(data, state):
    """Luminance of the whole scene with every cell of the display in one state."""
    with tempfile.TemporaryDirectory() as tmp:
        ma.LCD_CELLS = [[state * ((x1 - x0) // ma.LCD_CELL)] * ((y1 - y0) // ma.LCD_CELL)
                        for x0, y0, x1, y1 in ma.LCD_BARS]
        ma.make_backdrop(os.path.join(tmp, "B0.png"))
        for name in ("gro.png", "B1.png"):
            shutil.copyfile(os.path.join(data, name), os.path.join(tmp, name))
        return cc.luminance(np.asarray(cc.compose(tmp)))


def main():
    data = "data"
    lum = {state: scene(data, state) for state in STATES}
    cells = list(ma.lcd_cells())
    n = len(cells)
    label = np.full(lum["."].shape, -1)
    for c, (_, _, _, x0, y0, x1, y1) in enumerate(cells):
        label[y0:y1, x0:x1] = c
    inside = label >= 0

    def per_cell(a):
        return np.bincount(label[inside], weights=a[inside], minlength=n)

    # Variables: lit and half-lit per cell (neither: off), then one side per
    # red text that the display reaches (1: it stands on light).
    rows = []   # (coefficients of lit, of half-lit, low, high, red text or None)
    reds = []
    font = os.path.join(data, "f1.ttf")
    for name, strings, size, colours, pos, bold in cc.TEXTS:
        for text in strings:
            mask = cc.glyph_mask(font, text, size, pos, bold)
            weight = mask.sum()
            for colour in colours:
                own = float(cc.luminance(np.array(colour)))
                ok = {s: cc.contrast(own, lum[s]) >= cc.RATIO_MIN for s in STATES}
                share = float((mask * ok["."]).sum() / weight)
                mean = float((mask * lum["."]).sum() / weight)
                dshare = [per_cell(mask * (ok[s].astype(float) - ok["."])) / weight for s in "#+"]
                dmean = [per_cell(mask * (lum[s] - lum["."])) / weight for s in "#+"]
                if not any(d.any() for d in dshare + dmean):
                    continue
                floor = ROWS if name in cc.SETTINGS_ROWS else min(KEEP, share)
                rows.append((dshare, floor - share, np.inf, None))
                dark = (own + 0.05) / RATIO - 0.05 - mean       # the mean may rise by this
                light = RATIO * (own + 0.05) - 0.05 - mean      # or must rise by this
                if colour == cc.RED:
                    reds.append(f"{name} {text!r}")
                    rows.append((dmean, -np.inf, dark, ("dark", len(reds) - 1)))
                    rows.append((dmean, light, np.inf, ("light", len(reds) - 1)))
                elif colour in (cc.BLUE, cc.BLACK):
                    rows.append((dmean, light, np.inf, None))
                else:
                    rows.append((dmean, -np.inf, dark, None))

    nv = 2 * n + len(reds)
    big = 2.0       # more than any mean can move
    a = lil_matrix((len(rows) + n, nv))
    low, high = [], []
    for k, (coef, lo, hi, red) in enumerate(rows):
        a[k, :n], a[k, n:2 * n] = coef[0], coef[1]
        if red is not None:
            side, j = red
            a[k, 2 * n + j] = -big
            if side == "light":
                lo -= big
        low.append(lo)
        high.append(hi)
    for c in range(n):                                  # a cell has one state
        a[len(rows) + c, c] = a[len(rows) + c, n + c] = 1
        low.append(0)
        high.append(1)
    cost = np.r_[-np.ones(n), -HALF_WORTH * np.ones(n), np.zeros(len(reds))]
    result = milp(cost, constraints=LinearConstraint(a.tocsr(), low, high),
                  integrality=np.ones(nv), bounds=Bounds(0, 1), options={"time_limit": 600, "mip_rel_gap": 0.002})
    if result.x is None:
        sys.exit(f"fit_console: no display meets the bounds ({result.message})")
    x = np.round(result.x)
    state = np.where(x[:n] > 0, "#", np.where(x[n:2 * n] > 0, "+", "."))
    for j, name in enumerate(reds):
        print(f"# {name} stands on {'light' if x[2 * n + j] else 'dark'}")
    print(f"# {int((state == '#').sum())} cells lit, {int((state == '+').sum())} half-lit, "
          f"{int((state == '.').sum())} off")
    print("LCD_CELLS = (")
    for k, (x0, y0, x1, y1) in enumerate(ma.LCD_BARS):
        print("    [")
        for j in range((y1 - y0) // ma.LCD_CELL):
            line = "".join(state[c] for c, cell in enumerate(cells) if cell[:2] == (k, j))
            print(f'        "{line}",')
        print("    ],")
    print(")")


if __name__ == "__main__":
    main()
