#!/usr/bin/env python3
"""Checks that PNG files show an XPM's art exactly.

usage: png_matches_art.py ART.xpm IMAGE.png [IMAGE.png ...]

Each PNG must be the art scaled by a whole number (its width over the art's):
every art pixel a square block, transparent pixels at alpha 0 and all others
the art's exact colour at full alpha. Reads both formats on its own, with the
standard library only, so it shares no code with the program that wrote them.
"""
import re
import struct
import sys
import zlib


def read_xpm(path):
    with open(path, encoding="ascii") as f:
        text = re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S)
    strings = re.findall(r'"([^"]*)"', text)
    width, height, ncolours, cpp = (int(v) for v in strings[0].split()[:4])
    assert cpp == 1, f"{path}: one character per pixel expected"
    colours = {}
    for line in strings[1 : 1 + ncolours]:
        value = line[1:].split()
        value = value[value.index("c") + 1]
        if value.lower() == "none":
            colours[line[0]] = (0, 0, 0, 0)
        else:
            colours[line[0]] = tuple(bytes.fromhex(value[1:])) + (255,)
    rows = strings[1 + ncolours : 1 + ncolours + height]
    assert len(rows) == height and all(len(r) == width for r in rows), f"{path}: bad size"
    return width, height, [[colours[c] for c in row] for row in rows]


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, chunks = 8, {}
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind, body = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length : pos + 12 + length])
        if crc != zlib.crc32(kind + body):
            raise ValueError(f"{path}: bad CRC in {kind!r}")
        chunks[kind] = chunks.get(kind, b"") + body
        pos += 12 + length
    width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if depth != 8 or interlace != 0 or ctype not in (2, 3, 6):
        raise ValueError(f"{path}: only 8-bit, non-interlaced RGB, RGBA or palette is read")
    channels = {2: 3, 3: 1, 6: 4}[ctype]
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = width * channels
    pixels, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            line[i] = (line[i] + (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 0xFF
        previous = line
        if ctype == 3:
            palette, alpha = chunks[b"PLTE"], chunks.get(b"tRNS", b"")
            row = [tuple(palette[3 * i : 3 * i + 3]) + (alpha[i] if i < len(alpha) else 255,) for i in line]
        elif ctype == 2:
            row = [tuple(line[i : i + 3]) + (255,) for i in range(0, stride, 3)]
        else:
            row = [tuple(line[i : i + 4]) for i in range(0, stride, 4)]
        # Transparent pixels carry no colour worth comparing.
        pixels.append([p if p[3] else (0, 0, 0, 0) for p in row])
    return width, height, pixels


def main(argv):
    art_w, art_h, art = read_xpm(argv[1])
    failures = 0
    for path in argv[2:]:
        width, height, pixels = read_png(path)
        scale = width // art_w
        if scale < 1 or width != art_w * scale or height != art_h * scale:
            print(f"{path}: {width}x{height} is not {argv[1]} ({art_w}x{art_h}) scaled by a whole number")
            failures += 1
            continue
        wrong = [(x, y) for y in range(height) for x in range(width) if pixels[y][x] != art[y // scale][x // scale]]
        if wrong:
            x, y = wrong[0]
            print(f"{path}: {len(wrong)} pixels differ from {argv[1]} x{scale}; first at ({x}, {y}): "
                  f"{pixels[y][x]} instead of {art[y // scale][x // scale]}")
            failures += 1
        else:
            print(f"{path}: the art x{scale}, pixel for pixel")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
