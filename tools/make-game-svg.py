#!/usr/bin/python3
"""Writes the SVG sources of the game's own pictures under content-src/images/:
play/ (the play screen's HUD, jars and tools), grid/ (the grids, their highlights, the clue
numbers and the small preview frames) and menu/ (the name entry, player slots, map, puzzle
buttons and the options' icons).

Many of these pictures are families whose sizes follow from numbers the screens fix (a grid's
cell size, a jar's frame count): writing them from one description here keeps a family in
step. The geometry the screens assume is in the constants below. tools/render-svg.py then
renders them with the other sources. Usage: tools/make-game-svg.py
"""
import importlib.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, "..", "content-src", "images")

_spec = importlib.util.spec_from_file_location("make_ui_svg", os.path.join(HERE, "make-ui-svg.py"))
ui = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(ui)

INK = "#4a3222"
GOLD = "#e9b44c"
TEAL = "#1f5e63"
CREAM = "#fff6e0"

# Pixels per cell by grid size: the width of "Grid<N>Highlight". The grids sit at fixed places
# (5 at 209, 10 at 190, 15 and 20 at 200) with their clues stacked above and to the left, so
# these are the largest cells that keep the grid and its longest clue lists on the screen.
CELL = {5: 69, 10: 38, 15: 25, 20: 20}
GRID_BORDER = 6        # the grid's picture is drawn 6 pixels up and left of its first cell
NUMBER_CEL = 20        # the clue numbers' cels: no larger than the smallest cell
SMALL_INNER = 180      # the preview's cells: 36, 18, 12 and 9 pixels
SMALL_BORDER = 3
HINT_FRAMES = 5        # divides every hint count that is a multiple of 5 (or is below 5)
MISTAKE_FRAMES = 13    # frame 0 empty; fills exactly at 2, 3, 4, 6 or 12 mistakes


