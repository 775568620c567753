#!/usr/bin/python3
# Vantrel asset generator: draws every picture (backdrop, overlay, bars,
# craft, hammer, ground, icon) and synthesises every sound (music loop and
# three effects) procedurally, then copies the one outside file, the font.
# Style: a dark indigo industrial shaft, riveted steel, a few warm lamps.
# During a run the bars and hammers must be what the eye finds, so the
# backdrop stays dark and low in contrast, with nothing long and horizontal.
# Every text carries its own outline (the game draws it), so nothing here is
# shaped to suit one text: the menus' texts stand on the console's plain dark
# screen, the instruction on its enamel sign (tools/check_contrast.py measures
# the texts' edges on the game's own pictures).
#
# Run from the repo root:  /usr/bin/python3 tools/make_assets.py [--out DIR] [--icons DIR]
# Deterministic: fixed seeds; oggenc gets a fixed stream serial.

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np
from PIL import Image

W, H = 1920, 1080
WALL_L, WALL_R = 285, 1670          # the play area is [WALL_L, WALL_R)
GROUND_W, GROUND_H = WALL_R - WALL_L, 220
RATE = 44100

FONT_PKG = "fonts-opendin"
FONT_FILE = "/usr/share/fonts/truetype/opendin/OSP-DIN.ttf"
FONT_LICENSE = "/usr/share/doc/fonts-opendin/copyright"

# Palette (sRGB). The shaft is dark indigo steel; its one light part is the
# instruction sign, inside its frame.
CYAN = (60, 220, 255)
AMBER = (255, 170, 40)
GLASS = (4, 5, 12)              # the console screen, darker than the wall

# The console is the monitor bay the menus' texts stand on: a plain dark
# screen in a riveted housing. The sign holds both lines of the instruction,
# "Use space or" and "mouse button to", with their outlines and a margin.
CONSOLE = (590, 150, 1270, 600)     # housing x0, y0, x1, y1 (exclusive)
SIGN = (676, 654, 1080, 796)        # the instruction sign
SIGN_LEDGE = (676, 796, 1080, 814)  # its steel shelf, under the lower line's feet
SIGN_PLATE = (124, 110, 86)         # ochre enamel
LEDGE = (98, 92, 82)
SPACE_KEY = ["################", "#..............#", "#..............#",
             "#..##########..#", "#..............#", "################"]
MOUSE = [".######.", "####...#", "####...#", "####...#", "#......#", "#......#",
         "#......#", ".######."]


# ---------------------------------------------------------------- helpers
def canvas(w, h, rgba=(0, 0, 0, 0)):
    img = np.zeros((h, w, 4), np.float64)
    img[:] = rgba
    return img


def rect(img, x0, y0, x1, y1, rgb, a=255):
    """Opaque-ish fill of [x0,x1) x [y0,y1), clipped; alpha-blends if a<255."""
    h, w = img.shape[:2]
    x0, x1 = max(0, x0), min(w, x1)
    y0, y1 = max(0, y0), min(h, y1)
    if x0 >= x1 or y0 >= y1:
        return
    region = img[y0:y1, x0:x1]
    t = a / 255.0
    region[..., :3] = region[..., :3] * (1 - t) + np.array(rgb, float) * t
    region[..., 3] = np.maximum(region[..., 3], a)


def vgrad(img, x0, y0, x1, y1, top, bottom):
    for y in range(y0, y1):
        t = (y - y0) / max(1, y1 - y0 - 1)
        rect(img, x0, y, x1, y + 1, tuple(np.array(top) * (1 - t) + np.array(bottom) * t))


def hgrad(img, x0, y0, x1, y1, left, right):
    for x in range(x0, x1):
        t = (x - x0) / max(1, x1 - x0 - 1)
        rect(img, x, y0, x + 1, y1, tuple(np.array(left) * (1 - t) + np.array(right) * t))


def save(img, path):
    Image.fromarray(np.clip(np.rint(img), 0, 255).astype(np.uint8), "RGBA").save(path, optimize=False)


def pixel_art(rows, palette):
    """rows: equal-length strings; palette: char -> RGBA; '.' is transparent."""
    h, w = len(rows), len(rows[0])
    img = canvas(w, h)
    for y, row in enumerate(rows):
        assert len(row) == w, (y, row)
        for x, ch in enumerate(row):
            if ch != ".":
                img[y, x] = palette[ch]
    return img


# ---------------------------------------------------------------- pictures
def glow(img, cx, cy, radius, rgb, strength):
    """A soft round pool of light: alpha falls off with the square of distance."""
    h, w = img.shape[:2]
    x0, x1 = max(0, cx - radius), min(w, cx + radius + 1)
    y0, y1 = max(0, cy - radius), min(h, cy + radius + 1)
    yy, xx = np.mgrid[y0:y1, x0:x1]
    d = np.hypot(xx - cx, yy - cy) / radius
    a = (np.clip(1 - d, 0, 1) ** 2 * strength)[..., None]
    region = img[y0:y1, x0:x1, :3]
    img[y0:y1, x0:x1, :3] = region * (1 - a) + np.array(rgb, float) * a


