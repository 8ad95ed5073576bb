#!/usr/bin/env python3
"""Draws the program icon (an envelope with an address block) and writes it as a 32-bit .ico."""
import struct
import sys

SIZE = 48


def pixel(x, y):
    # Transparent outside the envelope body.
    left, right, top, bottom = 3, SIZE - 4, 10, SIZE - 9
    if not (left <= x <= right and top <= y <= bottom):
        return (0, 0, 0, 0)
    border = x in (left, right) or y in (top, bottom)
    if border:
        return (60, 60, 90, 255)
    # The flap: two lines from the top corners meeting in the middle.
    mid = (left + right) / 2
    depth = (bottom - top) * 0.55
    flap_y = top + depth * (1 - abs(x - mid) / (mid - left))
    if abs(y - flap_y) < 0.9:
        return (60, 60, 90, 255)
    # A stamp at the top right and address lines below the flap.
    if right - 10 <= x <= right - 3 and top + 3 <= y <= top + 10:
        return (200, 40, 40, 255)
    if y in (bottom - 10, bottom - 7, bottom - 4) and mid - 9 <= x <= mid + 9 and y > flap_y + 2:
        return (40, 40, 40, 255)
    return (250, 246, 232, 255)


def main(path):
    rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom-up DIB rows
        row = b""
        for x in range(SIZE):
            r, g, b, a = pixel(x, y)
            row += bytes((b, g, r, a))
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((SIZE + 31) // 32) * 4
    and_mask = b"\0" * (mask_row * SIZE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + xor + and_mask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(icondir + entry + image)


if __name__ == "__main__":
    main(sys.argv[1])
