#!/usr/bin/env python3
"""Writes the seeds of fuzz/corpus/ but JPEG's (make_jpeg_seeds.c): small
files of each reader's main forms, made from the format rules alone.
    python3 fuzz/seeds/make_seeds.py fuzz/corpus"""
import base64
import gzip
import os
import shutil
import struct
import sys
import zipfile
import zlib

here = os.path.dirname(os.path.abspath(__file__))
root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "corpus")
art = os.path.join(here, "..", "..", "host", "testdata", "fixture_art")


def put(target, name, data):
    os.makedirs(os.path.join(root, target), exist_ok=True)
    with open(os.path.join(root, target, name), "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


# ---- PNG -------------------------------------------------------------------
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(w, h, depth, colour, rows, extra=b"", interlace=0, pixel=4):
    head = struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace)
    if not interlace:
        raw = b"".join(b"\0" + r for r in rows)
    else:  # the seven passes of 8-bit pixels of `pixel` bytes
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            for y in range(y0, h, dy):
                line = b"".join(rows[y][x * pixel:(x + 1) * pixel] for x in range(x0, w, dx))
                if line:
                    raw += b"\0" + line
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def rgba_rows(w, h):
    return [bytes((x * 40 + y) & 255 if k < 3 else 255 - x * 20 for x in range(w) for k in range(4)) for y in range(h)]


put("png", "rgba_4x4.png", png(4, 4, 8, 6, rgba_rows(4, 4)))
put("png", "rgb_3x2.png", png(3, 2, 8, 2, [bytes(range(y * 9, y * 9 + 9)) for y in range(2)]))
put("png", "grey_5x3.png", png(5, 3, 8, 0, [bytes([y * 60 + x] * 1) * 1 + bytes(4) for y in range(3) for x in [0]]))
put("png", "grey_alpha_2x2.png", png(2, 2, 8, 4, [b"\x10\xff\x80\x40", b"\xff\x00\x20\x20"]))
put("png", "palette_trns_4x2.png",
    png(4, 2, 2, 3, [b"\x1b", b"\xe4"], chunk(b"PLTE", b"\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff") + chunk(b"tRNS", b"\x00\x80")))
put("png", "rgba16_2x2.png", png(2, 2, 16, 6, [bytes(range(16)), bytes(range(16, 32))]))
put("png", "interlaced_8x8.png", png(8, 8, 8, 6, rgba_rows(8, 8), interlace=1))
shutil.copy(os.path.join(art, "biting_crumb.png"), os.path.join(root, "png", "fixture_crumb.png"))

# ---- TIFF (little and big endian, strips, LZW-free) --------------------------


def tiff(w, h, spp, pixels, big=False, planar=1, photometric=2):
    e = ">" if big else "<"
    data_off = 8
    header = (b"MM" if big else b"II") + struct.pack(e + "HI", 42, data_off + len(pixels))
    entries = [
        (256, 3, 1, w), (257, 3, 1, h), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, photometric),
        (273, 4, 1, data_off), (277, 3, 1, spp), (278, 3, 1, h), (279, 4, 1, len(pixels)), (284, 3, 1, planar),
    ]
    if spp == 4:
        entries.append((338, 3, 1, 2))  # unassociated alpha
    ifd = struct.pack(e + "H", len(entries))
    for tag, kind, count, value in entries:
        if kind == 3:
            ifd += struct.pack(e + "HHIHH", tag, kind, count, value, 0)
        else:
            ifd += struct.pack(e + "HHII", tag, kind, count, value)
    ifd += struct.pack(e + "I", 0)
    return header + pixels + ifd


put("tiff", "rgba_le.tiff", tiff(2, 2, 4, bytes(range(16))))
put("tiff", "rgb_be.tiff", tiff(3, 1, 3, bytes(range(9)), big=True))
put("tiff", "grey.tiff", tiff(4, 2, 1, bytes(range(0, 256, 32)), photometric=1))

# ---- particle plists -----------------------------------------------------------
shutil.copy(os.path.join(art, "biting.plist"), os.path.join(root, "plist", "fixture_biting.plist"))


def plist(values):
    body = "".join(f"  <key>{k}</key>{v}\n" for k, v in values.items())
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n' + body + "</dict>\n</plist>\n")


def real(x):
    return f"<real>{x}</real>"


