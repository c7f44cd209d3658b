#!/usr/bin/env python3
"""Makes the bitmap font the font tests use: a descriptor and its glyph sheet.

The glyphs of printable ASCII are drawn from an installed face (DejaVu Sans, Debian's
fonts-dejavu-core) at 16 pixels. The sheet holds every glyph twice: as it is (the "Fill"
layer) and widened by one pixel all round (the "Outline" layer, drawn black underneath,
left out when the font has the tag "flat"). Advances and kerning pairs come from the face.

Needs Pillow with its text layout library (Debian: python3-pil). The outputs are committed,
so the build does not run this. Usage:
    /usr/bin/python3 tools/make-test-font.py [output folder]    (default tests/fixtures/fonts)
"""
import os
import sys

from PIL import Image, ImageFilter, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fontsheet import glyph_mask, pack, quoted  # noqa: E402

FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
PIXELS = 16
SHEET_WIDTH = 256
CHARS = [chr(c) for c in range(32, 127)]
KERNING_PAIRS = ["AV", "VA", "AT", "TA", "To", "Te", "LT", "LV", "Yo", "AY", "Fa", "r."]
NAME = "TestFont"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "fonts")
    os.makedirs(out, exist_ok=True)
    font = ImageFont.truetype(FACE, PIXELS, layout_engine=ImageFont.Layout.RAQM)
    ascent, descent = font.getmetrics()
    line = ascent + descent

    # Each glyph cell spans its ink columns and the whole line height.
    glyphs = []
    for ch in CHARS:
        x0, w, mask = glyph_mask(font, ch, line)
        outline = Image.new("L", (w + 2, line + 2), 0)
        if w:
            outline.paste(mask, (1, 1))
            outline = outline.filter(ImageFilter.MaxFilter(3))
        glyphs.append({"ch": ch, "left": x0, "w": w, "mask": mask, "outline": outline,
                       "advance": int(round(font.getlength(ch)))})

    cells = [(g["w"], line) for g in glyphs] + [(g["w"] + 2 if g["w"] else 0, line + 2) for g in glyphs]
    places, used = pack(cells, SHEET_WIDTH)
    sheet = Image.new("RGBA", (SHEET_WIDTH, used), (255, 255, 255, 0))
    white = Image.new("RGBA", (SHEET_WIDTH, used), (255, 255, 255, 255))
    alpha = Image.new("L", (SHEET_WIDTH, used), 0)
    n = len(glyphs)
    for i, g in enumerate(glyphs):
        if g["w"]:
            alpha.paste(g["mask"], places[i])
            alpha.paste(g["outline"], places[n + i])
    sheet = Image.composite(white, sheet, alpha)
    sheet.putalpha(alpha)
    sheet.save(os.path.join(out, NAME + ".png"), optimize=True)

    kerning = []
    for pair in KERNING_PAIRS:
        value = int(round(font.getlength(pair) - font.getlength(pair, features=["-kern"])))
        if value:
            kerning.append((pair, value))

    def rects(first):
        items = []
        for i, g in enumerate(glyphs):
            x, y = places[first + i]
            w, h = (g["w"], line) if first == 0 else ((g["w"] + 2, line + 2) if g["w"] else (0, 0))
            items.append("(%d, %d, %d, %d)" % (x, y, w, h))
        return "(" + ", ".join(items) + ")"

    chars = "(" + ", ".join(quoted(g["ch"]) for g in glyphs) + ")"
    lines = [
        "# Made by tools/make-test-font.py from DejaVu Sans at %d pixels; do not edit." % PIXELS,
        "SetDefaultPointSize %d;" % PIXELS,
        "Define Chars %s;" % chars,
        "",
        "# The glyphs as they are: drawn in the text colour.",
        "CreateLayer Fill;",
        "LayerSetPointSize Fill %d;" % PIXELS,
        "LayerSetImage Fill '%s.png';" % NAME,
        "LayerSetAscent Fill %d;" % ascent,
        "LayerSetAscentPadding Fill 2;",
        "LayerSetLineSpacingOffset Fill 1;",
        "LayerSetImageMap Fill Chars %s;" % rects(0),
        "LayerSetCharWidths Fill Chars (%s);" % ", ".join(str(g["advance"]) for g in glyphs),
        "LayerSetCharOffsets Fill Chars (%s);" % ", ".join("(%d, 0)" % g["left"] for g in glyphs),
        "LayerSetKerningPairs Fill (%s) (%s);" % (", ".join("'%s'" % p for p, _ in kerning),
                                                  ", ".join(str(v) for _, v in kerning)),
        "",
        "# The same glyphs one pixel wider all round, in black under the fill; not with the tag flat.",
        "CreateLayerFrom Outline Fill;",
        "LayerSetBaseOrder Outline -1;",
        "LayerSetColorMult Outline (0, 0, 0, 1);",
        "LayerExcludeTags Outline ('flat');",
        "LayerSetImageMap Outline Chars %s;" % rects(n),
        "LayerSetCharOffsets Outline Chars (%s);" % ", ".join("(%d, -1)" % (g["left"] - 1) for g in glyphs),
        "",
    ]
    with open(os.path.join(out, NAME + ".txt"), "w", newline="\n") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
