#!/usr/bin/env python3
"""Writes the runner's own fixture art into this folder.

The art of the game is not part of the tree; these few files stand in for
it under the names the serving scene loads, so that a run with
`--assets host/testdata/fixture_art` shows a real character and a real
particle burst (every other picture stays a placeholder):

- diner_boy1_animation.json / .atlas / .png: the first customer, a small
  rig of five bones (a body, a head, an arm with a forearm) with three
  region attachments and a weighted mesh (the arm), and the two animations
  the scene plays on it: "Boy1_eating" (looped) and "Boy1_happy" (once,
  six seconds of swaying, nodding and waving).
- biting.plist + biting_crumb.png: the crumbs of a bite, a short burst of
  slow, long-lived crumbs in one flat colour.

The colours are flat on purpose: host/fixture_art_check looks for them in
the screenshots. Run it again after changing it; it rewrites every file.
"""
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The flat colours the check looks for (RGB).
SHIRT = (36, 160, 96)
SKIN = (236, 188, 150)
CRUMB = (201, 99, 27)
DARK = (40, 30, 30)


def png(path, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


# ---- the page: torso (80 x 128 at 0,0), head (64 x 64 at 96,0), the arm
# stored turned (its 32 x 96 picture kept 96 wide, 32 high at 96,72), a
# clear gutter between them.
PAGE_W, PAGE_H = 256, 128


def page_pixel(x, y):
    clear = (0, 0, 0, 0)
    if x < 80 and y < 128:
        # Shirt with a dark belt line near the bottom.
        return DARK + (255,) if 108 <= y < 114 else SHIRT + (255,)
    if 96 <= x < 160 and y < 64:
        cx, cy = x - 128 + 0.5, y - 32 + 0.5
        if cx * cx + cy * cy > 31 * 31:
            return clear
        # Two eyes and a smile.
        for ex in (-11, 11):
            if (cx - ex) ** 2 + (cy + 6) ** 2 < 16:
                return DARK + (255,)
        if 8 < cy < 12 and abs(cx) < 12:
            return DARK + (255,)
        return SKIN + (255,)
    if 96 <= x < 192 and 72 <= y < 104:
        # Turned: the arm's top (shoulder, in the shirt) is the stored
        # part's right end, its hand the left end.
        return SKIN + (255,) if x < 120 else SHIRT + (255,)
    return clear


ATLAS = """diner_boy1_animation.png
size: 256, 128
filter: Linear, Linear
pma: false
torso
  bounds: 0, 0, 80, 128
head
  bounds: 96, 0, 64, 64
arm
  bounds: 96, 72, 32, 96
  rotate: 90
"""


def arm_mesh():
    # A 2 x 7 strip along the arm (32 x 168 in the upper arm's space, the
    # shoulder at the top): the upper half follows the upper arm, the lower
    # half the forearm, the middle row shared between them.
    uvs, verts, tris = [], [], []
    rows = 7
    for r in range(rows):
        for c in range(2):
            u, v = float(c), r / (rows - 1)
            uvs += [u, v]
            x = -16 + 32 * c
            y = -168 * v  # down the arm from the shoulder
            w_fore = min(1.0, max(0.0, (v - 0.35) / 0.3))
            # bone 3 = upper arm, bone 4 = forearm (84 below the shoulder)
            verts += [2, 3, x, y, 1.0 - w_fore, 4, x, y + 84, w_fore]
    for r in range(rows - 1):
        i = r * 2
        tris += [i, i + 1, i + 3, i, i + 3, i + 2]
    return {"type": "mesh", "uvs": uvs, "triangles": tris, "vertices": verts, "hull": 4}


def key_list(values, eased=False):
    """Rotate keys (time, value), linear or eased in and out: a Bezier
    whose handles sit a quarter of the span in from either key, in seconds
    and degrees as the 4.x spelling has them."""
    keys = []
    for i, (t, v) in enumerate(values):
        k = {"time": t, "value": v}
        if eased and i + 1 < len(values):
            t1, v1 = values[i + 1]
            k["curve"] = [t + (t1 - t) / 4, v, t1 - (t1 - t) / 4, v1]
        keys.append(k)
    return keys


RIG = {
    "skeleton": {"spine": "4.1.17", "width": 260, "height": 700},
    "bones": [
        {"name": "root"},
        {"name": "body", "parent": "root", "y": 230},
        {"name": "head", "parent": "body", "y": 262},
        {"name": "upperArm", "parent": "body", "x": 72, "y": 236},
        {"name": "forearm", "parent": "upperArm", "y": -84},
    ],
    "slots": [
        {"name": "torso", "bone": "body", "attachment": "torso"},
        {"name": "arm", "bone": "upperArm", "attachment": "arm"},
        {"name": "head", "bone": "head", "attachment": "head"},
    ],
    "skins": [
        {
            "name": "default",
            "attachments": {
                "torso": {"torso": {"x": 0, "y": 135, "width": 170, "height": 272}},
                "head": {"head": {"x": 0, "y": 75, "width": 160, "height": 160}},
                "arm": {"arm": arm_mesh()},
            },
        }
    ],
    "animations": {
        "Boy1_eating": {
            "bones": {
                "head": {"rotate": key_list([(0, 0), (0.5, 8), (1, 0)])},
                "upperArm": {"rotate": key_list([(0, -150), (0.5, -170), (1, -150)])},
                "forearm": {"rotate": key_list([(0, 40), (0.5, 10), (1, 40)])},
            }
        },
        "Boy1_happy": {
            "bones": {
                "body": {
                    "rotate": key_list([(0, 0), (1.5, 6), (3, -6), (4.5, 6), (6, 0)], eased=True),
                    "translate": [
                        # A quick rise: x stays, y leaves fast and settles slowly.
                        {"time": 0, "x": 0, "y": 0, "curve": [0.1, 0, 0.5, 0, 0.1, 30, 0.5, 40]},
                        {"time": 0.75, "x": 0, "y": 40},
                        {"time": 1.5, "x": 0, "y": 0},
                        {"time": 6, "x": 0, "y": 24},
                    ],
                },
                "head": {"rotate": key_list([(0, 0), (1, -12), (2, 12), (3, -12), (4, 12), (5, -12), (6, 0)])},
                "upperArm": {"rotate": key_list([(0, 150), (1, 125), (2, 165), (3, 125), (4, 165), (5, 125), (6, 150)])},
                "forearm": {"rotate": key_list([(0, 40), (0.5, -30), (1.5, 30), (2.5, -30), (3.5, 30), (4.5, -30), (6, 0)])},
            }
        },
    },
}


PLIST = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>maxParticles</key><integer>40</integer>
  <key>duration</key><real>0.2</real>
  <key>emissionRate</key><real>100</real>
  <key>particleLifespan</key><real>6.5</real>
  <key>particleLifespanVariance</key><real>0.3</real>
  <key>emitterType</key><integer>0</integer>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>70</real>
  <key>speed</key><real>40</real>
  <key>speedVariance</key><real>15</real>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>-8</real>
  <key>sourcePositionVariancex</key><real>10</real>
  <key>sourcePositionVariancey</key><real>10</real>
  <key>startParticleSize</key><real>20</real>
  <key>startParticleSizeVariance</key><real>4</real>
  <key>finishParticleSize</key><real>12</real>
  <key>rotationStart</key><real>0</real>
  <key>rotationStartVariance</key><real>180</real>
  <key>rotationEnd</key><real>270</real>
  <key>startColorRed</key><real>{r}</real>
  <key>startColorGreen</key><real>{g}</real>
  <key>startColorBlue</key><real>{b}</real>
  <key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>{r}</real>
  <key>finishColorGreen</key><real>{g}</real>
  <key>finishColorBlue</key><real>{b}</real>
  <key>finishColorAlpha</key><real>1</real>
  <key>blendFuncSource</key><integer>770</integer>
  <key>blendFuncDestination</key><integer>771</integer>
  <key>textureFileName</key><string>biting_crumb.png</string>
</dict>
</plist>
""".format(r=CRUMB[0] / 255, g=CRUMB[1] / 255, b=CRUMB[2] / 255)


def crumb_pixel(x, y):
    # A white disc: tinted, its inside is the crumb colour exactly.
    cx, cy = x - 7.5, y - 7.5
    return (255, 255, 255, 255) if cx * cx + cy * cy < 7.2 * 7.2 else (0, 0, 0, 0)


def main():
    png(os.path.join(HERE, "diner_boy1_animation.png"), PAGE_W, PAGE_H, page_pixel)
    with open(os.path.join(HERE, "diner_boy1_animation.atlas"), "w") as f:
        f.write(ATLAS)
    with open(os.path.join(HERE, "diner_boy1_animation.json"), "w") as f:
        json.dump(RIG, f, indent=1)
        f.write("\n")
    png(os.path.join(HERE, "biting_crumb.png"), 16, 16, crumb_pixel)
    with open(os.path.join(HERE, "biting.plist"), "w") as f:
        f.write(PLIST)


if __name__ == "__main__":
    main()