def disc(img, cx, cy, r, rgb):
    yy, xx = np.mgrid[cy - r:cy + r + 1, cx - r:cx + r + 1]
    inside = (xx - cx) ** 2 + (yy - cy) ** 2 <= r * r
    img[cy - r:cy + r + 1, cx - r:cx + r + 1, :3][inside] = rgb


def polar(cx, cy, r, degrees):
    """The whole pixel at distance r and angle `degrees` (clockwise from +x)."""
    t = np.radians(degrees)
    return int(round(cx + r * np.cos(t))), int(round(cy + r * np.sin(t)))


def bevel(img, x0, y0, x1, y1, fill, light, dark, t=2):
    """A raised steel plate: fill, lit top and left edges, shaded bottom and right."""
    rect(img, x0, y0, x1, y1, fill)
    rect(img, x0, y0, x1, y0 + t, light)
    rect(img, x0, y0, x0 + t, y1, light)
    rect(img, x0, y1 - t, x1, y1, dark)
    rect(img, x1 - t, y0, x1, y1, dark)


def rivet(img, x, y, rgb=(70, 66, 104)):
    rect(img, x, y, x + 3, y + 3, rgb)
    rect(img, x + 2, y + 2, x + 3, y + 3, (16, 14, 30))


def pipe(img, x0, x1, lit, flange_every, flange_at):
    """A vertical pipe the height of the shaft, shaded as a cylinder lit from
    the left, with bolted flanges."""
    w = x1 - x0
    for i in range(w):
        u = (i + 0.5) / w
        shade = np.sin(np.pi * min(1.0, u * 1.25)) ** 1.5    # highlight left of centre
        rect(img, x0 + i, 0, x0 + i + 1, H, tuple(8 + c * (0.2 + 0.8 * shade) for c in lit))
    for y in range(flange_at, H, flange_every):
        rect(img, x0 - 3, y, x1 + 3, y + 6, (34, 31, 60))
        rect(img, x0 - 3, y, x1 + 3, y + 1, (58, 54, 94))
        for bx in range(x0 - 1, x1 + 1, 6):
            rect(img, bx, y + 2, bx + 2, y + 4, (76, 72, 110))


def girder(img, x0, x1):
    """A vertical I-beam of the shaft's frame with riveted flanges."""
    rect(img, x0, 0, x1, H, (17, 15, 33))
    rect(img, x0 + 9, 0, x1 - 9, H, (13, 12, 26))              # the web, set back
    for fx in (x0, x1 - 7):
        rect(img, fx, 0, fx + 7, H, (30, 27, 54))
        rect(img, fx, 0, fx + 1, H, (46, 42, 76))
        for y in range(14, H, 32):
            rivet(img, fx + 2, y, (52, 48, 84))
    for y in range(90, H, 240):                                # stiffener plates
        rect(img, x0 + 9, y, x1 - 9, y + 4, (26, 24, 48))


def lamp(img, x, y):
    """A caged bulkhead lamp with an amber bulb and the pool of light it throws."""
    glow(img, x + 7, y + 6, 80, (255, 170, 80), 0.16)
    rect(img, x, y, x + 14, y + 12, (34, 30, 56))
    rect(img, x + 2, y + 2, x + 12, y + 10, (255, 186, 110))
    rect(img, x + 3, y + 3, x + 11, y + 5, (255, 222, 170))
    for bx in (x + 5, x + 9):                                  # the cage
        rect(img, bx, y + 1, bx + 1, y + 11, (40, 34, 48))
    rect(img, x + 1, y + 6, x + 13, y + 7, (40, 34, 48))


def pictogram(img, x, y, rows, rgb, scale=2):
    """Paint a small stencil (strings of '#' and '.') at scale."""
    for j, row in enumerate(rows):
        for i, ch in enumerate(row):
            if ch == "#":
                rect(img, x + i * scale, y + j * scale, x + (i + 1) * scale, y + (j + 1) * scale, rgb)


UP_ARROW = ["....##....", "...####...", "..######..", ".########.", "...####...",
            "...####...", "...####...", "...####..."]
HAZARD = ["....#....", "...#.#...", "...#.#...", "..#.#.#..", "..#.#.#..",
          ".#.....#.", ".#..#..#.", "#########"]


