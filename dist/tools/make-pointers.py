#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the two pointer pictures that lie beside the program and writes them in the Windows
icon container, which the window loads with Qt's image reader:

  HAND-M.CUR  a hand whose index finger points up; the cursor header holds the fingertip as hot spot
  drag.ico    a list row between an up and a down arrow, shown while a row is dragged

Both are 32x32 pixels, 32-bit BGRA with an AND mask. Usage: make-pointers.py [OUTPUT_FOLDER]
(default: dist/pointers).
"""

import struct
import sys
from pathlib import Path

SIZE = 32
CLEAR, INK, PAPER, SHADE, ROW, ARROW = None, (0, 0, 0), (255, 255, 255), (200, 200, 208), (40, 110, 190), (30, 30, 30)


def in_rounded_rect(x, y, left, right, top, bottom, radius):
    nearest_x = min(max(x, left + radius), right - radius)
    nearest_y = min(max(y, top + radius), bottom - radius)
    return left <= x <= right and top <= y <= bottom and (x - nearest_x) ** 2 + (y - nearest_y) ** 2 <= radius**2


FINGERS = [  # left, right, top, bottom; the index finger first
    (8.0, 13.0, 0.6, 18.0),
    (13.0, 17.6, 9.0, 18.0),
    (17.6, 22.2, 10.0, 18.0),
    (22.2, 26.4, 12.0, 18.0),
]
PALM_TOP, PALM_BOTTOM, PALM_LEFT, PALM_RIGHT = 16.0, 27.5, 8.0, 26.4


def in_thumb(x, y):
    # A band slanting from the palm's left edge up and out to the left.
    along = (x - 8.0) * -0.55 + (y - 23.0) * -0.83
    across = (x - 8.0) * 0.83 - (y - 23.0) * 0.55
    return 0 <= along <= 9.0 and -2.6 <= across <= 2.6


def in_hand(x, y):
    fingers = any(in_rounded_rect(x, y, *finger, (finger[1] - finger[0]) / 2) for finger in FINGERS)
    return fingers or in_rounded_rect(x, y, PALM_LEFT, PALM_RIGHT, PALM_TOP, PALM_BOTTOM, 3) or in_thumb(x, y)


def outlined(inside, fill):
    """Pixels inside get the fill, pixels touching them from outside get ink."""
    filled = [[inside(x + 0.5, y + 0.5) for x in range(SIZE)] for y in range(SIZE)]
    picture = [[CLEAR] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if filled[y][x]:
                picture[y][x] = fill
            elif any(
                0 <= y + dy < SIZE and 0 <= x + dx < SIZE and filled[y + dy][x + dx]
                for dy in (-1, 0, 1)
                for dx in (-1, 0, 1)
            ):
                picture[y][x] = INK
    return picture


def hand():
    picture = outlined(in_hand, PAPER)
    # Creases between the folded fingers, down to the palm.
    for left, _, top, _ in FINGERS[1:]:
        for y in range(int(top) + 2, int(PALM_TOP) + 2):
            picture[y][int(left)] = INK
    # A little shade along the right edge of each finger and the palm gives it some depth.
    for y in range(SIZE):
        for x in range(1, SIZE - 1):
            if picture[y][x] == PAPER and picture[y][x + 1] == INK:
                picture[y][x] = SHADE
    return picture


def fingertip(picture):
    """The topmost inked pixel of the index finger, the middle one when several share the row."""
    left, right = int(FINGERS[0][0]), int(FINGERS[0][1]) + 1
    for y in range(SIZE):
        xs = [x for x in range(left, right + 1) if picture[y][x] == INK]
        if xs:
            return xs[len(xs) // 2], y
    raise ValueError("the hand has no fingertip")


def drag_row():
    def arrow(x, y, tip_y, base_y):
        half = abs(y - tip_y) * 0.9 if min(tip_y, base_y) <= y <= max(tip_y, base_y) else -1
        return abs(x - 16) <= half

    def inside(x, y):
        in_row = 4 <= x <= 28 and 12 <= y <= 20
        return in_row or arrow(x, y, 1.5, 8) or arrow(x, y, 30.5, 24) or (14.5 <= x <= 17.5 and 7 <= y <= 25)

    picture = outlined(inside, ARROW)
    for y in range(SIZE):
        for x in range(SIZE):
            if picture[y][x] == ARROW and 4 <= x + 0.5 <= 28 and 12 <= y + 0.5 <= 20:
                picture[y][x] = ROW
    for y in (14, 17):  # two lines of text on the row
        for x in list(range(7, 14)) + list(range(19, 26 if y == 14 else 23)):
            picture[y][x] = PAPER
    return picture


def bitmap(picture):
    """BITMAPINFOHEADER, bottom-up BGRA pixels, then the AND mask (1 where the pixel is clear)."""
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0, SIZE * SIZE * 4, 0, 0, 0, 0)
    pixels, mask = bytearray(), bytearray()
    for row in reversed(picture):
        bits = 0
        for colour in row:
            r, g, b = colour or (0, 0, 0)
            pixels += bytes((b, g, r, 0 if colour is None else 255))
            bits = (bits << 1) | (colour is None)
        mask += bits.to_bytes(SIZE // 8, "big")  # rows of 32 pixels are already 4-byte aligned
    return header + bytes(pixels) + bytes(mask)


def container(picture, hot_spot=None):
    """An ICO (type 1) or, with a hot spot, a CUR (type 2): the two 16-bit fields after the colour
    count hold the planes and bit count in an icon, the hot spot x and y in a cursor."""
    image = bitmap(picture)
    kind, first, second = (1, 1, 32) if hot_spot is None else (2, *hot_spot)
    directory = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, first, second, len(image), 6 + 16)
    return directory + entry + image


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "pointers"
    picture = hand()
    hot_spot = fingertip(picture)
    (folder / "HAND-M.CUR").write_bytes(container(picture, hot_spot))
    (folder / "drag.ico").write_bytes(container(drag_row()))
    print(f"{folder}: HAND-M.CUR (hot spot {hot_spot[0]},{hot_spot[1]}), drag.ico")


if __name__ == "__main__":
    main()
