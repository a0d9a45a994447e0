#!/usr/bin/env python3
"""Measures how far the road stands out from the ground on stage screenshots.

The driving camera looks down on the car from behind it, so the car sits
on the road a little below the middle of the picture, whichever way the road
turns. The tool takes the most common colour just left and right of the car
as the road's and the most common colour of the rest of the picture that is
not the road's as the ground's (trees, rocks and the HUD are outvoted by the
flat road and valley), and prints the WCAG contrast ratio of their relative
luminances, (L1 + 0.05) / (L2 + 0.05).

    python3 tools/road_contrast.py shot.png [more.png ...] [--road X0,Y0,X1,Y1] [--ground X0,Y0,X1,Y1]

Rectangles are fractions of the picture's width and height. A ratio of at least 3:1 reads.
"""
import argparse
import struct
import sys
import zlib

ROAD = ((0.38, 0.54, 0.45, 0.64), (0.55, 0.54, 0.62, 0.64))
GROUND = ((0.0, 0.0, 1.0, 1.0),)
# Colours this close (in 0-255 RGB) to the road's count as road.
SAME = 40


def read_png(path):
    """8-bit RGB or RGBA PNG, not interlaced: (width, height, rows of (r, g, b) tuples)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG file" % path)
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("%s: only 8-bit RGB/RGBA pictures without interlacing" % path)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if width is None:
        raise ValueError("%s: no image header" % path)
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, [[tuple(r[x * channels:x * channels + 3]) for x in range(width)] for r in rows]


def dominant(pixels, width, height, rects, unlike=None):
    """The mean colour of the most common coarse colour bin over the rectangles,
    leaving out colours near `unlike`."""
    bins = {}
    for x0, y0, x1, y1 in rects:
        for y in range(int(y0 * height), int(y1 * height)):
            row = pixels[y]
            for x in range(int(x0 * width), int(x1 * width)):
                p = row[x]
                if unlike and sum((p[i] - unlike[i]) ** 2 for i in range(3)) < SAME * SAME:
                    continue
                key = (p[0] >> 3, p[1] >> 3, p[2] >> 3)
                entry = bins.setdefault(key, [0, 0, 0, 0])
                entry[0] += 1
                entry[1] += p[0]
                entry[2] += p[1]
                entry[3] += p[2]
    if not bins:
        raise ValueError("nothing but the road's colour in the ground's rectangles")
    n, r, g, b = max(bins.values())
    return (r / n, g / n, b / n), n


def luminance(rgb):
    def channel(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = rgb
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def rect(text):
    values = [float(v) for v in text.split(",")]
    if len(values) != 4 or not all(0 <= v <= 1 for v in values) or values[0] >= values[2] or values[1] >= values[3]:
        raise argparse.ArgumentTypeError("a rectangle is X0,Y0,X1,Y1 in fractions of the picture, X0 < X1, Y0 < Y1")
    return tuple(values)


def hexcolour(rgb):
    return "#%02X%02X%02X" % tuple(int(round(v)) for v in rgb)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pictures", nargs="+")
    parser.add_argument("--road", type=rect, action="append", help="where the road is (may repeat)")
    parser.add_argument("--ground", type=rect, action="append", help="where the ground is (may repeat)")
    args = parser.parse_args(argv)
    worst = None
    for path in args.pictures:
        width, height, pixels = read_png(path)
        road, _ = dominant(pixels, width, height, args.road or ROAD)
        ground, _ = dominant(pixels, width, height, args.ground or GROUND, unlike=road)
        ratio = contrast(road, ground)
        worst = ratio if worst is None else min(worst, ratio)
        print("%s  road %s  ground %s  %.1f:1" % (path, hexcolour(road), hexcolour(ground), ratio))
    return 0 if worst is not None and worst >= 3.0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