def make_backdrop(path):
    """B0: the shaft seen from the front: far wall, frame, pipes, lamps, the
    console and the instruction sign. Everything dark but the sign, so that
    the bars and hammers are what the eye finds."""
    rng = np.random.default_rng(11)
    img = canvas(W, H, (0, 0, 0, 255))
    # far wall, fading into the dark above: the shaft goes on up out of sight
    vgrad(img, 0, 0, W, H, (5, 5, 12), (14, 12, 27))
    for i, px in enumerate(range(WALL_L - 60, WALL_R + 60, 150)):
        for py in range(-135 * (i % 2), H, 270):
            shade = 1.0 + 0.10 * rng.standard_normal()
            rect(img, px + 2, py + 2, px + 148, py + 268, tuple(c * shade for c in (13, 12, 27)), 120)
            rect(img, px, py, px + 150, py + 1, (4, 4, 10))
            rect(img, px, py, px + 1, py + 270, (4, 4, 10))
            rect(img, px + 1, py + 1, px + 150, py + 2, (18, 16, 34))
    # buttresses of the far wall: broad, barely lighter, vertical
    for bx in (500, 1400):
        hgrad(img, bx, 0, bx + 20, H, (9, 8, 19), (16, 14, 30))
        hgrad(img, bx + 20, 0, bx + 44, H, (16, 14, 30), (8, 7, 17))
    # far lights: tiny and dim, so they read as far away; none near the texts
    placed = 0
    while placed < 26:
        x, y = int(rng.integers(WALL_L + 80, WALL_R - 80)), int(rng.integers(110, 840))
        if 540 < x < 1320:
            continue
        col = ((120, 150, 170), (150, 120, 90), (90, 140, 120))[placed % 3]
        glow(img, x, y, 6, col, 0.25)
        rect(img, x, y, x + 2, y + 2, tuple(c * 0.6 for c in col))
        placed += 1
    # the console hangs from two rods that go up out of sight
    for hx in (652, 1206):
        rect(img, hx, 0, hx + 6, CONSOLE[1], (18, 16, 34))
        rect(img, hx + 1, 0, hx + 2, CONSOLE[1], (34, 31, 60))
        rect(img, hx - 4, CONSOLE[1] - 10, hx + 10, CONSOLE[1], (28, 25, 48))
    # the frame of the shaft: two I-beams close to the walls
    girder(img, 312, 352)
    girder(img, 1600, 1640)
    # pipes: a bundle on the left, one big main on the right
    pipe(img, 372, 394, (44, 40, 78), 230, 40)
    pipe(img, 400, 412, (36, 34, 64), 190, 120)
    pipe(img, 417, 423, (30, 28, 54), 160, 70)
    pipe(img, 1528, 1566, (46, 42, 80), 260, 150)
    # a dark red valve wheel on the big left pipe
    disc(img, 383, 610, 15, (70, 26, 34))
    disc(img, 383, 610, 12, (14, 10, 20))
    for angle in range(0, 360, 45):
        for r in range(3, 13):
            x, y = polar(383, 610, r, angle)
            rect(img, x, y, x + 2, y + 2, (86, 34, 42))
    disc(img, 383, 610, 3, (104, 44, 50))
    # a pressure gauge on the main: a small pale face, its scale and needle
    disc(img, 1547, 330, 17, (40, 36, 64))
    disc(img, 1547, 330, 13, (120, 118, 126))
    disc(img, 1547, 330, 11, (96, 94, 104))
    for angle in range(150, 400, 30):
        x, y = polar(1547, 330, 9, angle)
        rect(img, x - 1, y - 1, x + 1, y + 1, (30, 28, 40))
    for r in range(10):
        x, y = polar(1547, 330, r, -55)
        rect(img, x, y, x + 2, y + 2, (150, 50, 50))
    # cables down the right of the bundle, clipped every so often
    for cx, sway in ((440, 3), (447, 5), (1500, 4)):
        for y in range(H):
            x = cx + int(round(sway * np.sin(y / 97.0 + cx)))
            rect(img, x, y, x + 2, y + 1, (10, 9, 20))
            rect(img, x, y, x + 1, y + 1, (24, 22, 44))
        for y in range(60, H, 150):
            rect(img, cx - 3, y, cx + 6, y + 4, (34, 31, 58))
    # a service ladder on the right
    for rx in (1452, 1480):
        rect(img, rx, 0, rx + 3, H, (26, 24, 46))
        rect(img, rx, 0, rx + 1, H, (40, 37, 68))
    for y in range(8, H, 26):
        rect(img, 1455, y, 1480, y + 2, (24, 22, 42))
    # lamps on the beams: small warm pools, far apart
    lamp(img, 325, 232)
    lamp(img, 325, 690)
    lamp(img, 1613, 470)
    lamp(img, 1613, 930)
    # painted marks on the far wall: shaft-up arrows and a hazard sign
    pictogram(img, 470, 96, UP_ARROW, (36, 32, 30), 3)
    pictogram(img, 1390, 606, UP_ARROW, (34, 30, 30), 3)
    bevel(img, 1412, 170, 1448, 206, (40, 34, 30), (58, 50, 40), (22, 18, 22))
    pictogram(img, 1417, 176, HAZARD, (118, 92, 40), 3)
    console(img)
    instruction_sign(img)
    save(img, path)


