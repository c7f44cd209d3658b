#!/usr/bin/env python3
"""Writes content-src/art/ArtTiles.svg: the sheet of art tiles a solved puzzle's picture is
drawn with, one row of square cels, one colour each. The game darkens the sheet into the
other shades itself, so each cel is the lightest shade of its colour. puzzlegen reads the
cel colours back from the rendered sheet, so this list is the palette's only source."""
import os

CEL = 48
COLOURS = [
    ("snow", "#fbfaf4"), ("mist", "#c9c6c0"), ("stone", "#7d7b82"), ("ink", "#4a3222"),
    ("coal", "#25232b"), ("red", "#d8392b"), ("coral", "#e9805f"), ("rose", "#f2a7b4"),
    ("orange", "#f28c28"), ("gold", "#f2c230"), ("cream", "#f7e7a0"), ("sand", "#e6c98f"),
    ("tan", "#bf8a58"), ("bark", "#85552f"), ("leaf", "#7cb356"), ("moss", "#4f7a3a"),
    ("lime", "#bedd6e"), ("teal", "#1f7a7f"), ("sea", "#3f88a8"), ("sky", "#a6d6ec"),
    ("night", "#2b3670"), ("violet", "#7b63a8"), ("lilac", "#c0aee0"), ("brick", "#b5523b"),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    width = CEL * len(COLOURS)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{CEL}" viewBox="0 0 {width} {CEL}">',
           '<defs>',
           # A soft paper grain, laid over every tile at low strength.
           '<filter id="grain" x="0" y="0" width="100%" height="100%">'
           '<feTurbulence type="fractalNoise" baseFrequency="0.09" numOctaves="3" seed="7"/>'
           '<feColorMatrix type="matrix" values="0 0 0 0 1  0 0 0 0 1  0 0 0 0 1  0 0 0 0.5 -0.12"/>'
           '<feComposite in2="SourceGraphic" operator="in"/></filter>',
           '<linearGradient id="light" x1="0" y1="0" x2="1" y2="1">'
           '<stop offset="0" stop-color="#fff" stop-opacity="0.30"/>'
           '<stop offset="0.45" stop-color="#fff" stop-opacity="0.0"/>'
           '<stop offset="1" stop-color="#000" stop-opacity="0.16"/></linearGradient>',
           '</defs>']
    for i, (name, colour) in enumerate(COLOURS):
        x = i * CEL
        out.append(f'<g id="{name}">')
        # The tile fills its cel edge to edge so that neighbouring tiles join into one picture;
        # only a faint rim and a light from the top left say "tile".
        out.append(f'<rect x="{x}" y="0" width="{CEL}" height="{CEL}" fill="{colour}"/>')
        out.append(f'<rect x="{x}" y="0" width="{CEL}" height="{CEL}" fill="url(#light)"/>')
        out.append(f'<rect x="{x}" y="0" width="{CEL}" height="{CEL}" fill="#000" filter="url(#grain)" opacity="0.35"/>')
        out.append(f'<rect x="{x + 1}" y="1" width="{CEL - 2}" height="{CEL - 2}" rx="5" fill="none" '
                   f'stroke="#000" stroke-opacity="0.13" stroke-width="2"/>')
        out.append(f'<rect x="{x + 4}" y="4" width="{CEL - 8}" height="{CEL * 0.32:.1f}" rx="4" fill="#fff" opacity="0.10"/>')
        out.append('</g>')
    out.append('</svg>')
    path = os.path.join(root, "content-src", "art", "ArtTiles.svg")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
    print(f"{path}: {len(COLOURS)} cels of {CEL} px")


if __name__ == "__main__":
    main()
