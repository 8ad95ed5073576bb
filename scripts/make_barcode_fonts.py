#!/usr/bin/python3
"""Writes the program's seven postal barcode fonts (TrueType) into the folder given as the argument.

POSTNET and PLANET: "!" and "|" are one full frame bar each; a digit is five bars, tall where its
weights 7-4-2-1-0 say (POSTNET: two tall bars, PLANET: the complement, three). Intelligent Mail: "A"
ascender, "D" descender, "F" full bar, "T" tracker. Every bar stands on the baseline at the left of its
pitch cell, and the ascent equals the tallest bar, so text printed from the top of a box puts the bar
tops at the box top. The sizes are for 12 pt (POSTNET/PLANET) and 16 pt (Intelligent Mail) and sit well
inside the USPS tolerances.

Needs Debian's python3-fontforge, which imports only under /usr/bin/python3.
"""
import os
import sys

import fontforge

EM = 2048

# Digit patterns by weights 7-4-2-1-0; 1 is a full bar.
POSTNET_DIGITS = {
    "1": "00011", "2": "00101", "3": "00110", "4": "01001", "5": "01010",
    "6": "01100", "7": "10001", "8": "10010", "9": "10100", "0": "11000",
}

# name: (bars per inch, bar width, full bar, half bar), inches.
POSTNET_SIZES = {
    "sm": (23, 0.020, 0.120, 0.047),
    "med": (22, 0.020, 0.125, 0.050),
    "lg": (21, 0.020, 0.130, 0.053),
}

IMB_PITCH, IMB_WIDTH, IMB_FULL, IMB_TRACKER = 22, 0.020, 0.145, 0.048


def units_per_inch(points):
    # One em is `points` / 72 inch.
    return EM * 72.0 / points


def new_font(face):
    font = fontforge.font()
    font.encoding = "UnicodeBmp"
    font.em = EM
    font.fontname = face
    font.familyname = face
    font.fullname = face
    font.weight = "Regular"
    font.copyright = "Made for the Morvelant mail-merge system."
    font.appendSFNTName("English (US)", "SubFamily", "Regular")
    font.appendSFNTName("English (US)", "Preferred Family", face)
    font.os2_fstype = 0  # installable: PDF writers embed it
    font.os2_version = 4
    return font


def set_ascent(font, height):
    font.hhea_ascent_add = False
    font.hhea_descent_add = False
    font.os2_typoascent_add = False
    font.os2_typodescent_add = False
    font.os2_winascent_add = False
    font.os2_windescent_add = False
    font.hhea_ascent = height
    font.hhea_descent = 0
    font.hhea_linegap = 0
    font.os2_typoascent = height
    font.os2_typodescent = 0
    font.os2_typolinegap = 0
    font.os2_winascent = height
    font.os2_windescent = 0
    font.os2_use_typo_metrics = True


def add_glyph(font, char, advance, bars):
    """bars: list of (left, bottom, width, top) in font units."""
    glyph = font.createChar(ord(char), fontforge.nameFromUnicode(ord(char)))
    pen = glyph.glyphPen()
    for left, bottom, width, top in bars:
        pen.moveTo((left, bottom))
        pen.lineTo((left, top))
        pen.lineTo((left + width, top))
        pen.lineTo((left + width, bottom))
        pen.closePath()
    pen = None
    glyph.width = advance
    glyph.correctDirection()
    return glyph


def add_notdef(font, advance):
    # Empty, so a character the font lacks leaves a gap instead of a box.
    glyph = font.createChar(-1, ".notdef")
    glyph.width = advance


def postnet_font(face, size, planet):
    per_bar, width_in, full_in, half_in = POSTNET_SIZES[size]
    upi = units_per_inch(12)
    pitch = upi / per_bar
    width = round(width_in * upi)
    full = round(full_in * upi)
    half = round(half_in * upi)
    font = new_font(face)
    add_notdef(font, round(pitch))
    add_glyph(font, " ", round(pitch), [])
    for frame in "!|":
        add_glyph(font, frame, round(pitch), [(0, 0, width, full)])
    for digit, pattern in POSTNET_DIGITS.items():
        bars = []
        for k, bit in enumerate(pattern):
            tall = (bit == "1") != planet
            bars.append((round(k * pitch), 0, width, full if tall else half))
        add_glyph(font, digit, round(5 * pitch), bars)
    set_ascent(font, full)
    return font


def imb_font(face):
    upi = units_per_inch(16)
    pitch = round(upi / IMB_PITCH)
    width = round(IMB_WIDTH * upi)
    full = round(IMB_FULL * upi)
    tracker = round(IMB_TRACKER * upi)
    low = (full - tracker) // 2  # tracker bottom
    high = low + tracker         # tracker top
    font = new_font(face)
    add_notdef(font, pitch)
    add_glyph(font, " ", pitch, [])
    add_glyph(font, "A", pitch, [(0, low, width, full)])
    add_glyph(font, "D", pitch, [(0, 0, width, high)])
    add_glyph(font, "F", pitch, [(0, 0, width, full)])
    add_glyph(font, "T", pitch, [(0, low, width, high)])
    set_ascent(font, full)
    return font


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_barcode_fonts.py OUTPUT_FOLDER")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    fonts = []
    for size in ("sm", "med", "lg"):
        fonts.append(postnet_font("StrovixUSPS" + size, size, planet=False))
    for size in ("sm", "med", "lg"):
        fonts.append(postnet_font("StrovixPlanet" + size, size, planet=True))
    fonts.append(imb_font("USPSIMBStandard"))
    for font in fonts:
        path = os.path.join(out, font.fontname + ".TTF")
        # Written beside and renamed, so an interrupted build never leaves half a font.
        tmp = path + ".tmp.ttf"
        font.generate(tmp, flags=("opentype",))
        font.close()
        os.replace(tmp, path)


if __name__ == "__main__":
    main()
