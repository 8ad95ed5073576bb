#!/usr/bin/python3
"""Writes the fonts the font dialog tests load as application fonts into the folder given as the argument.

Two families with a face missing, whatever the machine has installed: "Test No Italic" has only Regular and
Bold (as DejaVu Sans has on a machine without fonts-dejavu-extra), "Test No Bold" has only Regular and
Italic. Every printable ASCII character is a plain box, enough for the dialog's sample.

Needs Debian's python3-fontforge, which imports only under /usr/bin/python3.
"""
import os
import sys

import fontforge

EM = 1000

# family: (style, weight class, italic)
FACES = {
    "Test No Italic": [("Regular", 400, False), ("Bold", 700, False)],
    "Test No Bold": [("Regular", 400, False), ("Italic", 400, True)],
}


def make_face(family, style, weight, italic, path):
    font = fontforge.font()
    font.encoding = "UnicodeBmp"
    font.em = EM
    plain = family.replace(" ", "")
    font.fontname = plain + "-" + style
    font.familyname = family
    font.fullname = family + " " + style
    font.weight = "Bold" if weight >= 700 else "Regular"
    font.os2_weight = weight
    font.italicangle = -12 if italic else 0
    font.macstyle = (1 if weight >= 700 else 0) | (2 if italic else 0)
    font.appendSFNTName("English (US)", "Family", family)
    font.appendSFNTName("English (US)", "SubFamily", style)
    font.os2_version = 4
    font.os2_fstype = 0
    stem = 140 if weight >= 700 else 70
    for code in range(0x20, 0x7F):
        glyph = font.createChar(code, fontforge.nameFromUnicode(code))
        if code != 0x20:
            pen = glyph.glyphPen()
            pen.moveTo((50, 0))
            pen.lineTo((50, 700))
            pen.lineTo((50 + stem, 700))
            pen.lineTo((50 + stem, 0))
            pen.closePath()
            pen = None
        glyph.width = 500
    font.generate(path)
    font.close()


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for family, faces in FACES.items():
        for style, weight, italic in faces:
            make_face(family, style, weight, italic, os.path.join(out, family.replace(" ", "") + "-" + style + ".ttf"))


if __name__ == "__main__":
    main()
