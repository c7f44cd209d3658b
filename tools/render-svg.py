#!/usr/bin/python3
"""Renders the SVG sources under content-src/ to PNG with alpha under content/, mirroring
the folders: content-src/images/logo/T.svg becomes content/images/logo/T.png. A picture of
several cels is drawn as one SVG whose canvas is the whole strip (cels side by side, equal
in size), which is how the program cuts an image of cols x rows cels.

content-src/puzzles/ is the puzzle tools' input and is not rendered here. Needs rsvg-convert
(Debian: librsvg2-bin). Usage:
    tools/render-svg.py [source.svg ...]          (default: every source)
    tools/render-svg.py --contact sheet.png       (also a contact sheet of every output)
"""
import os
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SOURCES = os.path.join(ROOT, "content-src")
CONTENT = os.path.join(ROOT, "content")
SKIP = ("puzzles",)


def sources():
    for folder, dirs, files in os.walk(SOURCES):
        rel = os.path.relpath(folder, SOURCES)
        if rel.split(os.sep)[0] in SKIP:
            dirs[:] = []
            continue
        dirs.sort()
        for name in sorted(files):
            if name.endswith(".svg"):
                yield os.path.join(folder, name)


def render(source):
    rel = os.path.relpath(source, SOURCES)
    target = os.path.join(CONTENT, rel[:-4] + ".png")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    subprocess.run(["rsvg-convert", "--format", "png", "--output", target, source], check=True)
    return target


def contact_sheet(pngs, path):
    """Every picture on a chequered ground with its name, for looking at them together."""
    from PIL import Image, ImageDraw, ImageFont
    label = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11)
    thumbs = []
    for png in pngs:
        im = Image.open(png).convert("RGBA")
        scale = min(1.0, 360.0 / im.width, 300.0 / im.height)
        if scale < 1.0:
            im = im.resize((max(1, int(im.width * scale)), max(1, int(im.height * scale))), Image.LANCZOS)
        thumbs.append((os.path.relpath(png, CONTENT), im))
    width, x, y, row, places = 1600, 0, 0, 0, []
    for name, im in thumbs:
        w, h = max(im.width, 7 * len(name)) + 10, im.height + 24
        if x + w > width:
            x, y, row = 0, y + row, 0
        places.append((x, y))
        x += w
        row = max(row, h)
    sheet = Image.new("RGBA", (width, y + row), (255, 255, 255, 255))
    draw = ImageDraw.Draw(sheet)
    for (name, im), (px, py) in zip(thumbs, places):
        for cy in range(0, im.height, 8):
            for cx in range(0, im.width, 8):
                shade = 205 if (cx // 8 + cy // 8) % 2 else 235
                draw.rectangle([px + cx, py + cy, px + min(cx + 7, im.width - 1), py + min(cy + 7, im.height - 1)],
                               fill=(shade, shade, shade, 255))
        sheet.alpha_composite(im, (px, py))
        draw.text((px, py + im.height + 4), name, fill=(0, 0, 0, 255), font=label)
    sheet.save(path)


def main():
    args = sys.argv[1:]
    contact = None
    if "--contact" in args:
        i = args.index("--contact")
        contact = args[i + 1]
        del args[i:i + 2]
    outputs = [render(os.path.abspath(s)) for s in (args or list(sources()))]
    if contact:
        contact_sheet(outputs, contact)


if __name__ == "__main__":
    main()