def console(img):
    """The monitor bay in the middle of the wall, behind the menus' texts."""
    x0, y0, x1, y1 = CONSOLE
    bevel(img, x0, y0, x1, y1, (30, 27, 52), (56, 52, 90), (16, 14, 30), 3)
    for x in range(x0 + 24, x1 - 20, 64):
        rivet(img, x, y0 + 4)
        rivet(img, x, y1 - 7)
    for y in range(y0 + 24, y1 - 20, 64):
        rivet(img, x0 + 4, y)
        rivet(img, x1 - 7, y)
    gx0, gy0, gx1, gy1 = x0 + 13, y0 + 13, x1 - 13, y1 - 13
    rect(img, gx0 - 3, gy0 - 3, gx1 + 3, gy1 + 3, (10, 9, 20))
    rect(img, gx0, gy0, gx1, gy1, GLASS)
    for y in range(gy0, gy1, 3):                               # scan lines
        rect(img, gx0, y, gx1, y + 1, (6, 7, 16))
    for x in range(gx0 + 47, gx1, 64):                         # graticule
        rect(img, x, gy0, x + 1, gy1, (9, 11, 24))
    for y in range(gy0 + 45, gy1, 64):
        rect(img, gx0, y, gx1, y + 1, (9, 11, 24))
    for cx, cy, sx, sy in ((gx0 + 4, gy0 + 4, 1, 1), (gx1 - 5, gy0 + 4, -1, 1),
                           (gx0 + 4, gy1 - 5, 1, -1), (gx1 - 5, gy1 - 5, -1, -1)):
        rect(img, min(cx, cx + 16 * sx), cy, max(cx, cx + 16 * sx) + 1, cy + 1, (26, 60, 72))
        rect(img, cx, min(cy, cy + 16 * sy), cx + 1, max(cy, cy + 16 * sy) + 1, (26, 60, 72))
    for i, col in enumerate(((70, 190, 120), (70, 190, 120), (230, 160, 70))):
        rect(img, gx1 - 40 + 12 * i, gy1 - 14, gx1 - 35 + 12 * i, gy1 - 9, col)


