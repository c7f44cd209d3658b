"""Helpers shared by the bitmap-font makers (tools/make-font.py, tools/make-test-font.py)."""
from PIL import Image, ImageDraw


def quoted(ch):
    """One character as a descriptor text item."""
    if ch == "'":
        return "\"'\""
    if ch == "\\":
        return "'\\\\'"
    return "'" + ch + "'"


def pack(cells, width):
    """Places (w, h) cells in rows, one pixel apart; returns [(x, y)] and the height used."""
    places, x, y, row = [], 0, 0, 0
    for w, h in cells:
        if x + w > width:
            x, y, row = 0, y + row + 1, 0
        places.append((x, y))
        x += w + 1
        row = max(row, h)
    return places, y + row


def glyph_mask(font, ch, line):
    """A glyph's cell: its ink columns by the whole line height, the ink in grey levels.
    Returns the left bearing, the ink width and the mask (1 pixel wide when there is no ink)."""
    x0, _, x1, _ = font.getbbox(ch)
    w = max(x1 - x0, 0)
    mask = Image.new("L", (max(w, 1), line), 0)
    if w:
        ImageDraw.Draw(mask).text((-x0, 0), ch, font=font, fill=255)
    return x0, w, mask
