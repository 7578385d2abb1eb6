#!/usr/bin/env python3
"""Draws the application logo (an isometric stock box on the brand gradient) as a PNG."""
import struct
import sys
import zlib

SIZE = 512
SS = 2  # supersampling per axis


def inside(poly, x, y):
    hit = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            hit = not hit
    return hit


def hexrgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


shapes = [
    ([(256, 92), (420, 174), (256, 256), (92, 174)], hexrgb("#FFFFFF")),
    ([(92, 196), (244, 274), (244, 436), (92, 358)], hexrgb("#E3F7FF")),
    ([(268, 274), (420, 196), (420, 358), (268, 436)], hexrgb("#B8E9FF")),
    ([(300, 316), (372, 280), (372, 312), (300, 348)], hexrgb("#FF920F")),
]
top, bottom = hexrgb("#22D3FF"), hexrgb("#0088DD")

rows = []
for py in range(SIZE):
    row = bytearray([0])
    t = py / (SIZE - 1)
    bg = tuple(round(top[c] + (bottom[c] - top[c]) * t) for c in range(3))
    for px in range(SIZE):
        acc = [0, 0, 0]
        for sy in range(SS):
            for sx in range(SS):
                x = px + (sx + 0.5) / SS
                y = py + (sy + 0.5) / SS
                colour = bg
                for poly, fill in shapes:
                    if inside(poly, x, y):
                        colour = fill
                for c in range(3):
                    acc[c] += colour[c]
        row += bytes(round(v / (SS * SS)) for v in acc)
    rows.append(bytes(row))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
with open(sys.argv[1], "wb") as out:
    out.write(png)
