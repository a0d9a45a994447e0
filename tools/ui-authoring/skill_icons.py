"""Paints the skill icons (assets/sprites/skills/<skill>_{idle,pressed}.png).

The same look as the game's painted sprites: flat shapes from signed distance
functions, faceted shading in a few tones, a soft drop shadow. A badge per
skill in its own colour with a white glyph; the pressed picture is the badge
pushed in (darker, the glyph a little smaller and lower).

    python3 tools/ui-authoring/skill_icons.py       (build_all.py runs it too; --out DIR)
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import generated_assets  # noqa: E402

OUT = generated_assets.path(os.path.join("sprites", "skills"))
TOOL = "tools/ui-authoring/build_all.py"
SIZE = 128


# --- distance functions, in a -1..1 square with y up -------------------------

def circle(c, r):
    return lambda x, y: math.hypot(x - c[0], y - c[1]) - r


def capsule(a, b, r):
    def d(x, y):
        px, py, bx, by = x - a[0], y - a[1], b[0] - a[0], b[1] - a[1]
        h = max(0.0, min(1.0, (px * bx + py * by) / (bx * bx + by * by)))
        return math.hypot(px - bx * h, py - by * h) - r
    return d


def polygon(points):
    def d(x, y):
        best, inside = 1e9, False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey, wx, wy = bx - ax, by - ay, x - ax, y - ay
            h = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(wx - ex * h, wy - ey * h))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -best if inside else best
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def moved(shape, dx, dy, scale=1.0):
    return lambda x, y: shape((x - dx) / scale, (y - dy) / scale) * scale


# --- painting ----------------------------------------------------------------

class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied

    def fill(self, shape, color, soft=0.0, alpha=1.0):
        unit = 2.0 / self.size
        edge = unit + soft
        r, g, b = color
        for j in range(self.size):
            y = 1 - (j + 0.5) * unit
            row = j * self.size
            for i in range(self.size):
                x = (i + 0.5) * unit - 1
                d = shape(x, y)
                if d >= edge:
                    continue
                a = alpha * min(1.0, max(0.0, 0.5 - d / edge))
                if a <= 0:
                    continue
                p = self.px[row + i]
                k = 1 - a
                p[0] = r * a + p[0] * k
                p[1] = g * a + p[1] * k
                p[2] = b * a + p[2] * k
                p[3] = a + p[3] * k

    def png(self):
        raw = bytearray()
        for j in range(self.size):
            raw.append(0)
            for i in range(self.size):
                r, g, b, a = self.px[j * self.size + i]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                raw += bytes(int(max(0, min(1, v)) * 255 + 0.5) for v in (r, g, b, a))

        def chunk(tag, data):
            c = tag + data
            return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


def shade(rgb, f):
    return tuple(max(0.0, min(1.0, c * f)) for c in rgb)


WHITE = (1.0, 1.0, 1.0)


# --- glyphs: each returns (main shape, shaded part), both in glyph space -------

def glyph_booster():
    up = lambda y0: polygon([(-0.5, y0 - 0.22), (0, y0 + 0.26), (0.5, y0 - 0.22), (0.5, y0 - 0.48), (0, y0 - 0.02),
                             (-0.5, y0 - 0.48)])
    main = union(up(0.38), up(-0.08))
    lower = polygon([(-0.5, -0.3), (0, 0.18), (0.5, -0.3), (0.5, -0.56), (0, -0.1), (-0.5, -0.56)])
    flame = polygon([(-0.2, -0.5), (0, -0.82), (0.2, -0.5), (0, -0.6)])
    return union(main, flame), union(lower, flame)


def glyph_invisibility():
    head = union(circle((0, 0.12), 0.48), polygon([(-0.48, 0.12), (0.48, 0.12), (0.48, -0.5), (-0.48, -0.5)]))
    hem = union(circle((-0.32, -0.5), 0.16), circle((0, -0.5), 0.16), circle((0.32, -0.5), 0.16))
    body = subtract(union(head, hem), union(circle((-0.17, 0.16), 0.1), circle((0.17, 0.16), 0.1)))
    right = subtract(body, polygon([(-1, -1), (0.12, -1), (0.12, 1), (-1, 1)]))
    return body, right


def glyph_blink():
    bolt = polygon([(0.12, 0.78), (-0.42, -0.02), (-0.04, -0.02), (-0.16, -0.78), (0.44, 0.08), (0.04, 0.08)])
    lines = union(capsule((-0.78, 0.36), (-0.5, 0.36), 0.06), capsule((-0.82, 0.06), (-0.62, 0.06), 0.06))
    lower = subtract(bolt, polygon([(-1, 0.03), (1, 0.03), (1, 1), (-1, 1)]))
    return union(bolt, lines), lower


def glyph_fireball():
    # A teardrop: the ball with its flame streaming up and back.
    c, r = (0.18, -0.18), 0.46
    ball = circle(c, r)
    tail = polygon([(c[0] + 0.707 * r, c[1] + 0.707 * r), (-0.78, 0.78), (c[0] - 0.707 * r, c[1] - 0.707 * r)])
    flicker = polygon([(-0.05, 0.2), (-0.5, 0.88), (-0.2, 0.32)])
    shadow = subtract(ball, circle((0.04, -0.04), 0.44))
    return union(ball, tail, flicker), shadow


SKILLS = {
    # name: (top colour, bottom colour, glyph)
    "booster": ("#FFC23F", "#FF7A1A", glyph_booster),
    "invisibility": ("#C9B6FF", "#7A55F0", glyph_invisibility),
    "blink": ("#7FE8FF", "#1B9EF0", glyph_blink),
    "fireball": ("#FF9A3C", "#E8302A", glyph_fireball),
}


def paint(top, bottom, glyph, pressed):
    c = Canvas(SIZE)
    top, bottom = hex_rgb(top), hex_rgb(bottom)
    if pressed:
        top, bottom = shade(top, 0.82), shade(bottom, 0.78)
    lift = 0.0 if pressed else 0.04
    c.fill(circle((0, -0.06), 0.9), (0, 0, 0), soft=0.12, alpha=0.35 if not pressed else 0.2)  # shadow
    c.fill(circle((0, lift), 0.9), shade(bottom, 0.8))                                          # rim
    # Two tones across the badge: lighter above the diagonal, the game's faceted shading.
    c.fill(circle((0, lift), 0.8), bottom)
    c.fill(subtract(circle((0, lift), 0.8), polygon([(-1, -0.3), (1, 0.5), (1, -1), (-1, -1)])), top)
    c.fill(capsule((-0.42, 0.5 + lift), (-0.2, 0.64 + lift), 0.05), WHITE, alpha=0.55)           # glint
    main, dark = glyph()
    scale, dy = (0.66, lift - 0.04) if pressed else (0.7, lift + 0.02)
    c.fill(moved(main, 0.03, dy - 0.05, scale), shade(bottom, 0.55), alpha=0.6)                  # glyph shadow
    c.fill(moved(main, 0, dy, scale), WHITE)
    c.fill(moved(dark, 0, dy, scale), (0.86, 0.88, 0.93))
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (top, bottom, glyph) in SKILLS.items():
        for state in ("idle", "pressed"):
            with open(os.path.join(OUT, "%s_%s.png" % (name, state)), "wb") as f:
                f.write(generated_assets.stamp_png(paint(top, bottom, glyph, state == "pressed").png(), TOOL))
    print("%d skill icons in %s" % (2 * len(SKILLS), os.path.relpath(OUT, ROOT)))


if __name__ == "__main__":
    main()