def write(folder, name, svg):
    path = os.path.join(SRC, folder, name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(svg)


def svg(width, height, comment, defs, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            '  <!-- {c} Written by tools/make-game-svg.py. -->\n'
            '  <defs>\n{d}  </defs>\n{b}</svg>\n').format(w=width, h=height, c=comment, d=defs, b=body)


def grain(fid="grain", seed=5, freq="0.05", strength="0.3"):
    return ('    <filter id="{0}" x="0" y="0" width="100%" height="100%">\n'
            '      <feTurbulence type="fractalNoise" baseFrequency="{2}" numOctaves="4" seed="{1}" result="noise"/>\n'
            '      <feColorMatrix in="noise" type="matrix"\n'
            '        values="0 0 0 0 0.45  0 0 0 0 0.32  0 0 0 0 0.17  0 0 0 -0.7 {3}" result="stain"/>\n'
            '      <feComposite in="stain" in2="SourceAlpha" operator="in" result="stained"/>\n'
            '      <feMerge><feMergeNode in="SourceGraphic"/><feMergeNode in="stained"/></feMerge>\n'
            '    </filter>\n').format(fid, seed, freq, strength)


def shadow(fid="shadow", blur=1.5, dx=1, dy=2, alpha=0.4):
    return ('    <filter id="{0}" x="-20%" y="-20%" width="140%" height="140%">\n'
            '      <feGaussianBlur in="SourceAlpha" stdDeviation="{1}"/>\n'
            '      <feOffset dx="{2}" dy="{3}"/>\n'
            '      <feComponentTransfer><feFuncA type="linear" slope="{4}"/></feComponentTransfer>\n'
            '      <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>\n'
            '    </filter>\n').format(fid, blur, dx, dy, alpha)


def blur(fid, amount):
    return '    <filter id="{0}" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="{1}"/></filter>\n'.format(fid, amount)


def linear(gid, stops, x2=0, y2=1):
    s = "".join('      <stop offset="{0}" stop-color="{1}"{2}/>\n'.format(
        o, c, ' stop-opacity="%s"' % a if a is not None else "") for o, c, a in
        [(st + (None,))[:3] for st in stops])
    return '    <linearGradient id="{0}" x1="0" y1="0" x2="{1}" y2="{2}">\n{3}    </linearGradient>\n'.format(gid, x2, y2, s)


def radial(gid, stops, cx=0.4, cy=0.35, r=0.7):
    s = "".join('      <stop offset="{0}" stop-color="{1}"{2}/>\n'.format(
        o, c, ' stop-opacity="%s"' % a if a is not None else "") for o, c, a in
        [(st + (None,))[:3] for st in stops])
    return '    <radialGradient id="{0}" cx="{1}" cy="{2}" r="{3}">\n{4}    </radialGradient>\n'.format(gid, cx, cy, r, s)


PAPER = linear("paper", [(0, "#f8ecd0"), (0.55, "#f3e6c8"), (1, "#e3cc9c")])


def strip(cels, width, height):
    """One picture of equal cels side by side, from a function drawing cel i at the origin."""
    return "".join('  <g transform="translate({0} 0)">\n{1}  </g>\n'.format(i * width, cels(i)) for i in range(cels.count))


# ---------------------------------------------------------------------------------------------
# The play screen's HUD. The screen is 800 wide; the box's left edge is 800 - its width, its
# top at 100, and its centre line cx places the rest (screen coordinates, from the Parts):
# hint icons centred at 800 - 67 - width / 2 + 45 * slot, top 160; the hint jar centred on cx
# at 220; the tools' buttons at cx - 45 and cx + 45, top 444, their outline 11 pixels around;
# the options button centred on cx, top 510. The captions are drawn at baselines: "hints" at
# 152, "mistakes" 10 below the mistake jar.

HUD_W, HUD_H = 194, 492
HUD_X, HUD_Y = 800 - HUD_W, 100
CX = HUD_X + HUD_W // 2
TOOL = 40                       # tool button side
OUTLINE = TOOL + 22
HINT_W, HINT_H = 42, 42
HINT_TOP = 160
JAR_W, JAR_H = 76, 78           # the hint jar's cel; its top at 220
FRONT_W, FRONT_H = 64, 80       # the mistake jar's cel; the last 8 pixels are room for the caption
JAR_FRONT_DX = (JAR_W - FRONT_W) // 2
JAR_FRONT_DY = 84


def hud_box():
    def bx(screen_x):
        return screen_x - HUD_X

    def by(screen_y):
        return screen_y - HUD_Y
    slots = "".join(
        '    <circle cx="{0}" cy="{1}" r="19" fill="#d7bf8c" stroke="{ink}" stroke-width="1" stroke-opacity="0.45"/>\n'
        '    <circle cx="{0}" cy="{1}" r="19" fill="url(#well)"/>\n'.format(
            bx(800 - 67 - HUD_W // 2 + 45 * s), by(HINT_TOP + HINT_H / 2.0), ink=INK) for s in range(4))
    jar_x, jar_y = bx(CX - JAR_W // 2), by(220)
    front_x, front_y = jar_x + JAR_FRONT_DX, jar_y + JAR_FRONT_DY
    tray_y = by(444) - 13
    f = HUD_H - 30  # the foot's roll
    body = """  <g filter="url(#shadow)">
    <path d="M8 14 H186 Q190 120 187 236 Q184 352 188 {f} H6 Q10 352 7 236 Q4 120 8 14 Z" fill="url(#paper)" filter="url(#grain)"/>
    <path d="M8 14 H186 Q190 120 187 236 Q184 352 188 {f} H6 Q10 352 7 236 Q4 120 8 14 Z" fill="url(#vignette)"
          stroke="{ink}" stroke-width="2.5" stroke-linejoin="round"/>
    <path d="M16 24 H178 Q181 120 179 236 Q177 352 180 {f1} H14 Q17 352 15 236 Q13 120 16 24 Z" fill="none"
          stroke="{gold}" stroke-width="1.6"/>
    <rect x="2" y="4" width="190" height="18" rx="9" fill="url(#roll)" stroke="{ink}" stroke-width="2"/>
    <rect x="2" y="{f2}" width="190" height="18" rx="9" fill="url(#roll)" stroke="{ink}" stroke-width="2"/>
    <circle cx="4" cy="13" r="4" fill="{gold}" stroke="{ink}" stroke-width="1.2"/>
    <circle cx="190" cy="13" r="4" fill="{gold}" stroke="{ink}" stroke-width="1.2"/>
    <circle cx="4" cy="{f3}" r="4" fill="{gold}" stroke="{ink}" stroke-width="1.2"/>
    <circle cx="190" cy="{f3}" r="4" fill="{gold}" stroke="{ink}" stroke-width="1.2"/>
  </g>
  <!-- Gold rules either side of the "hints" caption (its baseline at 52). -->
  <path d="M22 46 H54 M140 46 H172" stroke="{gold}" stroke-width="1.4"/>
  <path d="M54 43 L58 46 L54 49 L50 46 Z M140 43 L144 46 L140 49 L136 46 Z" fill="{gold}" stroke="{ink}" stroke-width="0.6"/>
  <!-- The hint icons' shelf: four shallow wells. -->
  <rect x="18" y="{shelf_y}" width="158" height="50" rx="12" fill="#8a6436" fill-opacity="0.14"
        stroke="{ink}" stroke-opacity="0.35" stroke-width="1"/>
{slots}  <!-- Where the jars stand: a faint drawing of the hint jar, seen while it is empty, and two shelves. -->
  <g transform="translate({jar_x} {jar_y})" fill="none" stroke="{ink}" stroke-opacity="0.28" stroke-width="1.4"
     stroke-dasharray="3 3">
    <path d="{jar_path}"/>
  </g>
  <path d="M{s1x0} {s1y} H{s1x1}" stroke="#8a6436" stroke-width="4" stroke-linecap="round"/>
  <path d="M{s1x0} {s1y} H{s1x1}" stroke="{gold}" stroke-width="1" stroke-opacity="0.8" stroke-linecap="round"
        transform="translate(0 -1.5)"/>
  <path d="M{s2x0} {s2y} H{s2x1}" stroke="#8a6436" stroke-width="4" stroke-linecap="round"/>
  <path d="M{s2x0} {s2y} H{s2x1}" stroke="{gold}" stroke-width="1" stroke-opacity="0.8" stroke-linecap="round"
        transform="translate(0 -1.5)"/>
  <!-- The tool rack, and an ink pot standing at its left end. -->
  <rect x="{rack_x}" y="{tray_y}" width="{rack_w}" height="66" rx="14" fill="#8a6436" fill-opacity="0.16"
        stroke="{ink}" stroke-opacity="0.4" stroke-width="1.2"/>
  <g transform="translate(24 {pot_y})" stroke="{ink}" stroke-width="1.3" stroke-linejoin="round">
    <path d="M-9 0 Q-11 -14 -6 -16 H6 Q11 -14 9 0 Z" fill="url(#pot)"/>
    <rect x="-5" y="-20" width="10" height="5" rx="1.5" fill="#2a1c12"/>
    <path d="M-5 -10 Q0 -8 5 -10" fill="none" stroke="#fff6e0" stroke-opacity="0.5"/>
    <path d="M3 -19 Q10 -34 20 -40" fill="none" stroke="#f3e6c8" stroke-width="1.6"/>
    <path d="M14 -44 Q24 -42 21 -36 Q16 -36 14 -44 Z" fill="#f8efd8"/>
  </g>
""".format(ink=INK, gold=GOLD, slots=slots, f=f, f1=f - 10, f2=f - 8, f3=f + 1, shelf_y=by(HINT_TOP) - 4, jar_x=jar_x, jar_y=jar_y,
           jar_path=JAR_PATH, s1x0=jar_x - 4, s1x1=jar_x + JAR_W + 4, s1y=jar_y + JAR_H - 1,
           s2x0=front_x - 6, s2x1=front_x + FRONT_W + 6, s2y=front_y + FRONT_H - 9,
           rack_x=bx(CX - 45) - 8, rack_w=90 + TOOL + 10, tray_y=tray_y, pot_y=tray_y + 56)
    defs = (PAPER + grain(seed=11, freq="0.04 0.06") + shadow(blur=2.5, dx=2, dy=3, alpha=0.45)
            + radial("vignette", [(0.6, "#b08a55", 0), (1, "#8a6436", 0.3)], 0.5, 0.5, 0.75)
            + linear("roll", [(0, "#c9ab78"), (0.35, "#f8efd8"), (0.7, "#e2cb9a"), (1, "#a98559")])
            + radial("well", [(0, "#8a6436", 0.0), (0.8, "#8a6436", 0.12), (1, "#4a3222", 0.3)], 0.5, 0.45, 0.6)
            + linear("pot", [(0, "#2f7c82"), (1, "#123b3e")], 1, 1))
    write("play", "hud_box", svg(HUD_W, HUD_H, "The play screen's HUD box, right-aligned with its top at y 100: a "
                                 "shelf for four hint icons, the jars' place, the tool rack and room for the options "
                                 "button at the foot.", defs, body))


def time_placard():
    w, h = 158, 84
    body = """  <g stroke="{ink}" stroke-width="1.6" fill="none">
    <path d="M30 0 V14 M128 0 V14" stroke="#8a6436" stroke-width="3"/>
    <path d="M30 0 V14 M128 0 V14" stroke="#c9ab78" stroke-width="1" stroke-dasharray="2 2"/>
  </g>
  <g filter="url(#shadow)">
    <path d="M8 12 H150 Q154 12 154 16 V62 Q154 72 144 72 H14 Q4 72 4 62 V16 Q4 12 8 12 Z" fill="url(#paper)"
          filter="url(#grain)"/>
    <path d="M8 12 H150 Q154 12 154 16 V62 Q154 72 144 72 H14 Q4 72 4 62 V16 Q4 12 8 12 Z" fill="none"
          stroke="{ink}" stroke-width="2.2"/>
  </g>
  <path d="M12 17 H146 Q149 17 149 20 V60 Q149 67 142 67 H16 Q9 67 9 60 V20 Q9 17 12 17 Z" fill="none"
        stroke="{gold}" stroke-width="1.3"/>
  <circle cx="30" cy="14" r="3" fill="{gold}" stroke="{ink}" stroke-width="1"/>
  <circle cx="128" cy="14" r="3" fill="{gold}" stroke="{ink}" stroke-width="1"/>
  <path d="M40 38 H118" stroke="{ink}" stroke-opacity="0.35" stroke-width="1"/>
  <path d="M79 35 L82 38 L79 41 L76 38 Z" fill="{gold}" stroke="{ink}" stroke-width="0.6"/>
""".format(ink=INK, gold=GOLD, teal=TEAL)
    defs = PAPER + grain(seed=9) + shadow(blur=1.6, dx=1, dy=2.5, alpha=0.45)
    write("play", "time_placard", svg(w, h, "The time placard hanging from the top right corner; the puzzle's "
                                      "name and the time are lettered on it centred at x 79, baselines 30 and 55.",
                                      defs, body))


BRUSH = """    <g transform="rotate(-40 20 20)">
      <rect x="18" y="16" width="4" height="19" rx="2" fill="url(#wood)" stroke="{ink}" stroke-width="1"/>
      <rect x="17" y="12.5" width="6" height="5" rx="1" fill="#c7cdd2" stroke="{ink}" stroke-width="1"/>
      <path d="M17 13 Q16 6 20 2.5 Q24 6 23 13 Z" fill="{teal}" stroke="{ink}" stroke-width="1"/>
      <path d="M19 11 Q19 6 20.5 4" stroke="#7fc3c4" stroke-width="1" fill="none"/>
    </g>
    <path d="M7 31 Q12 27 17 30 Q21 33 25 30" fill="none" stroke="{teal}" stroke-width="2.2" stroke-linecap="round"
          stroke-opacity="0.8"/>
"""
SPADE = """    <g transform="rotate(38 20 20)">
      <rect x="18.5" y="3" width="3" height="17" fill="url(#wood)" stroke="{ink}" stroke-width="0.9"/>
      <path d="M15.5 3.5 H24.5 Q25 1.5 22.5 1.5 H17.5 Q15 1.5 15.5 3.5 Z" fill="url(#wood)" stroke="{ink}" stroke-width="0.9"/>
      <path d="M15 19 H25 V28 Q25 34 20 37 Q15 34 15 28 Z" fill="url(#steel)" stroke="{ink}" stroke-width="1.1"/>
      <path d="M17.5 21 V29" stroke="#ffffff" stroke-opacity="0.6" stroke-width="1"/>
    </g>
    <path d="M6 33 Q11 29 16 33 Z M24 34 Q29 30 34 34 Z" fill="#d9b878" stroke="{ink}" stroke-width="0.8"/>
"""


def tool_button(name, picture, what):
    body = """  <g filter="url(#shadow)">
    <circle cx="20" cy="20" r="18" fill="url(#disc)" stroke="{ink}" stroke-width="2"/>
  </g>
  <circle cx="20" cy="20" r="15" fill="none" stroke="{gold}" stroke-width="1.2"/>
{picture}  <path d="M9 13 Q14 5 24 5" fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="1.4" stroke-linecap="round"/>
""".format(ink=INK, gold=GOLD, picture=picture.format(ink=INK, teal=TEAL))
    defs = (radial("disc", [(0, "#fffaf0"), (0.7, "#f3e6c8"), (1, "#d8b97f")])
            + linear("wood", [(0, "#c98b4e"), (1, "#7a4a26")], 1, 0)
            + linear("steel", [(0, "#e6ecef"), (1, "#8c979e")], 1, 1) + shadow(blur=1, dx=0.5, dy=1.5, alpha=0.45))
    write("play", name, svg(TOOL, TOOL, what, defs, body))


def cursor_outline():
    o = OUTLINE
    body = """  <rect x="5" y="5" width="{a}" height="{a}" rx="14" fill="none" stroke="#f5c960" stroke-width="6" stroke-opacity="0.7"
        filter="url(#glow)"/>
  <rect x="6" y="6" width="{b}" height="{b}" rx="13" fill="none" stroke="{ink}" stroke-width="3.2"/>
  <rect x="6" y="6" width="{b}" height="{b}" rx="13" fill="none" stroke="url(#gold)" stroke-width="2"/>
  <g fill="{gold}" stroke="{ink}" stroke-width="1">
    <path d="M{m} 2 L{m3} 6 L{m} 10 L{mm3} 6 Z"/>
    <path d="M{m} {e2} L{m3} {e6} L{m} {e10} L{mm3} {e6} Z"/>
  </g>
""".format(a=o - 10, b=o - 12, ink=INK, gold=GOLD, m=o / 2.0, m3=o / 2.0 + 4, mm3=o / 2.0 - 4,
           e2=o - 2, e6=o - 6, e10=o - 10)
    defs = linear("gold", [(0, "#fff0b8"), (0.5, GOLD), (1, "#a9772e")], 1, 1) + blur("glow", 2.2)
    write("play", "cursor_buttonoutline", svg(o, o, "The frame round the current tool, 11 pixels beyond its "
                                              "button on every side.", defs, body))


# The jar's glass, in a cel of JAR_W x JAR_H: a round belly, a short neck and a cork.
JAR_PATH = ("M25 14 H51 V20 Q51 23 55 25 Q71 33 71 52 Q71 74 52 76 H24 Q5 74 5 52 Q5 33 21 25 Q25 23 25 20 Z")
JAR_BODY_TOP, JAR_BODY_BOTTOM = 24, 76


def jar_back():
    def cel(i):
        level = (i + 1) / float(HINT_FRAMES)
        top = JAR_BODY_BOTTOM - level * (JAR_BODY_BOTTOM - JAR_BODY_TOP - 2)
        sparks = "".join('      <circle cx="{0:.1f}" cy="{1:.1f}" r="{2}" fill="#fffbe6" fill-opacity="0.9"/>\n'.format(
            14 + (k * 37) % 48, top + 4 + (k * 23) % max(int(JAR_BODY_BOTTOM - top - 6), 1), 1.2 + (k % 2) * 0.6)
            for k in range(2 + i * 2))
        return """    <path d="{jar}" fill="#fff6e0" fill-opacity="0.35"/>
    <g clip-path="url(#inside)">
      <rect x="0" y="{top:.1f}" width="{w}" height="{h}" fill="url(#honey)"/>
      <path d="M0 {top:.1f} Q19 {t1:.1f} 38 {top:.1f} T76 {top:.1f}" fill="none" stroke="#fff2b0" stroke-width="2"/>
      <ellipse cx="38" cy="{top:.1f}" rx="40" ry="9" fill="url(#glowfill)"/>
{sparks}    </g>
    <path d="{jar}" fill="url(#glass)" stroke="{ink}" stroke-width="2" stroke-linejoin="round"/>
    <path d="M13 40 Q9 52 13 64" fill="none" stroke="#ffffff" stroke-opacity="0.75" stroke-width="3" stroke-linecap="round"/>
    <path d="M62 46 Q64 54 61 62" fill="none" stroke="#ffffff" stroke-opacity="0.4" stroke-width="2" stroke-linecap="round"/>
    <rect x="22" y="4" width="32" height="12" rx="3" fill="url(#cork)" stroke="{ink}" stroke-width="1.8"/>
    <path d="M26 8 H50" stroke="#f0d7a2" stroke-width="1" stroke-opacity="0.7"/>
    <path d="M24 19 H52" stroke="{gold}" stroke-width="2.4"/>
    <path d="M24 19 H52" stroke="{ink}" stroke-width="0.8" stroke-opacity="0.5" transform="translate(0 1.6)"/>
""".format(jar=JAR_PATH, top=top, t1=top - 3, w=JAR_W, h=JAR_H, sparks=sparks, ink=INK, gold=GOLD)
    cel.count = HINT_FRAMES
    defs = ('    <clipPath id="inside"><path d="{0}"/></clipPath>\n'.format(JAR_PATH)
            + linear("honey", [(0, "#ffd86b"), (0.5, GOLD), (1, "#b9822c")])
            + radial("glowfill", [(0, "#fff6c4", 0.8), (1, "#fff6c4", 0)], 0.5, 0.5, 0.5)
            + linear("glass", [(0, "#ffffff", 0.18), (0.5, "#cfe8ef", 0.08), (1, "#7fb6cc", 0.22)], 1, 0)
            + linear("cork", [(0, "#d9a866"), (1, "#8f5f32")]))
    write("play", "jar_back", svg(JAR_W * HINT_FRAMES, JAR_H,
                                  "The hint jar, %d cels of %d x %d: cel k holds (k + 1) fifths of golden light; "
                                  "an empty jar is not drawn." % (HINT_FRAMES, JAR_W, JAR_H),
                                  defs, strip(cel, JAR_W, JAR_H)))


FRONT_PATH = "M20 12 H44 V18 Q58 24 58 44 Q58 68 42 70 H22 Q6 68 6 44 Q6 24 20 18 Z"


def jar_front():
    last = MISTAKE_FRAMES - 1

    def cel(i):
        level = i / float(last)
        bottom, top_inner = 70, 20
        top = bottom - level * (bottom - top_inner)
        cracks = ""
        if i >= last - 3:
            cracks += '    <path d="M46 26 L41 33 L45 37 L39 45" fill="none" stroke="#fff6e0" stroke-width="1.3" stroke-opacity="0.9"/>\n'
        if i >= last - 1:
            cracks += '    <path d="M14 36 L20 42 L16 48 L22 55" fill="none" stroke="#fff6e0" stroke-width="1.3" stroke-opacity="0.9"/>\n'
        if i == last:
            cracks += ('    <path d="M30 12 L33 3 M36 12 L42 5 M26 12 L21 5" stroke="#e07a5f" stroke-width="2" '
                       'stroke-linecap="round"/>\n')
        bubbles = "".join('      <circle cx="{0}" cy="{1:.1f}" r="{2}" fill="none" stroke="#ffd2c2" stroke-width="0.9"/>\n'.format(
            16 + (k * 13) % 32, min(top + 5 + (k * 7) % 18, bottom - 4), 1.5 + k % 2) for k in range(i // 2))
        liquid = ""
        if i > 0:
            liquid = """      <rect x="0" y="{top:.1f}" width="{w}" height="{h}" fill="url(#wine)"/>
      <path d="M0 {top:.1f} Q16 {t1:.1f} 32 {top:.1f} T64 {top:.1f}" fill="none" stroke="#f4a48c" stroke-width="1.6"/>
{bubbles}""".format(top=top, t1=top - 2.5, w=FRONT_W, h=FRONT_H, bubbles=bubbles)
        shake = "rotate(%.1f 32 44)" % ((-2.5 if i % 2 else 2.5) if i >= last - 2 else 0)
        return """    <g transform="{shake}">
    <path d="{jar}" fill="#fff6e0" fill-opacity="0.3"/>
    <g clip-path="url(#finside)">
{liquid}    </g>
    <path d="{jar}" fill="url(#fglass)" stroke="{ink}" stroke-width="2" stroke-linejoin="round"/>
{cracks}    <path d="M12 34 Q9 44 12 56" fill="none" stroke="#ffffff" stroke-opacity="0.7" stroke-width="2.6" stroke-linecap="round"/>
    <path d="M18 4 H46 Q48 4 48 6 V13 H16 V6 Q16 4 18 4 Z" fill="url(#wax)" stroke="{ink}" stroke-width="1.6"/>
    <circle cx="32" cy="9" r="3" fill="#8f3a28" stroke="#f4a48c" stroke-width="0.6"/>
    <path d="M19 16 H45" stroke="{gold}" stroke-width="2"/>
    </g>
""".format(shake=shake, jar=FRONT_PATH, liquid=liquid, cracks=cracks, ink=INK, gold=GOLD)
    cel.count = MISTAKE_FRAMES
    defs = ('    <clipPath id="finside"><path d="{0}"/></clipPath>\n'.format(FRONT_PATH)
            + linear("wine", [(0, "#e07a5f"), (0.6, "#b5523b"), (1, "#7a2e1f")])
            + linear("fglass", [(0, "#ffffff", 0.2), (0.5, "#f4dcd0", 0.08), (1, "#b5523b", 0.2)], 1, 0)
            + linear("wax", [(0, "#c7604a"), (1, "#7a2e1f")]))
    write("play", "jar_front", svg(FRONT_W * MISTAKE_FRAMES, FRONT_H,
                                   "The mistake jar, %d cels of %d x %d: cel 0 empty, the last full, cracked and "
                                   "shaking; the jar stands on the cel's bottom 10 pixels less 2, where its caption "
                                   "begins." % (MISTAKE_FRAMES, FRONT_W, FRONT_H), defs, strip(cel, FRONT_W, FRONT_H)))


def hint_buttons():
    states = {"": ("#ffe9a8", "#e9b44c", "#a9772e", INK, 0, False),
              "Over": ("#fff6d0", "#f5c960", "#c08a36", INK, 0, True),
              "Down": ("#e9c46a", "#c9973a", "#8a5f22", INK, 1, False),
              "Disabled": ("#e6e1d8", "#c4bcae", "#948b7d", "#8a8172", 0, False)}
    for state, (light, mid, dark, ink, shift, glow) in states.items():
        halo = ('  <circle cx="21" cy="21" r="17" fill="none" stroke="#fff0b0" stroke-width="5" filter="url(#glow)"/>\n'
                if glow else "")
        body = """{halo}  <g transform="translate({s} {s})" filter="url(#shadow)">
    <circle cx="20" cy="20" r="17" fill="url(#medal)" stroke="{ink}" stroke-width="2"/>
    <circle cx="20" cy="20" r="13.5" fill="none" stroke="{dark}" stroke-width="1.2"/>
    <circle cx="18" cy="18" r="7" fill="#dff0f4" fill-opacity="0.85" stroke="{ink}" stroke-width="2.2"/>
    <path d="M14.5 16 Q16 13.5 19 13.5" fill="none" stroke="#ffffff" stroke-width="1.6" stroke-linecap="round"/>
    <path d="M23 23 L29 29" stroke="{ink}" stroke-width="4.4" stroke-linecap="round"/>
    <path d="M23.5 23.5 L28.5 28.5" stroke="{dark}" stroke-width="2" stroke-linecap="round"/>
    <path d="M8 14 Q11 7 19 5" fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="1.4" stroke-linecap="round"/>
  </g>
""".format(halo=halo, s=shift, ink=ink, dark=dark)
        defs = (radial("medal", [(0, light), (0.65, mid), (1, dark)]) + shadow(blur=1, dx=0.5, dy=1.5, alpha=0.45)
                + blur("glow", 1.8))
        write("play", "Hint" + state, svg(HINT_W, HINT_H, "A hint, a gold medallion with a magnifying glass, in "
                                          "the HUD's row of four (45 pixels apart). State: %s." % (state or "Up"),
                                          defs, body))


# ---------------------------------------------------------------------------------------------
# The grids.

def grid(n):
    c = CELL[n]
    side = n * c
    size = side + 2 * GRID_BORDER
    b = GRID_BORDER
    lines = []
    for k in range(1, n):
        major = k % 5 == 0
        p = b + k * c
        style = 'stroke="{0}" stroke-opacity="{1}" stroke-width="{2}"'.format(INK, 0.7 if major else 0.28,
                                                                             1.6 if major else 1)
        lines.append('    <path d="M{0} {1} V{2} M{1} {0} H{2}" {3}/>\n'.format(p, b, b + side, style))
    body = """  <rect x="0.5" y="0.5" width="{s1}" height="{s1}" rx="4" fill="{ink}"/>
  <rect x="1.6" y="1.6" width="{s3}" height="{s3}" rx="3" fill="none" stroke="url(#frame)" stroke-width="2.2"/>
  <rect x="{b}" y="{b}" width="{side}" height="{side}" fill="url(#cells)" filter="url(#grain)"/>
  <rect x="{b}" y="{b}" width="{side}" height="{side}" fill="url(#vignette)"/>
{lines}  <rect x="{b}" y="{b}" width="{side}" height="{side}" fill="none" stroke="{ink}" stroke-width="1.2"/>
""".format(s1=size - 1, s3=size - 3.2, ink=INK, b=b, side=side, lines="".join(lines))
    defs = (linear("cells", [(0, "#fbf3df"), (1, "#f1e2bf")]) + grain(seed=20 + n, freq="0.03 0.045", strength="0.22")
            + radial("vignette", [(0.7, "#b08a55", 0), (1, "#8a6436", 0.16)], 0.5, 0.5, 0.72)
            + linear("frame", [(0, "#fff0b8"), (0.5, GOLD), (1, "#a9772e")], 1, 1))
    write("grid", "Grid%d" % n, svg(size, size, "The %d x %d grid, %d-pixel cells inside a %d-pixel frame; every "
                                    "fifth line inked darker." % (n, n, c, b), defs, body))


def grid_highlights(n):
    c = CELL[n]
    r = max(c * 0.12, 2)
    inset = max(c * 0.06, 1.5)
    w = c - 2 * inset
    sw = max(c / 20.0, 1.2)
    brush = """  <rect x="{i}" y="{i}" width="{w}" height="{w}" rx="{r}" fill="{teal}" fill-opacity="0.42"/>
  <rect x="{i}" y="{i}" width="{w}" height="{w}" rx="{r}" fill="none" stroke="#f5c960" stroke-width="{sw}"/>
  <path d="M{a} {m} Q{m} {b2} {z} {m}" fill="none" stroke="{cream}" stroke-opacity="0.55" stroke-width="{sw2}"
        stroke-linecap="round"/>
""".format(i=inset, w=w, r=r, teal=TEAL, sw=sw, cream=CREAM, a=c * 0.3, m=c * 0.5, b2=c * 0.32, z=c * 0.7,
           sw2=max(c / 12.0, 1.2))
    write("grid", "Grid%dHighlight" % n, svg(c, c, "The brush's highlight of one %d-pixel cell: a teal wash "
                                             "rimmed in gold." % c, "", brush))
    k = c * 0.3
    spade = """  <rect x="{i}" y="{i}" width="{w}" height="{w}" rx="{r}" fill="#b5523b" fill-opacity="0.3"/>
  <rect x="{i}" y="{i}" width="{w}" height="{w}" rx="{r}" fill="none" stroke="#f5c960" stroke-width="{sw}"/>
  <path d="M{k0} {k0} L{k1} {k1} M{k1} {k0} L{k0} {k1}" stroke="{ink}" stroke-width="{x1}" stroke-linecap="round"
        stroke-opacity="0.7"/>
  <path d="M{k0} {k0} L{k1} {k1} M{k1} {k0} L{k0} {k1}" stroke="#fff6e0" stroke-width="{x2}" stroke-linecap="round"/>
""".format(i=inset, w=w, r=r, sw=sw, ink=INK, k0=k, k1=c - k, x1=max(c / 8.0, 2.2), x2=max(c / 16.0, 1))
    write("grid", "Grid%dHighlightX" % n, svg(c, c, "The spade's highlight of one %d-pixel cell: a brick wash "
                                              "with a cross." % c, "", spade))


def grid_numbers():
    """20 columns (lengths 1 to 20), 12 rows: for grid sizes 5, 10, 15, 20 the plain, highlighted
    and satisfied clue. A number sits on a small parchment tab so it reads on any scenery."""
    s = NUMBER_CEL
    looks = [  # tab top, tab bottom, tab opacity, border, digits, digit opacity
        ("#fbf3df", "#ead6a9", 0.95, INK, INK, 1.0),
        ("#fff0b8", "#f5c960", 1.0, TEAL, TEAL, 1.0),
        ("#efe6d2", "#dccfb4", 0.7, "#8a8172", "#9c9282", 0.85),
    ]
    defs = "".join(linear("tab%d" % v, [(0, t), (1, b)]) for v, (t, b, _, _, _, _) in enumerate(looks))
    body = []
    for row in range(12):
        variant = row % 3
        top, bottom, alpha, border, digits, dalpha = looks[variant]
        for col in range(20):
            x, y = col * s, row * s
            text = str(col + 1)
            size = 13 if len(text) == 1 else 11.5
            spacing = "0" if len(text) == 1 else "-0.6"
            body.append(
                '  <g transform="translate({x} {y})">\n'
                '    <rect x="1" y="1" width="{w}" height="{w}" rx="4" fill="url(#tab{v})" fill-opacity="{a}" '
                'stroke="{bd}" stroke-width="1" stroke-opacity="{ba}"/>\n'
                '    <text x="{m}" y="{base}" text-anchor="middle" font-family="DejaVu Sans Condensed" font-weight="bold" '
                'font-size="{fs}" letter-spacing="{ls}" fill="{d}" fill-opacity="{da}">{t}</text>\n'
                '{strike}  </g>\n'.format(
                    x=x, y=y, w=s - 2, v=variant, a=alpha, bd=border, ba=0.8 if variant != 2 else 0.5, m=s / 2.0,
                    base=s / 2.0 + size * 0.36, fs=size, ls=spacing, d=digits, da=dalpha, t=text,
                    strike=('    <path d="M4 {0} L{1} {2}" stroke="#6f9e4f" stroke-width="1.3" stroke-opacity="0.8"/>\n'
                            .format(s - 5, s - 4, 5) if variant == 2 else "")))
    write("grid", "GridNumbers", svg(20 * s, 12 * s, "The clue numbers, %d x %d cels: column = length - 1; rows "
                                     "for grid sizes 5, 10, 15, 20, each plain, highlighted (the line under the "
                                     "pointer) and satisfied (struck in green)." % (s, s), defs, "".join(body)))


def small_grid(n):
    size = SMALL_INNER + 2 * SMALL_BORDER
    c = SMALL_INNER / float(n)
    b = SMALL_BORDER
    lines = "".join('  <path d="M{0:.2f} {1} V{2} M{1} {0:.2f} H{2}" stroke="{3}" stroke-opacity="{4}" stroke-width="{5}"/>\n'
                    .format(b + k * c, b, b + SMALL_INNER, INK, 0.6 if k % 5 == 0 else 0.2, 1 if k % 5 == 0 else 0.7)
                    for k in range(1, n))
    body = """  <rect x="0" y="0" width="{s}" height="{s}" rx="2" fill="{ink}"/>
  <rect x="{b}" y="{b}" width="{i}" height="{i}" fill="url(#cells)" filter="url(#grain)"/>
{lines}  <rect x="1" y="1" width="{s2}" height="{s2}" rx="1.5" fill="none" stroke="{gold}" stroke-width="1"/>
""".format(s=size, s2=size - 2, ink=INK, b=b, i=SMALL_INNER, lines=lines, gold=GOLD)
    defs = linear("cells", [(0, "#fbf3df"), (1, "#eedcb4")]) + grain(seed=40 + n, freq="0.04", strength="0.2")
    write("grid", "SmallGrid%d" % n, svg(size, size, "The puzzle selection's preview frame of a %d x %d puzzle: "
                                         "%s-pixel cells in a 3-pixel border." % (n, n, ("%g" % c)), defs, body))


def cell_tiles(n):
    """The cells' own pictures, for the cell scripts: a brushed solid cell, a dug hole, and the
    two mistakes (a hole brushed, a solid cell dug), each one cell in size."""
    c = CELL[n]
    i = max(c * 0.05, 1)
    w = c - 2 * i
    r = max(c * 0.14, 2)
    sw = max(c / 22.0, 0.9)
    wobble = "M{a} {b} Q{m} {b2} {z} {b} L{z} {z2} Q{m} {z3} {a} {z2} Z".format(
        a=i, b=i, m=c / 2.0, b2=i - c * 0.04, z=c - i, z2=c - i, z3=c - i + c * 0.04)
    solid = """  <path d="{p}" fill="url(#paint)" stroke="{ink}" stroke-width="{sw}" stroke-linejoin="round"/>
  <path d="M{h0} {h1} Q{m} {h2} {h3} {h1}" fill="none" stroke="#9fd0e6" stroke-opacity="0.55" stroke-width="{hw}"
        stroke-linecap="round"/>
  <path d="M{h0} {g1} Q{m} {g2} {h3} {g1}" fill="none" stroke="#0f3538" stroke-opacity="0.35" stroke-width="{hw}"
        stroke-linecap="round"/>
""".format(p=wobble, ink=INK, sw=sw, h0=c * 0.22, h1=c * 0.3, m=c * 0.5, h2=c * 0.2, h3=c * 0.78, g1=c * 0.72,
           g2=c * 0.8, hw=max(c / 14.0, 1))
    defs = linear("paint", [(0, "#2f7c82"), (0.6, TEAL), (1, "#164649")], 1, 1)
    write("grid", "Tile%d" % n, svg(c, c, "A brushed cell of the %d grid: teal ink laid on with a brush." % n,
                                     defs, solid))
    hole = """  <path d="M{a} {b} L{z} {y} M{z} {b} L{a} {y}" stroke="#a98559" stroke-width="{w1}" stroke-linecap="round"/>
  <path d="M{a} {b} L{z} {y} M{z} {b} L{a} {y}" stroke="#d9b878" stroke-width="{w2}" stroke-linecap="round"/>
""".format(a=c * 0.34, b=c * 0.34, z=c * 0.66, y=c * 0.66, w1=max(c / 9.0, 1.8), w2=max(c / 20.0, 0.8))
    write("grid", "Hole%d" % n, svg(c, c, "A dug cell of the %d grid: a small cross scratched in the sand "
                                    "colour." % n, "", hole))
    cross = """  <path d="M{a} {a} L{z} {z} M{z} {a} L{a} {z}" stroke="#fff6e0" stroke-width="{w1}" stroke-linecap="round"/>
  <path d="M{a} {a} L{z} {z} M{z} {a} L{a} {z}" stroke="#b5523b" stroke-width="{w2}" stroke-linecap="round"/>
""".format(a=c * 0.28, z=c * 0.72, w1=max(c / 6.0, 3), w2=max(c / 11.0, 1.8))
    write("grid", "TileWrong%d" % n, svg(c, c, "A solid cell of the %d grid dug by mistake: brushed anyway, "
                                         "with a brick cross." % n, defs, solid + cross))
    blot = """  <circle cx="{m}" cy="{m}" r="{r}" fill="#e07a5f" fill-opacity="0.35"/>
""".format(m=c / 2.0, r=c * 0.36) + cross
    write("grid", "HoleWrong%d" % n, svg(c, c, "A hole of the %d grid brushed by mistake: a brick cross on a "
                                         "coral blot." % n, "", blot))


def play_background():
    """The play screen's page when a set's script brings no scenery of its own: a journal page.
    The grid and its clues take the middle and the top and left margins, the HUD the right, so
    the page keeps its ornament to the free corner at the top left."""
    body = """  <rect width="800" height="600" fill="#5a3d28"/>
  <path d="M6 8 Q200 -2 400 10 Q600 -2 794 8 V592 Q600 602 400 590 Q200 602 6 592 Z" fill="url(#page)" filter="url(#grain)"/>
  <g filter="url(#bleed)" opacity="0.5">
    <ellipse cx="120" cy="560" rx="260" ry="60" fill="#6f9e4f"/>
    <ellipse cx="520" cy="590" rx="300" ry="40" fill="#9fd0e6"/>
    <ellipse cx="640" cy="40" rx="260" ry="70" fill="#9fd0e6" opacity="0.7"/>
    <ellipse cx="60" cy="260" rx="80" ry="200" fill="#e6c98f" opacity="0.6"/>
  </g>
  <g stroke="#4a3222" stroke-opacity="0.07" stroke-width="1">
{rules}  </g>
  <rect x="388" y="6" width="24" height="588" fill="url(#gutter)"/>
  <g transform="translate(96 96)" stroke="{ink}" stroke-linejoin="round">
    <circle r="70" fill="#f3e6c8" fill-opacity="0.7" stroke-width="1.5"/>
    <circle r="62" fill="none" stroke="{gold}" stroke-width="2"/>
    <circle r="56" fill="none" stroke-width="0.8" stroke-dasharray="3 4"/>
    <path d="M0 -50 L9 -9 L50 0 L9 9 L0 50 L-9 9 L-50 0 L-9 -9 Z" fill="{gold}" stroke-width="1.4"/>
    <path d="M0 -50 L9 -9 L0 0 Z M50 0 L9 9 L0 0 Z M0 50 L-9 9 L0 0 Z M-50 0 L-9 -9 L0 0 Z" fill="#a9772e" stroke-width="1"/>
    <path d="M-30 -30 L-5 -5 M30 -30 L5 -5 M30 30 L5 5 M-30 30 L-5 5" stroke="{teal}" stroke-width="3" stroke-linecap="round"/>
    <circle r="5" fill="{teal}" stroke-width="1.2"/>
    <text x="0" y="-56" text-anchor="middle" font-family="DejaVu Serif" font-weight="bold" font-size="12" fill="{ink}"
          stroke="none">N</text>
  </g>
""".format(ink=INK, gold=GOLD, teal=TEAL,
           rules="".join('    <path d="M14 %d H786"/>\n' % y for y in range(40, 590, 28)))
    defs = (radial("page", [(0, "#faf1da"), (0.7, "#f1e2c0"), (1, "#d8bb86")], 0.5, 0.5, 0.75)
            + linear("gutter", [(0, "#8a6436", 0), (0.5, "#8a6436", 0.3), (1, "#8a6436", 0)], 1, 0)
            + grain(seed=31, freq="0.012 0.02", strength="0.4") + blur("bleed", 18))
    write("play", "PlayBackground", svg(800, 600, "The play screen's page for sets without scenery of their own.",
                                        defs, body))


def play_pictures():
    play_background()
    hud_box()
    time_placard()
    tool_button("brushcursor_button", BRUSH, "The brush tool's button: a teal-tipped brush on a parchment disc.")
    tool_button("shovelcursor_button", SPADE, "The spade tool's button: a little spade in a heap of sand.")
    cursor_outline()
    jar_back()
    jar_front()
    hint_buttons()
    for n in CELL:
        grid(n)
        grid_highlights(n)
        small_grid(n)
        cell_tiles(n)
    grid_numbers()


def main():
    play_pictures()


if __name__ == "__main__":
    main()
