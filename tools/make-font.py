#!/usr/bin/python3
"""Makes the game's bitmap fonts: for each font of FONTS a glyph sheet and its descriptor.

Glyphs are drawn from installed DejaVu faces (fonts-dejavu-core and -extra) through Pillow's
FreeType binding. The sheet is white with the glyph shapes in its alpha, so the fill takes
the colour that fonts.xml gives the font. A font may have, under its fill:
  - an outline: the glyphs widened by a round pen, drawn in a fixed colour whatever the
    text colour (colour multiplier 0, the colour added), with the text's alpha;
  - a shadow: the glyphs softened and shifted down-right, in a fixed colour and alpha.
Advances and kerning pairs come from the face; an outlined font's advances take in the
outline's width, and kerning keeps apart the outlines of neighbours that would still touch.

The outputs go to content/fonts/ and are committed; the build does not run this. Usage:
    tools/make-font.py [font name ...]     (default: every font)
"""
import os
import sys

import numpy as np
from PIL import Image, ImageFilter, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fontsheet import glyph_mask, pack, quoted  # noqa: E402

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "fonts")
INK = (0x4a, 0x32, 0x22)

# Printable ASCII, Latin-1 (accented player names) and the typographic marks texts use.
CHARS = ([chr(c) for c in range(32, 127)] + [chr(c) for c in range(0xA1, 0x100) if c != 0xAD]
         + list("\u2013\u2014\u2018\u2019\u201c\u201d\u2022\u2026\u2122"))
KERNING_PAIRS = ["AV", "VA", "AT", "TA", "AY", "YA", "AW", "WA", "To", "Te", "Ta", "Tr", "Ty", "LT", "LV",
                 "LY", "Yo", "Ya", "Ye", "Vo", "Va", "Ve", "Wo", "Wa", "We", "Fa", "Fo", "P.", "P,",
                 "r.", "r,", "y.", "y,", "v.", "w.", "T.", "T,", "V.", "Y.", "ff", "'s", "L'"]

# name: face, pixel size, outline (pen radius, colour) or None, shadow (dx, dy, blur, colour,
# alpha) or None.
FONTS = {
    # Dialog titles and texts: cream on the teal ribbon and on parchment alike, so inked.
    "menu": dict(face="DejaVuSerifCondensed-Bold.ttf", size=20, outline=(2, INK),
                 shadow=(1, 2, 1.2, INK, 0.45)),
    # Big words over any screen (the pause notice, headings).
    "large": dict(face="DejaVuSerif-Bold.ttf", size=40, outline=(3, INK),
                  shadow=(2, 3, 2.0, (0x1d, 0x23, 0x40), 0.5)),
    # Button labels on the parchment plates: plain letters with a pale lower edge, as if cut in.
    "button": dict(face="DejaVuSansCondensed-Bold.ttf", size=18, outline=None,
                   shadow=(0, 1, 0.0, (0xff, 0xf6, 0xe0), 0.75)),
    # Small print: captions, labels beside controls.
    "small": dict(face="DejaVuSansCondensed-Bold.ttf", size=14, outline=None, shadow=None),
    # Medium words that must read over pictures: numbers and names on the map and in play.
    "medium_outline": dict(face="DejaVuSerifCondensed-Bold.ttf", size=26, outline=(2, INK),
                           shadow=(1, 2, 1.5, INK, 0.4)),
}

SHEET_WIDTH = 512


def pair_text(pair):
    """A kerning pair as a descriptor text item."""
    return '"%s"' % pair if "'" in pair else "'%s'" % pair


def dilate(mask, radius):
    """The mask widened by a round pen of the radius (a grey maximum over a disc)."""
    a = np.asarray(mask, dtype=np.uint8)
    h, w = a.shape
    out = np.zeros((h + 2 * radius, w + 2 * radius), dtype=np.uint8)
    for dy in range(-radius, radius + 1):
        for dx in range(-radius, radius + 1):
            if dx * dx + dy * dy > radius * radius + radius * 0.5:
                continue
            view = out[radius + dy:radius + dy + h, radius + dx:radius + dx + w]
            np.maximum(view, a, out=view)
    return Image.fromarray(out, "L")


