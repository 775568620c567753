#!/usr/bin/python3
# Vantrel asset generator: draws every picture (backdrop, overlay, bars,
# craft, hammer, ground, icon) and synthesises every sound (music loop and
# three effects) procedurally, then copies the one outside file, the font.
# Style: a dusky indigo industrial shaft lit by cold neon tubes, with
# signage-like lit panels. The dark steel keeps coloured HUD texts readable;
# the lit tubes, the vent grille and the sign plate sit exactly where the
# game draws its black/blue texts, so they double as the light those texts
# need (see tools/check_contrast.py).
#
# Run from the repo root:  /usr/bin/python3 tools/make_assets.py [--out DIR]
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

# Palette (sRGB)
INK = (13, 11, 27)          # deepest shaft shadow
STEEL = (24, 21, 44)        # back-wall plates
SEAM = (34, 30, 60)         # plate seams
TUBE = (236, 246, 255)      # neon tube core (cold white)
TUBE_RIM = (120, 200, 235)  # tube edge tint
CYAN = (60, 220, 255)
MAGENTA = (235, 60, 200)
AMBER = (255, 170, 40)

# Light features of the backdrop, in view pixels (y0, y1) — see the header.
GANTRY_TUBES = [(372, 382), (386, 388), (398, 400), (420, 428), (430, 432), (440, 442), (454, 458)]
GRILLE_ROWS = (479, 531)
GRILLE_SLOTS = [(832, 838), (860, 880), (884, 892), (908, 914), (932, 940),
                (956, 964), (980, 984), (1000, 1008), (1028, 1032)]
SIGN = (680, 662, 1120, 757)        # lit sign plate x0, y0, x1, y1 (exclusive)
SIGN_LEDGE = 783                    # the ledge under the sign ends here
LEDGE = (84, 82, 100)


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
def make_backdrop(path):
    """B0: the dark shaft's back wall, a neon gantry and a lit sign plate."""
    rng = np.random.default_rng(11)
    img = canvas(W, H, INK + (255,))
    vgrad(img, 0, 0, W, H, (12, 10, 26), (22, 15, 36))
    # back-wall plates: a grid of slightly lighter panels with dark seams
    for px in range(WALL_L - 40, WALL_R + 40, 172):
        for py in range(-30, H, 210):
            shade = 1.0 + 0.08 * rng.standard_normal()
            col = tuple(np.clip(np.array(STEEL) * shade, 0, 255) * 0.8)
            rect(img, px + 3, py + 3, px + 169, py + 207, col, 150)
            rect(img, px, py, px + 172, py + 2, SEAM)
            rect(img, px, py, px + 2, py + 210, SEAM)
            for bx, by in ((px + 10, py + 10), (px + 160, py + 10), (px + 10, py + 198), (px + 160, py + 198)):
                rect(img, bx, by, bx + 3, by + 3, SEAM)
    # two distant pipes climbing the shaft
    for cx in (330, 1625):
        hgrad(img, cx - 14, 0, cx, H, (20, 18, 40), (40, 36, 70))
        hgrad(img, cx, 0, cx + 14, H, (40, 36, 70), (16, 14, 32))
        for y in range(40, H, 140):
            rect(img, cx - 17, y, cx + 17, y + 8, (30, 26, 52))
    # the gantry: a steel beam across the shaft carrying neon tubes
    g0, g1 = GANTRY_TUBES[0][0] - 8, GANTRY_TUBES[-1][1] + 4
    rect(img, WALL_L, g0, WALL_R, g1, (18, 16, 34))
    rect(img, WALL_L, g0, WALL_R, g0 + 2, SEAM)
    rect(img, WALL_L, g1 - 2, WALL_R, g1, SEAM)
    for y0, y1 in GANTRY_TUBES:
        rect(img, WALL_L, y0, WALL_R, y1, TUBE)
        if y1 - y0 >= 6:   # thicker tubes get a tinted rim
            rect(img, WALL_L, y0, WALL_R, y0 + 1, TUBE_RIM)
            rect(img, WALL_L, y1 - 1, WALL_R, y1, TUBE_RIM)
    for x in range(WALL_L + 60, WALL_R, 230):   # tube clamps
        rect(img, x, g0, x + 10, g1, (30, 27, 52))
    # the vent grille hanging under the gantry: lit slots in a dark plate
    gy0, gy1 = GRILLE_ROWS
    rect(img, 814, gy0 - 6, 1054, gy1 + 6, (17, 15, 32))
    rect(img, 814, gy0 - 6, 1054, gy0 - 4, SEAM)
    rect(img, 814, gy1 + 4, 1054, gy1 + 6, SEAM)
    for x0, x1 in GRILLE_SLOTS:
        rect(img, x0, gy0, x1, gy1, TUBE)
    # the lit sign plate (the "how to start" sign) with a magenta neon rim
    x0, y0, x1, y1 = SIGN
    rect(img, x0 - 6, y0 - 6, x1 + 6, y1 + 1, MAGENTA)
    rect(img, x0 - 4, y0 - 4, x1 + 4, y1 + 1, (60, 20, 60))
    vgrad(img, x0, y0, x1, y1, (244, 242, 236), (226, 228, 232))
    for bx in (x0 + 8, x1 - 12):
        for by in (y0 + 8, y1 - 12):
            rect(img, bx, by, bx + 4, by + 4, (170, 170, 180))
    # its grey steel ledge: light enough for black lettering that runs over
    # the sign's edge, dark enough to keep a red line below it readable
    rect(img, x0 - 6, y1 + 1, x1 + 6, SIGN_LEDGE, LEDGE)
    rect(img, x0 - 6, SIGN_LEDGE - 2, x1 + 6, SIGN_LEDGE, (40, 38, 56))
    for bx in range(x0 + 20, x1 - 10, 60):
        rect(img, bx, y1 + 10, bx + 4, y1 + 14, (60, 58, 74))
    # a thin cyan rule under the HUD
    rect(img, WALL_L, 96, WALL_R, 98, (30, 90, 120))
    save(img, path)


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


def make_icon(path):
    """icon.png 34x34: the craft on a dark rounded badge with a neon ring."""
    img = canvas(34, 34)
    yy, xx = np.mgrid[0:34, 0:34]
    r = np.hypot(xx - 16.5, yy - 16.5)
    img[r <= 16.5] = (20, 17, 40, 255)
    img[(r > 14.5) & (r <= 16.5)] = CYAN + (255,)
    craft = craft_frame(1)
    a = craft[..., 3:] / 255.0
    img[5:27, 6:28, :3] = img[5:27, 6:28, :3] * (1 - a) + craft[..., :3] * a
    save(img, path)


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
    out = ap.parse_args().out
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
    print(f"make_assets: wrote 13 files to {out}")


if __name__ == "__main__":
    main()
