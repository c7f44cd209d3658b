#!/usr/bin/python3
"""Composes mock-ups of the game's screens from the rendered pictures under content/, placed
where the screens place them, for looking at the pictures together at their real size before
the screens' code and scripts exist. Text is set with the DejaVu faces the bitmap fonts are
made from. Writes PNGs (800 x 600) into the folder given (default /tmp). Usage:
    tools/make-mockups.py [folder]
"""
import importlib.util
import os
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CONTENT = os.path.join(ROOT, "content")
DEJAVU = "/usr/share/fonts/truetype/dejavu/"
INK = (0x4a, 0x32, 0x22)
CREAM = (0xff, 0xf6, 0xe0)

# A 15 x 15 picture for the play screen's mock-up: a sailboat on a wave.
BOAT = """
.......#.......
.......##......
.......###.....
......#####....
......######...
.....#######...
.....########..
....#########..
.......#.......
.##############
..############.
...##########..
#.#..........#.
###.##.##.##.##
###############
"""


def picture(rel):
    return Image.open(os.path.join(CONTENT, "images", rel + ".png")).convert("RGBA")


def cel(image, index, count):
    w = image.width // count
    return image.crop((index * w, 0, (index + 1) * w, image.height))


def font(face, size):
    return ImageFont.truetype(DEJAVU + face, size)


def menu_text(draw, xy, text, size=20, anchor="ms"):
    """The "menu" font: cream letters with an ink outline, at a baseline."""
    draw.text(xy, text, font=font("DejaVuSerifCondensed-Bold.ttf", size), fill=CREAM, anchor=anchor,
              stroke_width=2, stroke_fill=INK)


def small_text(draw, xy, text, anchor="ms"):
    draw.text(xy, text, font=font("DejaVuSansCondensed-Bold.ttf", 14), fill=INK, anchor=anchor)