def soften(mask, blur):
    """The mask with room for a blur of the radius, blurred; returns it and the margin added."""
    margin = int(np.ceil(blur * 2))
    if margin == 0:
        return mask, 0
    big = Image.new("L", (mask.width + 2 * margin, mask.height + 2 * margin), 0)
    big.paste(mask, (margin, margin))
    return big.filter(ImageFilter.GaussianBlur(blur)), margin


def colour(rgb, alpha=1.0):
    """A descriptor colour: components from 0 to 1."""
    return "(%s)" % ", ".join(fmt(v) for v in [c / 255.0 for c in rgb] + [alpha])


def fmt(v):
    text = "%.4f" % v
    text = text.rstrip("0").rstrip(".")
    return text if text else "0"


# The characters whose neighbours' outlines are kerned apart where they would still touch
# (the advances make room for one pen's width of the two outlines); the double quote and the
# backslash stay out, as kerning pairs are written as quoted texts.
SEPARATED = [chr(c) for c in range(33, 127) if chr(c) not in "\"\\"]


def meet(a, xa, b, xb):
    """Whether two outline cells of one height, at xa and xb, overlap where both are solid."""
    lo, hi = max(xa, xb), min(xa + a.shape[1], xb + b.shape[1])
    if lo >= hi:
        return False
    return bool(np.any((a[:, lo - xa:hi - xa] > 128) & (b[:, lo - xb:hi - xb] > 128)))


def separate(glyphs, outline_cells, pen, kerning):
    """Widens the kerning of every pair of SEPARATED characters whose outlines would overlap
    where both are solid, until they do not."""
    cells = {g["ch"]: (g, np.asarray(c, dtype=np.uint8)) for g, c in zip(glyphs, outline_cells) if c is not None}
    for first in SEPARATED:
        for second in SEPARATED:
            if first not in cells or second not in cells:
                continue
            (ga, a), (gb, b) = cells[first], cells[second]
            pair = first + second
            start = ga["advance"] + kerning.get(pair, 0)
            extra = 0
            while extra < 2 * pen + 8 and meet(a, ga["left"] - pen, b, start + extra + gb["left"] - pen):
                extra += 1
            if extra:
                kerning[pair] = kerning.get(pair, 0) + extra


