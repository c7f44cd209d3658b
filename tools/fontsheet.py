"""Helpers shared by the bitmap-font makers (tools/make-font.py, tools/make-test-font.py)."""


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