def instruction_sign(img):
    """The enamel sign behind "Use space or / mouse button to": an ochre
    plate dark enough to stay quiet in a run, with a hazard edge, bolts and
    two small stencils of its own, both lines of lettering on it whole."""
    x0, y0, x1, y1 = SIGN
    rect(img, x0 - 4, y0 - 4, x1 + 4, y1, (20, 18, 34))         # its shadow in the wall
    bevel(img, x0, y0, x1, y1, SIGN_PLATE, tuple(c + 30 for c in SIGN_PLATE),
          tuple(c - 14 for c in SIGN_PLATE), 2)
    for x in range(x0 + 2, x1 - 2):                            # hazard edge along the top
        for y in range(y0 + 2, y0 + 8):
            on = ((x + y) // 8) % 2 == 0
            rect(img, x, y, x + 1, y + 1, (196, 140, 48) if on else (58, 50, 52))
    for bx, by in ((x0 + 5, y0 + 12), (x1 - 9, y0 + 12), (x0 + 5, y1 - 8), (x1 - 9, y1 - 8)):
        rect(img, bx, by, bx + 4, by + 4, tuple(c - 40 for c in SIGN_PLATE))
        rect(img, bx, by, bx + 2, by + 2, tuple(c + 36 for c in SIGN_PLATE))
    rect(img, x0 + 4, y0 + 9, x1 - 4, y0 + 10, tuple(c - 12 for c in SIGN_PLATE))   # panel lines
    rect(img, x0 + 4, y1 - 5, x1 - 4, y1 - 4, tuple(c - 12 for c in SIGN_PLATE))
    # stencils in the sign's free corners, a shade darker than the enamel
    pictogram(img, x0 + 14, y0 + 16, SPACE_KEY, tuple(c - 40 for c in SIGN_PLATE), 2)
    pictogram(img, x1 - 30, y0 + 16, MOUSE, tuple(c - 40 for c in SIGN_PLATE), 2)
    lx0, ly0, lx1, ly1 = SIGN_LEDGE
    rect(img, lx0, ly0, lx1, ly1, LEDGE)
    rect(img, lx0, ly0, lx1, ly0 + 1, tuple(c + 30 for c in LEDGE))
    rect(img, lx0, ly1 - 1, lx1, ly1, (24, 22, 36))
    for bx in range(lx0 + 24, lx1 - 10, 64):
        rect(img, bx, ly0 + 10, bx + 3, ly0 + 13, tuple(c + 24 for c in LEDGE))


def make_overlay(path):
    """B1: the shaft's side walls and frame; clear between the walls."""
    img = canvas(W, H)
    for x0, x1, inner in ((0, WALL_L, WALL_L), (WALL_R, W, WALL_R)):
        vgrad(img, x0, 0, x1, H, (44, 38, 70), (30, 24, 50))
        # vertical ribs
        for x in range(x0 + 30, x1 - 20, 64):
            hgrad(img, x, 0, x + 18, H, (58, 52, 90), (32, 28, 56))
        # riveted horizontal straps
        for y in range(60, H - 80, 180):
            rect(img, x0, y, x1, y + 14, (52, 46, 82))
            rect(img, x0, y + 14, x1, y + 16, (20, 16, 34))
            for x in range(x0 + 14, x1 - 8, 48):
                rect(img, x, y + 5, x + 4, y + 9, (90, 84, 120))
        # hazard stripes along the inner edge
        side = -1 if inner == WALL_L else 1
        sx0 = inner - 22 if side < 0 else inner + 6
        for y in range(0, H):
            for x in range(sx0, sx0 + 16):
                on = ((x + y) // 14) % 2 == 0
                rect(img, x, y, x + 1, y + 1, (200, 140, 30) if on else (28, 22, 30))
        # inner rim: dark lip and a cyan neon line right at the shaft edge
        lip = (inner - 6, inner) if side < 0 else (inner, inner + 6)
        rect(img, lip[0], 0, lip[1], H, (14, 12, 26))
        line = (inner - 3, inner - 1) if side < 0 else (inner + 1, inner + 3)
        rect(img, line[0], 0, line[1], H, CYAN)
    # dark footer plates behind the bottom texts (hint at left, signature at right)
    rect(img, 0, 1016, WALL_L - 28, H, (18, 15, 32))
    rect(img, WALL_R + 28, 1016, W, H, (18, 15, 32))
    rect(img, 0, 1014, WALL_L - 28, 1016, CYAN)
    rect(img, WALL_R + 28, 1014, W, 1016, CYAN)
    img[:, WALL_L:WALL_R] = 0          # the play area stays fully transparent
    save(img, path)


def make_ground(path):
    """gro.png: the landing deck under the craft, GROUND_W x GROUND_H."""
    rng = np.random.default_rng(5)
    img = canvas(GROUND_W, GROUND_H, (20, 17, 36, 255))
    vgrad(img, 0, 0, GROUND_W, GROUND_H, (34, 30, 58), (14, 12, 26))
    rect(img, 0, 0, GROUND_W, 3, (90, 210, 240))       # lit deck edge
    rect(img, 0, 3, GROUND_W, 6, (40, 60, 90))
    # hazard band
    for y in range(12, 30):
        for x in range(GROUND_W):
            on = ((x - y) // 18) % 2 == 0
            img[y, x, :3] = (210, 150, 30) if on else (30, 24, 32)
    rect(img, 0, 30, GROUND_W, 33, (10, 8, 20))
    # deck plates with seams and landing lights
    for x in range(0, GROUND_W, 115):
        rect(img, x, 33, x + 2, GROUND_H, (44, 40, 72))
        rect(img, x + 50, 48, x + 64, 54, AMBER if (x // 115) % 2 else CYAN)
    for y in (90, 150):
        rect(img, 0, y, GROUND_W, y + 2, (44, 40, 72))
    # grit
    for _ in range(700):
        x, y = rng.integers(0, GROUND_W), rng.integers(36, GROUND_H)
        rect(img, int(x), int(y), int(x) + 1, int(y) + 1, (50, 46, 80))
    save(img, path)


def bar_look(k):
    """One 500x32 girder; ends are capped on both sides."""
    bodies = [  # (top, bottom, stripe, glow)
        ((120, 128, 156), (52, 54, 78), (200, 150, 40), None),
        ((190, 130, 80), (92, 50, 36), (255, 200, 60), (255, 170, 40)),
        ((230, 90, 50), (110, 24, 20), (255, 230, 120), (255, 100, 30)),
        ((170, 80, 230), (50, 20, 110), (120, 240, 255), (60, 220, 255)),
        ((255, 220, 110), (150, 100, 20), (255, 255, 235), (255, 250, 200)),
    ]
    top, bottom, stripe, glow = bodies[k]
    img = canvas(500, 32)
    vgrad(img, 0, 2, 500, 30, top, bottom)
    rect(img, 0, 2, 500, 4, tuple(min(255, c + 50) for c in top))     # highlight
    rect(img, 0, 28, 500, 30, tuple(c * 0.6 for c in bottom))          # shadow
    # slanted stripes in the middle band
    for y in range(11, 21):
        for x in range(16, 484):
            if ((x + y) // 10) % 3 == 0:
                img[y, x, :3] = stripe
    if glow is not None:     # glowing seams top and bottom
        rect(img, 0, 4, 500, 5, glow)
        rect(img, 0, 27, 500, 28, glow)
    # rivets
    for x in range(30, 480, 40):
        for y in (7, 24):
            rect(img, x, y, x + 2, y + 2, tuple(min(255, c + 80) for c in top))
    # end caps on both sides (rounded 1 px corners, darker metal)
    cap = tuple(c * 0.7 for c in bottom)
    edge = tuple(min(255, c + 70) for c in top)
    for x0 in (0, 488):
        rect(img, x0, 1, x0 + 12, 31, cap)
        rect(img, x0 + 1, 0, x0 + 11, 32, cap)
        rect(img, x0 + (10 if x0 == 0 else 1), 1, x0 + (11 if x0 == 0 else 2), 31, edge)
        rect(img, x0 + 3, 14, x0 + 9, 18, edge)
    if k == 4:   # sparkles on the golden look
        rng = np.random.default_rng(40)
        for _ in range(60):
            x, y = int(rng.integers(14, 486)), int(rng.integers(5, 27))
            rect(img, x, y, x + 1, y + 1, (255, 255, 255))
    return img


def make_pipes(path):
    """pipe.png: five 500x32 bar looks stacked (look k at y = 32k)."""
    img = canvas(500, 160)
    for k in range(5):
        img[32 * k:32 * (k + 1)] = bar_look(k)
    save(img, path)


CRAFT_PALETTE = {
    "k": (20, 18, 40, 255),     # outline
    "h": (70, 76, 120, 255),    # hull dark
    "H": (130, 140, 190, 255),  # hull
    "L": (200, 210, 240, 255),  # hull light
    "c": (60, 220, 255, 255),   # canopy
    "C": (200, 250, 255, 255),  # canopy glint
    "m": (235, 60, 200, 255),   # magenta trim
    "y": (255, 220, 90, 255),   # flame core
    "o": (255, 140, 40, 255),   # flame
    "r": (220, 60, 30, 200),    # flame tip
}
# 22x22, nose to the right, hook at the top centre (it hangs below a pivot)
CRAFT_BODY = [
    "..........kk..........",
    ".........kLLk.........",
    "..........kk..........",
    "..........kk..........",
    "........kkkkkk........",
    "......kkHHHHHHkk......",
    ".....kHHLLLLccckk.....",
    "....kHHLLLLLcCCcck....",
    "...kHHHHHHHHcccccck...",
    "..kmmmmmmmmmmmmmmmmk..",
    ".khHHHHHHHHHHHHHHHHHk.",
    ".khhHHHHHHHHHHHHHHHLk.",
    "..khhhhhhhhhhhhhhhhk..",
    "...kkkhhhhhhhhhhkkk...",
    "......kkkkkkkkkk......",
    "......................",
    "......................",
    "......................",
    "......................",
    "......................",
    "......................",
    "......................",
]
FLAMES = [
    ["......oyyyo...........",
     ".......oyo............",
     ".......rr.............",
     "......................",
     "......................"],
    ["......oyyyyo..........",
     "......oyyyo...........",
     ".......oyo............",
     ".......or.............",
     "........r............."],
]


def craft_frame(f):
    body = [row for row in CRAFT_BODY]
    for i, row in enumerate(FLAMES[f]):
        y = 15 + i
        body[y] = "".join(b if fl == "." else fl for b, fl in zip(body[y], row))
    img = pixel_art(body, CRAFT_PALETTE)
    if f == 1:   # canopy glint blinks
        img[7, 13] = CRAFT_PALETTE["c"]
    return img


def make_craft(path_right, path_left):
    """Razaze.png (faces right) and Razaze2.png (mirror), 2 frames of 22x22."""
    right = np.concatenate([craft_frame(0), craft_frame(1)], axis=1)
    left = np.concatenate([craft_frame(0)[:, ::-1], craft_frame(1)[:, ::-1]], axis=1)
    save(right, path_right)
    save(left, path_left)


def make_hammer(path):
    """hammer.png 28x26: a rod hanging from the pivot above, a spiked head."""
    pal = {
        "k": (20, 18, 40, 255), "s": (110, 116, 150, 255), "S": (170, 176, 210, 255),
        "h": (70, 60, 90, 255), "H": (120, 104, 140, 255), "L": (190, 180, 210, 255),
        "y": (220, 160, 40, 255), "Y": (255, 210, 90, 255), "x": (235, 240, 255, 255),
    }
    rows = [
        "............kssk............",
        "............kSsk............",
        "............kssk............",
        "............kSsk............",
        "............kssk............",
        "............kSsk............",
        "............kssk............",
        "...........kyYyyk...........",
        "...........kyyyyk...........",
        "............kssk............",
        ".....x......kSsk......x.....",
        "....kxk.....kssk.....kxk....",
        ".kkkkkkkkkkkkkkkkkkkkkkkkkk.",
        "kLLLLLLLLLLLLLLLLLLLLLLLLLLk",
        "kHHHHHHHHHHHHHHHHHHHHHHHHHHk",
        "kHyyHHyyHHyyHHyyHHyyHHyyHHHk",
        "kHYyHHYyHHYyHHYyHHYyHHYyHHHk",
        "kHHHHHHHHHHHHHHHHHHHHHHHHHHk",
        "kHHHHHHHHHHHHHHHHHHHHHHHHHHk",
        "khhhhhhhhhhhhhhhhhhhhhhhhhhk",
        "khhhhhhhhhhhhhhhhhhhhhhhhhhk",
        "khhhhhhhhhhhhhhhhhhhhhhhhhhk",
        ".kkkkkkkkkkkkkkkkkkkkkkkkkk.",
        "....kxk....kxxxxk....kxk....",
        ".....x......kxxk......x.....",
        ".............xx.............",
    ]
    save(pixel_art(rows, pal), path)


def icon_art():
    """The icon: the craft on a dark round badge with a neon ring, 34x34 as
    the window wants it; the badge fills the 32x32 inside a clear border."""
    img = canvas(34, 34)
    yy, xx = np.mgrid[0:34, 0:34]
    r = np.hypot(xx - 16.5, yy - 16.5)
    img[r <= 16.5] = (20, 17, 40, 255)
    img[(r > 14.5) & (r <= 16.5)] = CYAN + (255,)
    craft = craft_frame(1)
    a = craft[..., 3:] / 255.0
    img[5:27, 6:28, :3] = img[5:27, 6:28, :3] * (1 - a) + craft[..., :3] * a
    return img


def make_icon(path):
    """icon.png 34x34, the window's icon."""
    save(icon_art(), path)


ICON_SIZES = (16, 32, 48, 64, 128, 256)
ICON_NAME = "com.morlyte.vantrel.png"


def make_desktop_icons(root):
    """The package's icons, hicolor/NxN/apps/, from the window icon's pixels:
    its 32x32 badge scaled by whole pixels, never blurred. 64, 128 and 256 are
    2, 4 and 8 times it; 48 is the badge as it is, centred on a clear square;
    16 keeps one pixel of every 2x2 block, the one that keeps the craft's trim
    and hook."""
    badge = icon_art()[1:33, 1:33]
    for n in ICON_SIZES:
        if n < 32:
            img = badge[1::2, 1::2]
        else:
            k = n // 32
            img = canvas(n, n)
            pad = (n - 32 * k) // 2
            img[pad:pad + 32 * k, pad:pad + 32 * k] = badge.repeat(k, axis=0).repeat(k, axis=1)
        folder = os.path.join(root, "hicolor", f"{n}x{n}", "apps")
        os.makedirs(folder, exist_ok=True)
        save(img, os.path.join(folder, ICON_NAME))


def copy_font(out):
    if not os.path.exists(FONT_FILE):
        sys.exit(f"make_assets: font {FONT_FILE} is missing; "
                 f"install it with: apt-get install -y {FONT_PKG}")
    shutil.copyfile(FONT_FILE, os.path.join(out, "f1.ttf"))
    shutil.copyfile(FONT_LICENSE, os.path.join(out, "f1-LICENSE.txt"))


# ---------------------------------------------------------------- sounds
def write_ogg(samples, path, quality=5):
    """samples: float array (n,) or (n, 2) in [-1, 1]; encoded with oggenc."""
    if shutil.which("oggenc") is None:
        sys.exit("make_assets: oggenc is missing; install it with: apt-get install -y vorbis-tools")
    data = np.asarray(samples, np.float64)
    if data.ndim == 1:
        data = data[:, None]
    pcm = np.clip(np.rint(data * 32767), -32768, 32767).astype("<i2")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "x.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(pcm.shape[1])
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm.tobytes())
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", "1717",
                        "-o", path, wav], check=True)


def db(x):
    return 10 ** (x / 20)


def normalise_peak(x, peak_db):
    return x * (db(peak_db) / np.max(np.abs(x)))


def adsr(n, a, d, s, r):
    """Envelope of n samples: attack a, decay d, sustain level s, release r (s)."""
    t = np.arange(n) / RATE
    dur = n / RATE
    env = np.where(t < a, t / max(a, 1e-9), 1.0)
    env = np.where((t >= a) & (t < a + d), 1 - (1 - s) * (t - a) / max(d, 1e-9), env)
    env = np.where(t >= a + d, s, env)
    env = env * np.clip((dur - t) / max(r, 1e-9), 0, 1)
    return env


def make_sfx_point(path):
    """Bright rising chime: three quick notes E6-G#6-B6 held as a chord."""
    n = int(0.42 * RATE)
    t = np.arange(n) / RATE
    out = np.zeros(n)
    for i, f in enumerate((1318.5, 1661.2, 1975.5)):
        start = int(i * 0.05 * RATE)
        tt = t[: n - start]
        tone = np.sin(2 * np.pi * f * tt) + 0.3 * np.sin(2 * np.pi * 2 * f * tt)
        out[start:] += tone * adsr(n - start, 0.004, 0.06, 0.6, 0.12)
    write_ogg(normalise_peak(out, -3.0), path)


def make_sfx_hit(path):
    """Low noisy thud/crunch: a falling 110->45 Hz body plus filtered noise."""
    rng = np.random.default_rng(23)
    n = int(0.45 * RATE)
    t = np.arange(n) / RATE
    freq = 45 + 65 * np.exp(-t / 0.08)
    body = np.sin(2 * np.pi * np.cumsum(freq) / RATE)
    noise = rng.standard_normal(n)
    k = 24                                    # crude low-pass: moving average
    noise = np.convolve(noise, np.ones(k) / k, mode="same") * 3
    crunch = np.sign(body) * np.abs(body) ** 0.5   # soft square-ish grit
    out = (0.7 * crunch + 0.5 * noise) * adsr(n, 0.003, 0.05, 0.7, 0.15)
    write_ogg(normalise_peak(out, -3.0), path)


def make_sfx_flip(path):
    """Short whoosh/blip: band-limited noise sweeping up under a quick blip."""
    rng = np.random.default_rng(31)
    n = int(0.18 * RATE)
    t = np.arange(n) / RATE
    noise = rng.standard_normal(n)
    smooth = np.convolve(noise, np.ones(6) / 6, mode="same")
    whoosh = noise - smooth                      # high-passed noise
    f = 500 + 1700 * t / t[-1]
    blip = np.sin(2 * np.pi * np.cumsum(f) / RATE)
    out = (0.5 * whoosh + 0.8 * blip) * adsr(n, 0.008, 0.03, 0.75, 0.05)
    write_ogg(normalise_peak(out, -3.0), path)


def make_music(path):
    """30 s loop: 16 bars at 128 BPM in A minor (Am F C G), stereo.

    Every note is rendered onto a ring of exactly 16 bars, so tails that run
    past the end wrap onto the start: the loop point is seamless.
    """
    rng = np.random.default_rng(128)
    bpm, bars = 128, 16
    beat = 60 / bpm
    n = int(round(bars * 4 * beat * RATE))          # 1,323,000 samples = 30 s
    left, right = np.zeros(n), np.zeros(n)

    def place(sig, start_s, pan=0.0):
        s = int(round(start_s * RATE)) % n
        idx = (s + np.arange(len(sig))) % n
        np.add.at(left, idx, sig * (1 - pan) * 0.5 * 2 ** 0.5)
        np.add.at(right, idx, sig * (1 + pan) * 0.5 * 2 ** 0.5)

    def tone(freq, dur, shape="square", vol=1.0, env=(0.005, 0.05, 0.6, 0.04)):
        m = int(dur * RATE)
        t = np.arange(m) / RATE
        ph = (freq * t) % 1.0
        if shape == "square":
            w = np.where(ph < 0.5, 1.0, -1.0) * 0.6 + np.sin(2 * np.pi * ph) * 0.4
        elif shape == "saw":
            w = 2 * ph - 1
        elif shape == "tri":
            w = 4 * np.abs(ph - 0.5) - 1
        else:
            w = np.sin(2 * np.pi * ph)
        return vol * w * adsr(m, *env)

    def midi(m):
        return 440.0 * 2 ** ((m - 69) / 12)

    chords = [[57, 60, 64], [53, 57, 60], [48, 52, 55], [55, 59, 62]]   # Am F C G
    scale = [57, 60, 62, 64, 67, 69, 72, 74, 76]                       # A minor pentatonic
    motif = [int(v) for v in rng.integers(0, len(scale), 8)]
    for bar in range(bars):
        t0 = bar * 4 * beat
        ch = chords[bar % 4]
        # bass: driving eighths on the root, octave pop on the off-beats
        for e in range(8):
            note = ch[0] - 24 + (12 if e % 2 else 0)
            place(tone(midi(note), beat / 2 * 0.9, "saw", 0.22, (0.003, 0.05, 0.5, 0.03)), t0 + e * beat / 2)
        # arpeggio: sixteenths through the chord, panned a little
        for s in range(16):
            note = ch[s % 3] + 12 * ((s // 3) % 2)
            place(tone(midi(note), beat / 4 * 0.8, "square", 0.07, (0.002, 0.03, 0.4, 0.02)),
                  t0 + s * beat / 4, pan=0.35 if s % 2 else -0.35)
        # lead: the motif, varied every other bar, from bar 4 on
        if bar >= 4:
            for q in range(8):
                if (q + bar) % 5 == 4:
                    continue
                deg = (motif[q] + (2 if bar % 2 else 0) + (bar // 4)) % len(scale)
                place(tone(midi(scale[deg] + 12), beat / 2 * 0.85, "tri", 0.16, (0.01, 0.05, 0.7, 0.05)),
                      t0 + q * beat / 2, pan=0.1)
        # drums
        for b in range(4):
            m = int(0.18 * RATE)
            tt = np.arange(m) / RATE
            kick = np.sin(2 * np.pi * np.cumsum(50 + 120 * np.exp(-tt / 0.03)) / RATE) * np.exp(-tt / 0.09)
            place(0.55 * kick, t0 + b * beat)
            if b % 2 == 1:
                noise = rng.standard_normal(m)
                snare = (noise * 0.6 + np.sin(2 * np.pi * 190 * tt) * 0.5) * np.exp(-tt / 0.05)
                place(0.22 * snare, t0 + b * beat)
            hat_m = int(0.04 * RATE)
            hat = rng.standard_normal(hat_m)
            hat = (hat - np.convolve(hat, np.ones(3) / 3, mode="same")) * np.exp(-np.arange(hat_m) / RATE / 0.012)
            place(0.12 * hat, t0 + b * beat + beat / 2, pan=0.4)
    mix = np.stack([left, right], axis=1)
    rms = np.sqrt(np.mean(mix ** 2))
    mix *= db(-18.0) / rms
    peak = np.max(np.abs(mix))
    if peak > db(-1.0):      # keep headroom; rms ends up slightly under -18
        mix *= db(-1.0) / peak
    write_ogg(mix, path, quality=4)


# ---------------------------------------------------------------- main
def main():
    ap = argparse.ArgumentParser(description="Generate Vantrel's assets.")
    ap.add_argument("--out", default="data", help="output directory (default: data)")
    ap.add_argument("--icons", default="dist/icons",
                    help="where the desktop icons go (default: dist/icons)")
    args = ap.parse_args()
    out = args.out
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)
    copy_font(out)
    make_backdrop(p("B0.png"))
    make_overlay(p("B1.png"))
    make_pipes(p("pipe.png"))
    make_craft(p("Razaze.png"), p("Razaze2.png"))
    make_icon(p("icon.png"))
    make_ground(p("gro.png"))
    make_hammer(p("hammer.png"))
    make_music(p("background.ogg"))
    make_sfx_point(p("sfx_point.ogg"))
    make_sfx_hit(p("sfx_hit.ogg"))
    make_sfx_flip(p("sfx_flip.ogg"))
    make_desktop_icons(args.icons)
    print(f"make_assets: wrote 13 files to {out} and {len(ICON_SIZES)} icons to {args.icons}")


if __name__ == "__main__":
    main()