def make(name, spec):
    font = ImageFont.truetype(DEJAVU + spec["face"], spec["size"], layout_engine=ImageFont.Layout.RAQM)
    ascent, descent = font.getmetrics()
    line = ascent + descent
    chars = [c for c in CHARS if font.getmask(c).getbbox() is not None or c == " "]

    # An outline widens every letter by its pen on both sides. Each advance takes in the
    # outline's width (the space too, so words part alike) and the letter moves over by half
    # of it, so a line of text stands as evenly about its place as before; pairs whose
    # outlines still run into each other are kerned apart below.
    pen = spec["outline"][0] if spec["outline"] else 0
    glyphs = []
    for ch in chars:
        x0, w, mask = glyph_mask(font, ch, line)
        glyphs.append({"ch": ch, "left": x0 + (pen + 1) // 2, "w": w, "mask": mask,
                       "advance": int(round(font.getlength(ch))) + pen})

    # Each layer: its cells (mask images per glyph, None for an empty glyph) and the offset of
    # a cell's top-left corner from the fill cell's.
    layers = [("Main", [g["mask"] if g["w"] else None for g in glyphs], (0, 0))]
    if spec["outline"]:
        radius, _ = spec["outline"]
        layers.append(("Outline", [dilate(g["mask"], radius) if g["w"] else None for g in glyphs],
                       (-radius, -radius)))
    if spec["shadow"]:
        dx, dy, blur, _, _ = spec["shadow"]
        # The shadow lies under the outline when there is one: it is the outline's shape.
        base = layers[-1]
        cells, margin = [], 0
        for cell in base[1]:
            if cell is None:
                cells.append(None)
                continue
            soft, margin = soften(cell, blur)
            cells.append(soft)
        layers.append(("Shadow", cells, (base[2][0] - margin + dx, base[2][1] - margin + dy)))

    sizes = [(c.width, c.height) if c is not None else (0, 0) for _, cells, _ in layers for c in cells]
    width = SHEET_WIDTH * (2 if spec["size"] > 24 else 1)
    places, used = pack(sizes, width)
    alpha = Image.new("L", (width, used), 0)
    for i, (_, cells, _) in enumerate(layers):
        for j, cell in enumerate(cells):
            if cell is not None:
                alpha.paste(cell, places[i * len(glyphs) + j])
    sheet = Image.new("RGBA", (width, used), (255, 255, 255, 0))
    sheet.putalpha(alpha)
    sheet_name = "%s_sheet.png" % name
    sheet.save(os.path.join(OUT, sheet_name), optimize=True)

    kerning = {}
    for pair in KERNING_PAIRS:
        if any(c not in chars for c in pair):
            continue
        value = int(round(font.getlength(pair) - font.getlength(pair, features=["-kern"])))
        if value:
            kerning[pair] = value
    if pen:
        separate(glyphs, layers[1][1], pen, kerning)
    kerning = list(kerning.items())

    def rects(index):
        items = []
        for j, cell in enumerate(layers[index][1]):
            x, y = places[index * len(glyphs) + j]
            w, h = (cell.width, cell.height) if cell is not None else (0, 0)
            items.append("(%d, %d, %d, %d)" % (x, y, w, h))
        return "(" + ", ".join(items) + ")"

    def offsets(index):
        ox, oy = layers[index][2]
        return "(" + ", ".join("(%d, %d)" % (g["left"] + ox, oy) for g in glyphs) + ")"

    size = spec["size"]
    lines = [
        "# Made by tools/make-font.py from %s at %d pixels; do not edit." % (spec["face"][:-4], size),
        "SetDefaultPointSize %d;" % size,
        "Define Chars (%s);" % ", ".join(quoted(g["ch"]) for g in glyphs),
        "",
        "# The letters, in the text colour.",
        "CreateLayer Main;",
        "LayerSetPointSize Main %d;" % size,
        "LayerSetImage Main '%s';" % sheet_name,
        "LayerSetAscent Main %d;" % ascent,
        "LayerSetAscentPadding Main 2;",
        "LayerSetLineSpacingOffset Main 1;",
        "LayerSetImageMap Main Chars %s;" % rects(0),
        "LayerSetCharWidths Main Chars (%s);" % ", ".join(str(g["advance"]) for g in glyphs),
        "LayerSetCharOffsets Main Chars %s;" % offsets(0),
    ]
    if kerning:
        lines.append("LayerSetKerningPairs Main (%s) (%s);" % (", ".join(pair_text(p) for p, _ in kerning),
                                                             ", ".join(str(v) for _, v in kerning)))
    index = 1
    if spec["outline"]:
        radius, ink = spec["outline"]
        lines += [
            "",
            "# The letters widened by %d pixels, in a fixed colour under the fill." % radius,
            "CreateLayerFrom Outline Main;",
            "LayerSetBaseOrder Outline -1;",
            "LayerSetColorMult Outline (0, 0, 0, 1);",
            "LayerSetColorAdd Outline %s;" % colour(ink, 0),
            "LayerSetImageMap Outline Chars %s;" % rects(index),
            "LayerSetCharOffsets Outline Chars %s;" % offsets(index),
        ]
        index += 1
    if spec["shadow"]:
        dx, dy, blur, shade, strength = spec["shadow"]
        lines += [
            "",
            "# A soft shadow %d, %d pixels down-right, under everything." % (dx, dy),
            "CreateLayerFrom Shadow Main;",
            "LayerSetBaseOrder Shadow -2;",
            "LayerSetColorMult Shadow (0, 0, 0, %s);" % fmt(strength),
            "LayerSetColorAdd Shadow %s;" % colour(shade, 0),
            "LayerSetImageMap Shadow Chars %s;" % rects(index),
            "LayerSetCharOffsets Shadow Chars %s;" % offsets(index),
        ]
    lines.append("")
    # The byte-order mark makes the descriptor reader take the file as UTF-8.
    with open(os.path.join(OUT, name + ".txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\ufeff" + "\n".join(lines))


def main():
    os.makedirs(OUT, exist_ok=True)
    names = sys.argv[1:] or list(FONTS)
    for name in names:
        make(name, FONTS[name])


if __name__ == "__main__":
    main()