radial = {
    "maxParticles": "<integer>30</integer>", "duration": real(-1), "emissionRate": real(60),
    "particleLifespan": real(1), "emitterType": "<integer>1</integer>", "maxRadius": real(80), "maxRadiusVariance": real(10),
    "minRadius": real(5), "rotatePerSecond": real(90), "rotatePerSecondVariance": real(20), "startParticleSize": real(8),
    "finishParticleSize": real(-1), "startColorAlpha": real(1), "finishColorAlpha": real(0), "blendFuncSource": "<integer>770</integer>",
    "blendFuncDestination": "<integer>1</integer>", "textureFileName": "<string>spark.png</string>",
}
put("plist", "radial.plist", plist(radial))
embedded = dict(radial)
embedded.pop("textureFileName")
embedded["emitterType"] = "<integer>0</integer>"
embedded["rotationIsDir"] = "<true/>"
embedded["speed"] = real(30)
embedded["textureImageData"] = "<string>" + base64.b64encode(gzip.compress(png(4, 4, 8, 6, rgba_rows(4, 4)))).decode() + "</string>"
put("plist", "embedded_png.plist", plist(embedded))
embedded["textureImageData"] = "<string>" + base64.b64encode(gzip.compress(tiff(2, 2, 4, bytes(range(16))))).decode() + "</string>"
put("plist", "embedded_tiff.plist", plist(embedded))

# ---- skeletons and atlases -------------------------------------------------------
shutil.copy(os.path.join(art, "diner_boy1_animation.json"), os.path.join(root, "skeleton", "fixture_boy.json"))
put("skeleton", "tiny.json",
    '{"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"}, {"name": "b", "parent": "root", "length": 10}],'
    ' "slots": [{"name": "s", "bone": "b", "attachment": "torso", "color": "ff00ff80"}],'
    ' "skins": {"default": {"s": {"torso": {"width": 10, "height": 10}}}},'
    ' "animations": {"walk": {"bones": {"b": {"translate": [{"time": 0, "x": 1, "curve": [0.25, 0, 0.75, 1]},'
    ' {"time": 1, "x": 5}]}}, "slots": {"s": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 0.5, "color": "00000000"}]}},'
    ' "drawOrder": [{"time": 0.2, "offsets": []}]}}}')
shutil.copy(os.path.join(art, "diner_boy1_animation.atlas"), os.path.join(root, "atlas", "fixture_boy.atlas"))
put("atlas", "two_pages.atlas",
    "\npage1.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\ntorso\n  rotate: false\n  xy: 0, 0\n"
    "  size: 32, 64\n  orig: 32, 64\n  offset: 0, 0\n  index: -1\n\npage2.png\nsize: 32,32\npma: true\nhead\n  bounds: 0,0,32,32\n"
    "  offsets: 1,1,34,34\narm\n  xy: 0, 0\n  size: 16, 32\n  rotate: 90\n")

# ---- settings ------------------------------------------------------------------
shutil.copy(os.path.join(here, "..", "..", "host", "testdata", "cached_poster", "settings.ini"),
            os.path.join(root, "settings", "cached_poster.ini"))
put("settings", "first_run.ini",
    '# settings: "bool KEY = true|false" or "int KEY = N", one per line\n'
    "int getPosterTurnIndex = 1\nbool isSound = true\nbool isFirstTime = true\nbool V4VC_PlayVideo0 = false\n"
    "int key%20with%3Dodd%25chars = -2147483648\n")
put("settings", "empty.ini", "")

# ---- asset archives ------------------------------------------------------------
os.makedirs(os.path.join(root, "zip"), exist_ok=True)
with zipfile.ZipFile(os.path.join(root, "zip", "fixture_art.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for name in sorted(os.listdir(art)):
        if not name.endswith(".py"):
            z.write(os.path.join(art, name), name)
with zipfile.ZipFile(os.path.join(root, "zip", "mixed.zip"), "w") as z:
    z.writestr("stored/a.atlas", "page.png\nsize: 4,4\n", zipfile.ZIP_STORED)
    z.writestr("deflated/b.plist", "<plist/>" * 40, zipfile.ZIP_DEFLATED)
    z.writestr("folder/", "")
    z.writestr("../up.png", "x")
    z.writestr("./dot/c.json", "{}")
    z.writestr("empty", "")
