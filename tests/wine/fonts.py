#!/usr/bin/python3
"""fonts.py FOLDER: writes into FOLDER Liberation Sans and Liberation Serif under the names of
the fonts whose metrics they share, Arial and Times New Roman, as a Windows PC has them."""
import sys

from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/liberation2"
FAMILIES = {"Sans": ("Arial", "arial"), "Serif": ("Times New Roman", "times")}
STYLES = {"Regular": ("Regular", ""), "Bold": ("Bold", "bd"), "Italic": ("Italic", "i"),
          "BoldItalic": ("Bold Italic", "bi")}

for liberation, (family, stem) in FAMILIES.items():
    for style, (subfamily, suffix) in STYLES.items():
        font = TTFont(f"{SOURCE}/Liberation{liberation}-{style}.ttf")
        full = family if style == "Regular" else f"{family} {subfamily}"
        given = {1: family, 3: full, 4: full, 6: full.replace(" ", "-"), 16: family}
        for record in font["name"].names:
            if record.nameID in given:
                record.string = given[record.nameID]
        font.save(f"{sys.argv[1]}/{stem}{suffix}.ttf")
