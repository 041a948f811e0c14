#!/usr/bin/env python3
"""Writes the status window's three lamp bitmaps (18 x 18 pixels, 24 bits per pixel).

Each lamp is a 16 x 16 face inside a one-pixel grey-blue frame whose corner pixels are
blended towards the dialog face colour, so the frame looks rounded. The lit faces shade
slightly darker from top to bottom; the unlit face is plain black.

    make_lamps.py [OUTPUT_DIR]   write lamp_green.bmp, lamp_red.bmp, lamp_off.bmp
    make_lamps.py --check [DIR]  exit 1 if the files in DIR differ from what would be written

Only the standard library is used and the output is byte-for-byte reproducible.
"""
import os
import struct
import sys

SIZE = 18
FRAME = (96, 112, 136)  # grey-blue, as (red, green, blue)
BACKGROUND = (212, 208, 200)  # the dialog face the corners fade into

# (top colour, bottom colour) of each face.
FACES = {
    "lamp_green.bmp": ((48, 216, 48), (16, 176, 16)),
    "lamp_red.bmp": ((232, 44, 36), (188, 16, 12)),
    "lamp_off.bmp": ((0, 0, 0), (0, 0, 0)),
}


def blend(a, b, weight):
    """`a` moved towards `b` by `weight` (0 to 1), rounded to whole levels."""
    return tuple(int(round(x + (y - x) * weight)) for x, y in zip(a, b))


def pixel(x, y, top, bottom):
    edge_x = x in (0, SIZE - 1)
    edge_y = y in (0, SIZE - 1)
    if edge_x and edge_y:
        return blend(FRAME, BACKGROUND, 0.6)
    if edge_x or edge_y:
        return FRAME
    return blend(top, bottom, (y - 1) / (SIZE - 3))


def bitmap(top, bottom):
    row_bytes = (SIZE * 3 + 3) & ~3
    rows = []
    for y in reversed(range(SIZE)):  # a BMP stores its bottom row first
        row = bytearray()
        for x in range(SIZE):
            r, g, b = pixel(x, y, top, bottom)
            row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + pixels


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    out_dir = (
        args[0]
        if args
        else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    )
    stale = []
    for name, (top, bottom) in FACES.items():
        data = bitmap(top, bottom)
        path = os.path.join(out_dir, name)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print(
            "lamp bitmaps out of date (run tools/make_lamps.py): " + ", ".join(stale),
            file=sys.stderr,
        )
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
