#!/usr/bin/python3
# Chooses which of the console's indicator lamps and level meters are lit:
# LAMPS_LIT and METER_LEVELS in tools/make_assets.py.
#
# The settings rows need light behind their glyphs; "You died", "HARD:" and
# the best scores, which the layout puts on the same pixels, need dark. Each
# lamp (lit or not) and each meter (dark, or lit from its foot up to one of a
# few levels) is a choice; an integer program takes the set that gives the
# settings rows the largest share of glyph pixels at 3:1 (the figure of
# tools/check_contrast.py) while every text keeps a mean ratio of 3.05:1 and
# every other text keeps 80 % of its pixels at 3:1.
#
# Only needed when the texts, the console or its colours move. Needs
# python3-scipy besides the generator's own packages. Run from the repo root:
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
KEEP = 0.80         # share of pixels at 3:1 that every other text keeps
# Meter levels: the top of the settings row's capitals (479), the top of the
# bowls of "You died" (484) and the inside of its bowls (497); 470 reaches up
# to the lamps.
LEVELS = (470, 479, 484, 497)


def unlit_scene(data):
    """Luminance of the scene with the console's lamps and meters all dark."""
    with tempfile.TemporaryDirectory() as tmp:
        ma.LAMPS_LIT, ma.METER_LEVELS = [], {}
        ma.make_backdrop(os.path.join(tmp, "B0.png"))
        for name in ("gro.png", "B1.png"):
            shutil.copyfile(os.path.join(data, name), os.path.join(tmp, name))
        return cc.luminance(np.asarray(cc.compose(tmp)))


def choices():
    """(kind, key, value, rectangle) per option; one group per lamp or meter."""
    groups = []
    y0, y1 = ma.LAMP_ROW
    for x in ma.LAMP_SLOTS:
        groups.append([("lamp", x, None, (x, y0, x + 8, y1))])
    for x in ma.METER_SLOTS:
        groups.append([("meter", x, top, (x, top, x + ma.METER_WIDTH, ma.METER_ROWS[1]))
                       for top in LEVELS])
    return groups


def main():
    data = "data"
    scene = unlit_scene(data)
    lit = float(cc.luminance(np.array(ma.GLOW)))
    groups = choices()
    options = [(g, option) for g, group in enumerate(groups) for option in group]
    font = os.path.join(data, "f1.ttf")

    texts = []   # (settings row?, wants dark, colour luminance, mean, share, dmean, dshare)
    for name, strings, size, colours, pos, bold in cc.TEXTS:
        for text in strings:
            mask = cc.glyph_mask(font, text, size, pos, bold)
            weight = mask.sum()
            for colour in colours:
                own = float(cc.luminance(np.array(colour)))
                ok_lit = float(cc.contrast(own, lit) >= cc.RATIO_MIN)
                dmean, dshare = np.zeros(len(options)), np.zeros(len(options))
                for j, (_, (_, _, _, (x0, y0, x1, y1))) in enumerate(options):
                    m, under = mask[y0:y1, x0:x1], scene[y0:y1, x0:x1]
                    if m.any():
                        dmean[j] = (m * (lit - under)).sum() / weight
                        dshare[j] = (m * (ok_lit - (cc.contrast(own, under) >= cc.RATIO_MIN))).sum() / weight
                mean = (mask * scene).sum() / weight
                share = (mask * (cc.contrast(own, scene) >= cc.RATIO_MIN)).sum() / weight
                # Blue and black want light behind them; white, yellow, green
                # and (in this backdrop) red want dark.
                dark = colour not in (cc.BLUE, cc.BLACK)
                texts.append((name in cc.SHARE_FLOOR, dark, own, mean, share, dmean, dshare))

    # Variables: one per option, then t, the least share among the settings rows.
    n = len(options)
    rows = [t for t in texts if t[0] or t[5].any()]
    a = lil_matrix((2 * len(rows) + len(groups), n + 1))
    low, high = [], []
    for k, (setting, dark, own, mean, share, dmean, dshare) in enumerate(rows):
        a[2 * k, :n] = dshare
        if setting:
            a[2 * k, n] = -1
            low.append(-share)
        else:
            low.append(min(KEEP, share) - share)
        high.append(np.inf)
        a[2 * k + 1, :n] = dmean
        if dark:
            low.append(-np.inf)
            high.append((own + 0.05) / RATIO - 0.05 - mean)
        else:
            low.append(RATIO * (own + 0.05) - 0.05 - mean)
            high.append(np.inf)
    for g in range(len(groups)):                                  # one option per group
        for j, (gg, _) in enumerate(options):
            if gg == g:
                a[2 * len(rows) + g, j] = 1
        low.append(0)
        high.append(1)
    # Most of all the least share; then a little for every settings row's
    # share, and less lit area where it makes no difference.
    area = np.array([(x1 - x0) * (y1 - y0) for _, (_, _, _, (x0, y0, x1, y1)) in options])
    cost = np.zeros(n + 1)
    cost[n] = -1
    cost[:n] = -0.003 * sum(t[6] for t in rows if t[0]) + 3e-6 * area
    result = milp(cost, constraints=LinearConstraint(a.tocsr(), low, high),
                  integrality=np.r_[np.ones(n), 0], bounds=Bounds(0, 1),
                  options={"time_limit": 600})
    if result.x is None:
        sys.exit(f"fit_console: no choice meets the bounds ({result.message})")
    chosen = [options[j][1] for j in np.nonzero(np.round(result.x[:n]))[0]]
    print(f"# least share of the settings rows: {result.x[n]:.1%}")
    print("LAMPS_LIT =", sorted(key for kind, key, _, _ in chosen if kind == "lamp"))
    print("METER_LEVELS =", dict(sorted((key, top) for kind, key, top, _ in chosen
                                        if kind == "meter")))


if __name__ == "__main__":
    main()