def button(screen, draw, centre_x, top, label, state="Up"):
    b = picture("ui/Button" + state)
    screen.alpha_composite(b, (centre_x - b.width // 2, top))
    draw.text((centre_x, top + b.height // 2 + 4), label, font=font("DejaVuSansCondensed-Bold.ttf", 18), fill=INK,
              anchor="ms")


def runs(line):
    out, n = [], 0
    for v in line + [0]:
        if v:
            n += 1
        elif n:
            out.append(n)
            n = 0
    return out


# A 20 x 20 picture for the largest grid: a moon among stars.
MOON = [[1 if ((x - 9.5) ** 2 + (y - 10) ** 2 < 64 and (x - 13) ** 2 + (y - 8) ** 2 > 40) or (x, y) in
         ((2, 2), (17, 3), (16, 16), (3, 17), (18, 11)) else 0 for x in range(20)] for y in range(20)]


def play_screen(path, rows=None, country="coast"):
    rows = rows or [[1 if ch == "#" else 0 for ch in line] for line in BOAT.strip().splitlines()]
    n = len(rows)
    cols = [[rows[y][x] for y in range(n)] for x in range(n)]
    cell = picture("grid/Grid%dHighlight" % n).width
    gx, gy = 200, 200
    screen = picture("play/play_" + country)
    draw = ImageDraw.Draw(screen)

    screen.alpha_composite(picture("grid/Grid%d" % n), (gx - 6, gy - 6))
    # Play under way: the left part revealed, one mistake made, the pointer on row 4.
    tile, hole = picture("grid/Tile%d" % n), picture("grid/Hole%d" % n)
    wrong = picture("grid/TileWrong%d" % n)
    for x in range(n):
        for y in range(n):
            if x < 9 and y > 1:
                screen.alpha_composite(tile if rows[y][x] else hole, (gx + x * cell, gy + y * cell))
    screen.alpha_composite(wrong, (gx + 11 * cell, gy + 9 * cell))
    hover_x, hover_y = 10, 4
    band = Image.new("RGBA", screen.size, (0, 0, 0, 0))
    bd = ImageDraw.Draw(band)
    bd.rectangle([gx, gy + hover_y * cell, gx + n * cell - 1, gy + (hover_y + 1) * cell - 1], fill=(255, 240, 176, 70))
    bd.rectangle([gx + hover_x * cell, gy, gx + (hover_x + 1) * cell - 1, gy + n * cell - 1], fill=(255, 240, 176, 70))
    screen.alpha_composite(band)
    screen.alpha_composite(picture("grid/Grid%dHighlight" % n), (gx + hover_x * cell, gy + hover_y * cell))

    numbers = picture("grid/GridNumbers")
    w, h = numbers.width // 20, numbers.height // 12
    ox, oy = (cell - w) // 2, (cell - h) // 2
    base = 3 * (n // 5 - 1)

    def number(length, variant, x, y):
        screen.alpha_composite(numbers.crop(((length - 1) * w, (base + variant) * h, length * w,
                                             (base + variant + 1) * h)), (x, y))
    for i in range(n):
        for k, length in enumerate(runs(cols[i])):
            clues = runs(cols[i])
            variant = 2 if i < 4 else (1 if i == hover_x else 0)
            number(length, variant, gx + cell * i + ox, gy + oy - (len(clues) - k) * cell)
        for k, length in enumerate(runs(rows[i])):
            clues = runs(rows[i])
            variant = 1 if i == hover_y else (2 if i in (13, 14) else 0)
            number(length, variant, gx + ox - (len(clues) - k) * cell, gy + cell * i + oy)

    # The HUD, as the play screen lays it out.
    box = picture("play/hud_box")
    bx = 800 - box.width
    cx = bx + box.width // 2
    screen.alpha_composite(box, (bx, 100))
    placard = picture("play/time_placard")
    screen.alpha_composite(placard, (800 - placard.width, 0))
    small_text(draw, (721, 30), "Puzzle 2-3")
    small_text(draw, (721, 55), "Time 2:17")
    hint = picture("play/HintUp")
    for slot in range(2):
        screen.alpha_composite(hint, (800 - 67 - box.width // 2 + 45 * slot - hint.width // 2, 160))
    menu_text(draw, (cx, 152), "Hints")
    jar = picture("play/jar_back")
    jx = cx - (jar.width // 5) // 2
    screen.alpha_composite(cel(jar, 2, 5), (jx, 220))
    front = picture("play/jar_front")
    fw = front.width // 13
    fx, fy = jx + 6, 220 + 80
    screen.alpha_composite(cel(front, 4, 13), (fx, fy))
    menu_text(draw, (fx + fw // 2, fy + front.height + 10), "Mistakes")
    menu_text(draw, (fx + fw // 2, fy + front.height + 10 + 24), "1/3")
    screen.alpha_composite(picture("play/brushcursor_button"), (cx - 45, 444))
    screen.alpha_composite(picture("play/shovelcursor_button"), (cx + 45, 444))
    screen.alpha_composite(picture("play/cursor_buttonoutline"), (cx - 45 - 11, 444 - 11))
    button(screen, draw, cx, 510, "Options")
    screen.convert("RGB").save(path)


def map_screen(path):
    """The map with three countries open and two still under mist; the pointer on the third."""
    spec = importlib.util.spec_from_file_location("make_game_svg", os.path.join(ROOT, "tools", "make-game-svg.py"))
    game_svg = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(game_svg)
    screen = picture("map/MapBackground")
    draw = ImageDraw.Draw(screen)
    for i, (name, (x, y)) in enumerate(game_svg.MAP_SPOTS.items()):
        image = "map/map_%s%s" % (name, "Over" if i == 2 else "Up") if i < 3 else "map/map_unknown"
        screen.alpha_composite(picture(image), (x, y))
    draw.text((400, 50), "Ovelindra", font=font("DejaVuSerif-Bold.ttf", 40), fill=(255, 236, 176), anchor="ms",
              stroke_width=3, stroke_fill=INK)
    button(screen, draw, 690, 532, "Main Menu")
    screen.convert("RGB").save(path)


def player_screens(select_path, name_path):
    """The player selection (a slot being named, one selected) and the name entry over the title."""
    screen = picture("title/TitleBackground")
    draw = ImageDraw.Draw(screen)
    draw.text((400, 65), "Who is travelling?", font=font("DejaVuSerif-Bold.ttf", 40), fill=(255, 236, 176),
              anchor="ms", stroke_width=3, stroke_fill=INK)
    names = ["Ada", "Bram", "", "", "", "", "", ""]
    for i, name in enumerate(names):
        state = "Down" if i in (0, 2) else "Up"
        slot = picture("menu/ProfileButton" + state)
        top = 140 + 42 * i
        screen.alpha_composite(slot, (400 - slot.width // 2, top))
        label = name or ("Type a name" if i == 2 else "- empty -")
        menu_text(draw, (400, top + slot.height // 2 + 7 + (2 if state == "Down" else 0)), label)
        if i == 2:
            ok = picture("menu/ProfileButtonOkUp")
            screen.alpha_composite(ok, (580 - ok.width // 2, top))
            draw.text((580, top + ok.height // 2 + 5), "OK", font=font("DejaVuSansCondensed-Bold.ttf", 18), fill=INK,
                      anchor="ms")
    for x, label in ((220, "Back"), (400, "Delete"), (580, "Play")):
        button(screen, draw, x, 510, label)
    screen.convert("RGB").save(select_path)

    screen = picture("title/TitleBackground")
    shade = Image.new("RGBA", screen.size, (29, 35, 64, 90))
    screen.alpha_composite(shade)
    dialog = picture("menu/EnterName")
    dx, dy = 400 - dialog.width // 2, 300 - dialog.height // 2
    screen.alpha_composite(dialog, (dx, dy))
    draw = ImageDraw.Draw(screen)
    menu_text(draw, (dx + dialog.width // 2, dy + 50), "What is your name?")
    menu_text(draw, (dx + 40, dy + 68 + 22), "Wanderer", anchor="ls")
    ok = picture("menu/EnterNameOkUp")
    screen.alpha_composite(ok, (dx + 280 - ok.width // 2, dy + 54))
    screen.convert("RGB").save(name_path)


def selection_screen(path):
    """A country's puzzle selection: two solved puzzles, an open one flashing, locked ones; the
    pointer on the second, whose preview shows at the right."""
    rows = [[1 if ch == "#" else 0 for ch in line] for line in BOAT.strip().splitlines()]
    screen = picture("play/play_meadow")
    draw = ImageDraw.Draw(screen)
    draw.text((480, 70), "Meadowmere", font=font("DejaVuSerif-Bold.ttf", 40), fill=(255, 236, 176), anchor="ms",
              stroke_width=3, stroke_fill=INK)
    # A solved puzzle's icon as the program draws it: (189, 170, 148) with the picture inside 3 pixels.
    icon = Image.new("RGBA", (46, 46), (189, 170, 148, 255))
    tile = picture("grid/Tile15").resize((3, 3), Image.LANCZOS)
    for y, row in enumerate(rows):
        for x, v in enumerate(row):
            if v:
                icon.alpha_composite(tile, (3 + x * 40 // 15, 3 + y * 40 // 15))
    for i in range(8):
        x, y = 250 + (i % 4) * 80, 200 + (i // 4) * 84
        state = "Over" if i == 1 else ("Disabled" if i > 2 else "Up")
        b = picture("menu/PuzzleButton" + state)
        screen.alpha_composite(b, (x, y))
        if i < 2:
            screen.alpha_composite(icon, (x + b.width // 2 - 23, y + b.height // 2 - 23))
        elif i == 2:
            draw.text((x + b.width // 2, y + b.height // 2 + 8), "?", font=font("DejaVuSansCondensed-Bold.ttf", 24),
                      fill=(181, 82, 59), anchor="ms")
    preview = picture("grid/SmallGrid15")
    px, py = 640 - preview.width // 2, 210
    screen.alpha_composite(preview, (px, py))
    cell = (preview.width - 6) / 15.0
    big = picture("grid/Tile15").resize((int(cell), int(cell)), Image.LANCZOS)
    for y, row in enumerate(rows):
        for x, v in enumerate(row):
            if v:
                screen.alpha_composite(big, (px + 3 + int(x * cell), py + 3 + int(y * cell)))
    small_text(draw, (px, py - 8), "Puzzle 1-2", anchor="ls")
    small_text(draw, (px + preview.width, py - 8), "15x15", anchor="rs")
    draw.text((px + preview.width // 2, py + preview.height + 24), "Sailboat",
              font=font("DejaVuSerifCondensed-Bold.ttf", 26), fill=CREAM, anchor="ms", stroke_width=2, stroke_fill=INK)
    small_text(draw, (px + preview.width // 2, py + preview.height + 44), "2:41")
    atlas = picture("menu/MapButtonUp")
    screen.alpha_composite(atlas, (300 - atlas.width // 2, 520 - atlas.height // 2))
    button(screen, draw, 680, 520, "Main Menu")
    screen.convert("RGB").save(path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/tmp"
    selection_screen(os.path.join(folder, "mockup-select.png"))
    player_screens(os.path.join(folder, "mockup-players.png"), os.path.join(folder, "mockup-name.png"))
    play_screen(os.path.join(folder, "mockup-play.png"))
    play_screen(os.path.join(folder, "mockup-play20.png"), MOON, "spires")
    map_screen(os.path.join(folder, "mockup-map.png"))


if __name__ == "__main__":
    main()
