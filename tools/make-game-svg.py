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

from PIL import ImageFont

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
# The cells of a grid of each size. The 15 and 20 grids stand at (200, 200): their frames end
# at 566 (the cells and the 6-pixel frame), clear of the screen's bottom and of the HUD box.
CELL = {5: 69, 10: 38, 15: 24, 20: 18}
GRID_BORDER = 6        # the grid's picture is drawn 6 pixels up and left of its first cell
NUMBER_CEL = 18        # the clue numbers' cels: no larger than the smallest cell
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
# 152, "mistakes" 10 below the mistake jar. The paper (194 wide) stands in the middle of the
# picture, which is HUD_PAD wider on each side: so it keeps off the screen's right edge, and
# everything placed from cx moves with it.

PAPER_W, HUD_H = 194, 492
HUD_PAD = 12
HUD_W = PAPER_W + 2 * HUD_PAD
HUD_X, HUD_Y = 800 - HUD_W, 100
CX = HUD_X + HUD_W // 2
TOOL = 40                       # tool button side
OUTLINE = TOOL + 22
HINT_W, HINT_H = 42, 42
HINT_TOP = 160
JAR_W, JAR_H = 76, 78           # the hint jar's cel; its top at 220
FRONT_W, FRONT_H = 64, 84       # the mistake jar's cel; the last 12 pixels are room for the caption
JAR_FRONT_DX = (JAR_W - FRONT_W) // 2
JAR_FRONT_DY = 80


def hud_box():
    def bx(screen_x):  # the paper's own coordinates
        return screen_x - HUD_X - HUD_PAD

    def by(screen_y):
        return screen_y - HUD_Y
    slots = "".join(
        '    <circle cx="{0}" cy="{1}" r="19" fill="#c9a86e" stroke="{ink}" stroke-width="1" stroke-opacity="0.5"/>\n'
        '    <circle cx="{0}" cy="{1}" r="19" fill="url(#well)"/>\n'.format(
            bx(800 - 67 - HUD_W // 2 + 45 * s), by(HINT_TOP + HINT_H / 2.0), ink=INK) for s in range(4))
    jar_x, jar_y = bx(CX - JAR_W // 2), by(220)
    front_x, front_y = jar_x + JAR_FRONT_DX, jar_y + JAR_FRONT_DY
    tray_y = by(444) - 13
    f = HUD_H - 30  # the foot's roll
    body = """<g transform="translate({pad} 0)">
  <g filter="url(#shadow)">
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
  <!-- The hint icons' shelf, across the whole box (the outer icons reach past the gold rule),
       with four shallow wells. -->
  <rect x="5" y="{shelf_y}" width="184" height="52" rx="10" fill="url(#plank)" stroke="{ink}" stroke-width="1.6"/>
  <path d="M12 {shelf_hi} H182" stroke="#fff6e0" stroke-opacity="0.6" stroke-width="1.2" stroke-linecap="round"/>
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
  <!-- The tool rack across the box, and an ink pot standing in the middle between the tools
       (their buttons are centred 45 pixels either side of the box's middle), its quill
       upright so that it stays clear of both buttons and their outline. -->
  <rect x="5" y="{tray_y}" width="184" height="66" rx="12" fill="url(#plank)" stroke="{ink}" stroke-width="1.6"/>
  <path d="M12 {tray_hi} H182" stroke="#fff6e0" stroke-opacity="0.6" stroke-width="1.2" stroke-linecap="round"/>
  <g transform="translate({pot_x} {pot_y})" stroke="{ink}" stroke-width="1.3" stroke-linejoin="round">
    <path d="M-9 0 Q-11 -14 -6 -16 H6 Q11 -14 9 0 Z" fill="url(#pot)"/>
    <rect x="-5" y="-20" width="10" height="5" rx="1.5" fill="#2a1c12"/>
    <path d="M-5 -10 Q0 -8 5 -10" fill="none" stroke="#fff6e0" stroke-opacity="0.5"/>
    <path d="M2 -19 Q5 -27 8 -33" fill="none" stroke="#f3e6c8" stroke-width="1.6"/>
    <path d="M8 -31 Q3 -38 9 -47 Q14 -38 8 -31 Z" fill="#f8efd8"/>
  </g>
</g>
""".format(pad=HUD_PAD, ink=INK, gold=GOLD, slots=slots, f=f, f1=f - 10, f2=f - 8, f3=f + 1, shelf_y=by(HINT_TOP) - 5, shelf_hi=by(HINT_TOP) - 2, jar_x=jar_x, jar_y=jar_y,
           jar_path=JAR_PATH, s1x0=jar_x - 4, s1x1=jar_x + JAR_W + 4, s1y=jar_y + JAR_H - 1,
           s2x0=front_x - 6, s2x1=front_x + FRONT_W + 6, s2y=front_y + FRONT_H - 13,
           tray_y=tray_y, tray_hi=tray_y + 3, pot_x=bx(CX), pot_y=tray_y + 50)
    defs = (PAPER + grain(seed=11, freq="0.04 0.06") + shadow(blur=2.5, dx=2, dy=3, alpha=0.45)
            + radial("vignette", [(0.6, "#b08a55", 0), (1, "#8a6436", 0.3)], 0.5, 0.5, 0.75)
            + linear("roll", [(0, "#c9ab78"), (0.35, "#f8efd8"), (0.7, "#e2cb9a"), (1, "#a98559")])
            + linear("plank", [(0, "#e2c690"), (0.5, "#d3b378"), (1, "#b9955c")])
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
""".format(ink=INK, gold=GOLD)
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
                                   "shaking; the jar stands 14 pixels above the cel's bottom, where its caption "
                                   "begins." % (MISTAKE_FRAMES, FRONT_W, FRONT_H), defs, strip(cel, FRONT_W, FRONT_H)))


def hint_buttons():
    states = {"Up": ("#ffe9a8", "#e9b44c", "#a9772e", INK, 0, False),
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
                                          "the HUD's row of four (45 pixels apart). State: %s." % state,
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
  <path d="M{a} {y0} L{z} {y1}" fill="none" stroke="{cream}" stroke-opacity="0.55" stroke-width="{sw2}"
        stroke-linecap="round"/>
""".format(i=inset, w=w, r=r, teal=TEAL, sw=sw, cream=CREAM, a=c * 0.3, y0=c * 0.62, z=c * 0.7, y1=c * 0.38,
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
            size = 12.5 if len(text) == 1 else 10.5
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
    sw = max(c / 22.0, 0.9)
    wobble = "M{a} {b} Q{m} {b2} {z} {b} L{z} {z2} Q{m} {z3} {a} {z2} Z".format(
        a=i, b=i, m=c / 2.0, b2=i - c * 0.04, z=c - i, z2=c - i, z3=c - i + c * 0.04)
    solid = """  <path d="{p}" fill="url(#paint)" stroke="{ink}" stroke-width="{sw}" stroke-linejoin="round"/>
  <path d="M{a0} {a1} L{a2} {a3} M{b0} {b1} L{b2} {b3}" fill="none" stroke="#7fc3c4" stroke-opacity="0.45"
        stroke-width="{hw}" stroke-linecap="round"/>
  <path d="M{c0} {c1} L{c2} {c3}" fill="none" stroke="#0f3538" stroke-opacity="0.3" stroke-width="{hw}"
        stroke-linecap="round"/>
""".format(p=wobble, ink=INK, sw=sw, a0=c * 0.2, a1=c * 0.4, a2=c * 0.6, a3=c * 0.22, b0=c * 0.36, b1=c * 0.62,
           b2=c * 0.8, b3=c * 0.42, c0=c * 0.3, c1=c * 0.82, c2=c * 0.8, c3=c * 0.66, hw=max(c / 12.0, 1))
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


# The plain page's ornament.
PLAY_COMPASS = """  <g transform="translate(96 96)" stroke="{ink}" stroke-linejoin="round">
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
""".format(ink=INK, gold=GOLD, teal=TEAL)

# Each country's page: its watercolour washes (colour, centre, radii).
WASHES = {
    None: [("#6f9e4f", 120, 560, 260, 60), ("#9fd0e6", 520, 590, 300, 40), ("#9fd0e6", 640, 40, 260, 70),
           ("#e6c98f", 60, 260, 80, 200)],
    "meadow": [("#6f9e4f", 120, 570, 300, 70), ("#a8cf7a", 500, 600, 320, 50), ("#9fd0e6", 600, 30, 300, 70),
               ("#6f9e4f", 40, 300, 70, 220)],
    "coast": [("#3f88a8", 160, 580, 320, 60), ("#9fd0e6", 560, 600, 300, 50), ("#9fd0e6", 620, 30, 300, 80),
              ("#a98559", 40, 320, 70, 220)],
    "dunes": [("#e6c98f", 160, 580, 320, 70), ("#e9b44c", 520, 600, 300, 50), ("#f6c987", 620, 30, 300, 80),
              ("#d9a866", 40, 320, 70, 220)],
    "peaks": [("#b8c6d8", 160, 580, 320, 70), ("#f4f8fb", 520, 600, 300, 60), ("#c7ddf0", 620, 30, 300, 80),
              ("#4f7a3a", 40, 320, 60, 220)],
    "spires": [("#6b5b95", 160, 580, 320, 70), ("#4f7a3a", 520, 600, 300, 50), ("#6b5b95", 620, 30, 300, 80),
               ("#1d2340", 40, 320, 60, 220)],
    "curios": [("#8f5f32", 160, 580, 320, 70), ("#e9b44c", 520, 600, 300, 50), ("#b08a55", 620, 30, 300, 80),
               ("#6b5b95", 40, 320, 60, 220)],
    "festival": [("#e07a5f", 160, 580, 320, 70), ("#e9b44c", 520, 600, 300, 50), ("#3a3670", 620, 30, 300, 80),
                 ("#e07a5f", 40, 320, 60, 220)],
}


def play_background(country=None):
    """The play screen's page: a journal page washed in the country's colours, with the
    country's medallion in the one corner the game leaves free (the grid and its clues take
    the middle and the top and left margins, the HUD the right); without a country, a compass."""
    washes = "".join('    <ellipse cx="{1}" cy="{2}" rx="{3}" ry="{4}" fill="{0}"/>\n'.format(*w) for w in WASHES[country])
    ornament = PLAY_COMPASS
    extra_defs = ""
    if country:
        extra_defs, medal = medallion(country, VIGNETTES[country], "Up")
        ornament = '  <g transform="translate(10 8) scale(1.3)">\n{0}  </g>\n'.format(medal)
    body = """  <rect width="800" height="600" fill="#5a3d28"/>
  <path d="M6 8 Q200 -2 400 10 Q600 -2 794 8 V592 Q600 602 400 590 Q200 602 6 592 Z" fill="url(#page)" filter="url(#grain)"/>
  <g filter="url(#bleed)" opacity="0.45">
{washes}  </g>
  <g stroke="#4a3222" stroke-opacity="0.07" stroke-width="1">
{rules}  </g>
  <rect x="388" y="6" width="24" height="588" fill="url(#gutter)"/>
{ornament}""".format(washes=washes, ornament=ornament,
           rules="".join('    <path d="M14 %d H786"/>\n' % y for y in range(40, 590, 28)))
    defs = (radial("page", [(0, "#faf1da"), (0.7, "#f1e2c0"), (1, "#d8bb86")], 0.5, 0.5, 0.75)
            + linear("gutter", [(0, "#8a6436", 0), (0.5, "#8a6436", 0.3), (1, "#8a6436", 0)], 1, 0)
            + grain(seed=31, freq="0.012 0.02", strength="0.4") + blur("bleed", 18) + extra_defs)
    if country:
        write("play", "play_" + country, svg(800, 600, "The play screen's page in %s." % VIGNETTES[country][0], defs,
                                             body))
    else:
        write("play", "PlayBackground", svg(800, 600, "The play screen's page for sets without scenery of their "
                                            "own.", defs, body))



def tool_cursors():
    """The tools as the pointer while over the grid (the cursor scripts move them): the brush's
    tip and the spade's blade at the picture's bottom left corner, where the pointer is."""
    defs = (linear("wood", [(0, "#c98b4e"), (1, "#7a4a26")], 1, 0) + linear("steel", [(0, "#e6ecef"), (1, "#8c979e")], 1, 1)
            + shadow(blur=1.2, dx=2, dy=2, alpha=0.4))
    brush = """  <g filter="url(#shadow)" stroke="{ink}" stroke-linejoin="round">
    <g transform="rotate(45 4 44)">
      <path d="M1.5 44 Q0 34 4 28 Q8 34 6.5 44 Z" fill="{teal}" stroke-width="1.3"/>
      <path d="M3 40 Q3 34 4.5 31" fill="none" stroke="#7fc3c4" stroke-width="1.1"/>
      <rect x="0.5" y="20" width="7" height="8.5" rx="1.2" fill="#c7cdd2" stroke-width="1.2"/>
      <path d="M0.5 23 H7.5" stroke="#8c979e" stroke-width="1"/>
      <path d="M1.2 -10 H6.8 L6 20 H2 Z" fill="url(#wood)" stroke-width="1.2"/>
      <path d="M2.8 -8 V18" stroke="#f0c48a" stroke-width="0.9" stroke-opacity="0.8"/>
    </g>
  </g>
""".format(ink=INK, teal=TEAL)
    write("play", "BrushCursor", svg(48, 48, "The brush following the pointer over the grid; its tip at (2, 46).",
                                     defs, brush))
    spade = """  <g filter="url(#shadow)" stroke="{ink}" stroke-linejoin="round">
    <g transform="rotate(45 6 42)">
      <path d="M0 28 H12 V38 Q12 45 6 48 Q0 45 0 38 Z" fill="url(#steel)" stroke-width="1.4"/>
      <path d="M3 30 V40" stroke="#ffffff" stroke-opacity="0.6" stroke-width="1.2"/>
      <rect x="4.3" y="4" width="3.4" height="25" fill="url(#wood)" stroke-width="1.1"/>
      <path d="M1 4 H11 Q11.5 0 8.5 0 H3.5 Q0.5 0 1 4 Z" fill="url(#wood)" stroke-width="1.1"/>
    </g>
  </g>
""".format(ink=INK)
    write("play", "ShovelCursor", svg(48, 48, "The spade following the pointer over the grid; its blade's point at "
                                      "(1, 47).", defs, spade))


def tutorial_pictures():
    """For the tutorial's pages: the mouse with its left or right button marked, and an arrow
    that points down at what the text speaks of."""
    for side in ("Left", "Right"):
        body = """  <g filter="url(#shadow)" stroke="{ink}" stroke-width="1.8" stroke-linejoin="round">
    <path d="M20 4 Q34 4 34 20 V38 Q34 52 20 52 Q6 52 6 38 V20 Q6 4 20 4 Z" fill="url(#paper)"/>
    <path d="M6 20 V14 Q6 6 20 5 V20 Z" fill="{teal}" stroke-width="1.2" transform="{flip}"/>
    <path d="M6 20 H34 M20 5 V20" fill="none" stroke-width="1.4"/>
    <rect x="18" y="10" width="4" height="7" rx="2" fill="{gold}" stroke-width="1"/>
  </g>
""".format(ink=INK, teal=TEAL, gold=GOLD,
           flip="" if side == "Left" else "translate(40 0) scale(-1 1)")
        defs = PAPER + shadow(blur=1.2, dx=1, dy=2, alpha=0.4)
        write("tutorial", "Mouse" + side, svg(40, 56, "The mouse with its %s button marked, for the tutorial." %
                                              side.lower(), defs, body))
    body = """  <g filter="url(#shadow)">
    <path d="M14 2 H34 V26 H44 L24 50 L4 26 H14 Z" fill="url(#gold)" stroke="{ink}" stroke-width="2.2" stroke-linejoin="round"/>
    <path d="M18 6 V28" stroke="#fff6e0" stroke-opacity="0.6" stroke-width="2" stroke-linecap="round"/>
  </g>
""".format(ink=INK)
    defs = linear("gold", [(0, "#fff0b8"), (0.5, GOLD), (1, "#a9772e")], 1, 1) + shadow(blur=1.5, dx=1.5, dy=2.5, alpha=0.45)
    write("tutorial", "TutorialArrow", svg(48, 54, "A gold arrow pointing down at what the tutorial speaks of.", defs, body))


# The tutorial's notes are text boxes: one parchment slip cut into nine pieces (corners kept,
# edges and middle stretched). The edges are straight between the corners, so any stretch of
# the edge and middle pieces joins up.
NOTE_CORNER = 22
NOTE_MIDDLE = 8


def note_box():
    side = 2 * NOTE_CORNER + NOTE_MIDDLE
    body = """  <rect x="3" y="3" width="{s1}" height="{s1}" rx="11" fill="#5a3d28" fill-opacity="0.35"/>
  <rect x="1" y="1" width="{s2}" height="{s2}" rx="11" fill="url(#paper)" stroke="{ink}" stroke-width="2"/>
  <rect x="6" y="6" width="{s3}" height="{s3}" rx="7" fill="none" stroke="{gold}" stroke-width="1.5"/>
""".format(s1=side - 4, s2=side - 5, s3=side - 15, ink=INK, gold=GOLD)
    # The paper's shading runs across the slip's middle only, so the stretched pieces match.
    defs = linear("paper", [(0, "#fbf1da"), (1, "#f3e4c0")])
    cuts = {"l": (0, NOTE_CORNER), "c": (NOTE_CORNER, NOTE_MIDDLE), "r": (NOTE_CORNER + NOTE_MIDDLE, NOTE_CORNER)}
    rows = {"t": cuts["l"], "c": cuts["c"], "b": cuts["r"]}
    for col, (x, w) in cuts.items():
        for row, (y, h) in rows.items():
            write("tutorial", "Note_%s%s" % (col, row),
                  '<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{x} {y} {w} {h}">\n'
                  '  <!-- One of the nine pieces of the tutorial\'s note (a text box). Written by '
                  'tools/make-game-svg.py. -->\n  <defs>\n{d}  </defs>\n{b}</svg>\n'.format(
                      w=w, h=h, x=x, y=y, d=defs, b=body))


def rosette():
    """The result panels' seal: a gold rosette with teal tails for a solved puzzle, and the same
    seal cracked and greyed for a failed one."""
    petals = "".join('      <ellipse cx="0" cy="-30" rx="9" ry="14" transform="rotate({0})"/>\n'.format(a)
                     for a in range(0, 360, 30))
    for name, filt, crack, what in (("RosetteComplete", "", "", "a solved puzzle"),
                                    ("RosetteFail", ' filter="url(#grey)"',
                                     '    <path d="M-6 -22 L2 -8 L-4 2 L6 16" fill="none" stroke="#4a3222" stroke-width="2.4"/>\n',
                                     "a failed puzzle")):
        body = """  <g transform="translate(48 46)"{filt}>
    <g filter="url(#shadow)">
      <path d="M-16 16 L-26 50 L-16 44 L-10 54 L-4 22 Z M16 16 L26 50 L16 44 L10 54 L4 22 Z" fill="url(#ribbon)"
            stroke="{ink}" stroke-width="1.6" stroke-linejoin="round"/>
      <g fill="url(#petal)" stroke="{ink}" stroke-width="1.4">
{petals}      </g>
      <circle r="24" fill="url(#medal)" stroke="{ink}" stroke-width="2"/>
    </g>
    <circle r="19" fill="none" stroke="#a9772e" stroke-width="1.4" stroke-dasharray="2 2"/>
    <path d="M0 -12 L3.5 -4 L12 -3.5 L5.5 2 L7.5 10.5 L0 6 L-7.5 10.5 L-5.5 2 L-12 -3.5 L-3.5 -4 Z" fill="#fff6e0"
          stroke="{ink}" stroke-width="1.2" stroke-linejoin="round"/>
{crack}  </g>
""".format(filt=filt, ink=INK, petals=petals, crack=crack)
        defs = (radial("medal", [(0, "#fff0b8"), (0.6, GOLD), (1, "#a9772e")]) + radial("petal", [(0, "#ffe9a8"), (1, "#c9973a")])
                + linear("ribbon", [(0, "#2f7c82"), (1, "#123b3e")]) + shadow(blur=1.8, dx=1.5, dy=2.5, alpha=0.45) + GREY)
        write("panel", name, svg(96, 104, "The result panel's seal for %s." % what, defs, body))


def play_pictures():
    play_background()
    for country in VIGNETTES:
        play_background(country)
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


# ---------------------------------------------------------------------------------------------
# The front end.

# Grey-out for disabled states: desaturate and fade toward parchment.
GREY = ('    <filter id="grey"><feColorMatrix type="saturate" values="0.1"/>'
        '<feComponentTransfer><feFuncR type="linear" slope="0.6" intercept="0.3"/><feFuncG type="linear" slope="0.6" '
        'intercept="0.28"/><feFuncB type="linear" slope="0.6" intercept="0.25"/></feComponentTransfer></filter>\n')
# Per state: filter on the whole, extra glow, shift, darkening.
STATE_LOOK = {"Up": (None, False, 0, 0.0), "Over": (None, True, 0, 0.0), "Down": (None, False, 2, 0.18),
              "Disabled": ("grey", False, 0, 0.0)}


def state_wrap(state, content, glow_shape, size):
    """A picture's state: glow under it when over, pressed down and darker when down, greyed
    when disabled."""
    filt, glow, shift, dark = STATE_LOOK[state]
    out = ""
    if glow:
        out += '  <g filter="url(#glow)">{0}{0}</g>\n'.format(glow_shape)
    attrs = ' transform="translate({0} {0})"'.format(shift) if shift else ""
    if filt:
        attrs += ' filter="url(#{0})"'.format(filt)
    out += "  <g{0}>\n{1}".format(attrs, content)
    if dark:
        out += '    <g opacity="{0}">{1}</g>\n'.format(dark, glow_shape.replace('fill="#f5c960"', 'fill="#2a1c12"'))
    if glow:  # lighter under the pointer
        out += '    <g opacity="0.2">{0}</g>\n'.format(glow_shape.replace('fill="#f5c960"', 'fill="#fffaf0"'))
    out += "  </g>\n"
    return out


def state_defs():
    return GREY + blur("glow", 3)


def enter_name():
    w, h = 340, 130
    body = """  <g filter="url(#shadow)">
    <path d="M10 8 H330 Q334 60 331 122 H9 Q6 60 10 8 Z" fill="url(#paper)" filter="url(#grain)"/>
    <path d="M10 8 H330 Q334 60 331 122 H9 Q6 60 10 8 Z" fill="url(#vignette)" stroke="{ink}" stroke-width="2.5"
          stroke-linejoin="round"/>
  </g>
  <path d="M20 17 H320 Q323 60 321 113 H19 Q17 60 20 17 Z" fill="none" stroke="{gold}" stroke-width="1.6"/>
  <path d="M38 28 H302 L296 43 L302 58 H38 L44 43 Z" fill="url(#ribbonEnd)" stroke="{ink}" stroke-width="1.6"
        transform="translate(0 0)"/>
  <path d="M52 26 H288 V60 H52 Z" fill="url(#ribbon)" stroke="{ink}" stroke-width="1.6"/>
  <path d="M52 30 H288" stroke="#5fa7ad" stroke-width="1" stroke-opacity="0.8"/>
  <rect x="32" y="66" width="198" height="34" rx="6" fill="url(#field)" stroke="{ink}" stroke-width="1.8"/>
  <rect x="34" y="68" width="194" height="6" rx="3" fill="#4a3222" fill-opacity="0.25"/>
  <path d="M40 95 H222" stroke="{gold}" stroke-width="1" stroke-opacity="0.7"/>
  <g transform="translate(160 112)" fill="{gold}" stroke="{ink}" stroke-width="0.6">
    <path d="M0 -3 L3 0 L0 3 L-3 0 Z"/><path d="M-40 0 H-8 M8 0 H40" stroke="{gold}" stroke-width="1.2"/>
  </g>
""".format(ink=INK, gold=GOLD)
    defs = (PAPER + grain(seed=13) + shadow(blur=3, dx=2, dy=4, alpha=0.45)
            + radial("vignette", [(0.6, "#b08a55", 0), (1, "#8a6436", 0.3)], 0.5, 0.5, 0.75)
            + linear("ribbon", [(0, "#2f7c82"), (0.5, TEAL), (1, "#164649")])
            + linear("ribbonEnd", [(0, "#1a5155"), (1, "#0f3538")])
            + linear("field", [(0, "#9c7a4c"), (1, "#b99a66")]))
    write("menu", "EnterName", svg(w, h, "The name entry: a parchment slip with a teal ribbon for the question "
                                   "(baseline 50), the name's field at (36, 68) 190 x 30 and room for the ok seal "
                                   "centred at x 280 from y 54.", defs, body))


def ok_seal():
    glow = '<circle cx="28" cy="26" r="22" fill="#f5c960"/>'
    content = """    <g filter="url(#shadow)">
      <path d="M28 4 Q34 6 38 5 Q42 9 46 10 Q47 15 50 19 Q49 24 51 29 Q48 33 48 38 Q43 41 40 45 Q34 45 29 48
               Q24 45 18 46 Q15 41 10 38 Q10 33 6 29 Q8 24 7 19 Q10 15 11 10 Q15 8 19 5 Q23 6 28 4 Z"
            fill="url(#seal)" stroke="{ink}" stroke-width="2"/>
    </g>
    <circle cx="28" cy="26" r="15" fill="none" stroke="{gold}" stroke-width="1.5"/>
    <path d="M19 26 L25 32 L37 19" fill="none" stroke="{ink}" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>
    <path d="M19 26 L25 32 L37 19" fill="none" stroke="#fff6e0" stroke-width="3.2" stroke-linecap="round" stroke-linejoin="round"/>
    <ellipse cx="20" cy="14" rx="6" ry="3" fill="#ffffff" fill-opacity="0.3" transform="rotate(-30 20 14)"/>
""".format(ink=INK, gold=GOLD)
    defs = (radial("seal", [(0, "#4fa3a8"), (1, "#164649")]) + shadow(blur=1.4, dx=1, dy=2, alpha=0.45)
            + state_defs())
    for state in STATE_LOOK:
        write("menu", "EnterNameOk" + state, svg(56, 52, "The name entry's ok: a teal wax seal with a tick. State: "
                                                 "%s." % state, defs, state_wrap(state, content, glow, 56)))


def map_button():
    glow = '<rect x="8" y="8" width="80" height="66" rx="8" fill="#f5c960"/>'
    content = """    <g filter="url(#shadow)">
      <rect x="14" y="10" width="72" height="62" rx="4" fill="#f3e6c8" stroke="{ink}" stroke-width="1.6"/>
      <path d="M16 68 H84" stroke="#c9ab78" stroke-width="2"/>
      <path d="M10 12 Q10 8 14 8 H80 Q84 8 84 12 V68 Q84 72 80 72 H14 Q10 72 10 68 Z" fill="url(#leather)"
            stroke="{ink}" stroke-width="2.2"/>
      <rect x="10" y="8" width="10" height="64" rx="3" fill="#123b3e" stroke="{ink}" stroke-width="1.6"/>
    </g>
    <path d="M15 14 V66 M15 24 H19 M15 56 H19" stroke="{gold}" stroke-width="1.2"/>
    <rect x="26" y="14" width="52" height="52" rx="3" fill="none" stroke="{gold}" stroke-width="1.4"/>
    <g transform="translate(52 40)" stroke="{ink}" stroke-width="0.8" stroke-linejoin="round">
      <circle r="15" fill="#f3e6c8" fill-opacity="0.9" stroke="{gold}" stroke-width="1.6"/>
      <path d="M0 -13 L3 -3 L13 0 L3 3 L0 13 L-3 3 L-13 0 L-3 -3 Z" fill="{gold}"/>
      <path d="M0 -13 L3 -3 L0 0 Z M13 0 L3 3 L0 0 Z M0 13 L-3 3 L0 0 Z M-13 0 L-3 -3 L0 0 Z" fill="#a9772e"/>
    </g>
    <path d="M84 30 H90 V48 H84" fill="#b5523b" stroke="{ink}" stroke-width="1.2"/>
    <path d="M30 18 Q52 13 74 18" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="1.5"/>
""".format(ink=INK, gold=GOLD)
    defs = (linear("leather", [(0, "#2f7c82"), (0.6, TEAL), (1, "#123b3e")], 1, 1)
            + shadow(blur=1.6, dx=1.5, dy=2.5, alpha=0.5) + state_defs())
    for state in STATE_LOOK:
        write("menu", "MapButton" + state, svg(96, 80, "The closed atlas that opens the map. State: %s." % state,
                                               defs, state_wrap(state, content, glow, 96)))


def puzzle_button():
    glow = '<rect x="2" y="2" width="60" height="60" rx="11" fill="#f5c960"/>'
    for state in STATE_LOOK:
        lock = ""
        if state == "Disabled":
            lock = """    <g transform="translate(32 33)" stroke="{ink}" stroke-width="1.4">
      <path d="M-6 -3 V-8 Q-6 -14 0 -14 Q6 -14 6 -8 V-3" fill="none" stroke-width="2.6"/>
      <rect x="-9" y="-4" width="18" height="14" rx="2.5" fill="{gold}"/>
      <circle cx="0" cy="2" r="2" fill="{ink}" stroke="none"/>
    </g>
""".format(ink=INK, gold=GOLD)
        content = """    <g filter="url(#shadow)">
      <rect x="4" y="4" width="56" height="56" rx="9" fill="url(#paper)" filter="url(#grain)"/>
      <rect x="4" y="4" width="56" height="56" rx="9" fill="none" stroke="{ink}" stroke-width="2.2"/>
    </g>
    <rect x="7.5" y="7.5" width="49" height="49" rx="6.5" fill="none" stroke="{gold}" stroke-width="1.4"/>
    <rect x="8" y="8" width="48" height="48" rx="3" fill="#bdaa94" fill-opacity="0.35"/>
    <path d="M12 10 H52" stroke="#ffffff" stroke-opacity="0.55" stroke-width="1.4" stroke-linecap="round"/>
{lock}""".format(ink=INK, gold=GOLD, lock=lock)
        defs = PAPER + grain(seed=17) + shadow(blur=1.4, dx=1, dy=2, alpha=0.45) + state_defs()
        write("menu", "PuzzleButton" + state, svg(64, 64, "A puzzle's button on the selection screens: a parchment "
                                                  "tile framing the 46 x 46 picture of a solved puzzle at its centre, "
                                                  "or the label of an open one. State: %s." % state, defs,
                                                  state_wrap(state, content, glow, 64)))


# The countries' vignettes, drawn in a circle of radius 54 round (66, 60) of a 132 x 132 medallion.
VIGNETTES = {
    "meadow": ("Meadowmere", ("#bfe3f0", "#eef7e4"), """
      <ellipse cx="40" cy="100" rx="70" ry="34" fill="#6f9e4f"/>
      <ellipse cx="104" cy="104" rx="60" ry="34" fill="#4f7a3a"/>
      <path d="M12 92 Q40 80 70 88" fill="none" stroke="#9cc27a" stroke-width="2"/>
      <g transform="translate(84 58)" stroke="#4a3222" stroke-width="1.4" stroke-linejoin="round">
        <path d="M-8 28 L-5 0 H5 L8 28 Z" fill="#f3e6c8"/><path d="M-6 0 L0 -8 L6 0 Z" fill="#b5523b"/>
        <rect x="-2.5" y="16" width="5" height="12" fill="#8f5f32"/>
        <g fill="#fff6e0"><path d="M0 -2 L4 -26 L9 -25 L3 -1 Z"/><path d="M0 -2 L24 2 L23 7 L-1 2 Z"/>
        <path d="M0 -2 L-4 22 L-9 21 L-3 -3 Z"/><path d="M0 -2 L-24 -6 L-23 -11 L1 -6 Z"/></g>
        <circle cx="0" cy="-2" r="2" fill="#4a3222"/>
      </g>
      <g transform="translate(38 76)" stroke="#4a3222" stroke-width="1.3">
        <rect x="-2.5" y="0" width="5" height="14" fill="#8f5f32"/>
        <circle cx="0" cy="-6" r="12" fill="#6f9e4f"/>
        <circle cx="-5" cy="-8" r="2.2" fill="#e07a5f" stroke-width="0.8"/><circle cx="4" cy="-3" r="2.2" fill="#e07a5f" stroke-width="0.8"/>
        <circle cx="3" cy="-12" r="2.2" fill="#e07a5f" stroke-width="0.8"/>
      </g>
      <g fill="#ffffff" stroke="#4a3222" stroke-width="0.8"><ellipse cx="58" cy="98" rx="6" ry="4"/><ellipse cx="70" cy="104" rx="5" ry="3.5"/></g>
      <path d="M28 30 Q34 25 40 30 Q46 26 50 31 Z" fill="#ffffff" stroke="#4a3222" stroke-width="0.8"/>
"""),
    "coast": ("Saltcliff Coast", ("#a9d7ea", "#e8f4f4"), """
      <rect x="0" y="74" width="132" height="60" fill="#3f88a8"/>
      <path d="M0 80 Q10 76 20 80 T40 80 T60 80 T80 80" fill="none" stroke="#9fd0e6" stroke-width="1.6"/>
      <path d="M10 100 Q20 96 30 100 T50 100" fill="none" stroke="#9fd0e6" stroke-width="1.4"/>
      <path d="M80 120 V66 Q86 56 98 54 Q112 50 132 52 V120 Z" fill="#a98559" stroke="#4a3222" stroke-width="1.4"/>
      <path d="M80 66 Q86 56 98 54 Q112 50 132 52 V58 Q110 58 96 62 Q86 64 80 72 Z" fill="#6f9e4f"/>
      <g transform="translate(104 52)" stroke="#4a3222" stroke-width="1.3" stroke-linejoin="round">
        <path d="M-6 0 L-4 -34 H4 L6 0 Z" fill="#f4f8fb"/>
        <path d="M-5.4 -10 H5.4 L5 -17 H-5 Z M-4.6 -24 H4.6 L4.3 -30 H-4.3 Z" fill="#b5523b"/>
        <rect x="-5" y="-41" width="10" height="7" fill="#e9b44c"/><path d="M-6 -41 L0 -47 L6 -41 Z" fill="#b5523b"/>
        <path d="M5 -38 L26 -44 L26 -32 Z" fill="#fff2b0" fill-opacity="0.6" stroke="none"/>
      </g>
      <g transform="translate(42 74)" stroke="#4a3222" stroke-width="1.2" stroke-linejoin="round">
        <path d="M-16 0 H16 L11 8 H-11 Z" fill="#b5523b"/><path d="M0 0 V-30" fill="none"/>
        <path d="M1 -29 L15 -4 H1 Z" fill="#fff6e0"/><path d="M-1 -24 L-12 -4 H-1 Z" fill="#f3e6c8"/>
      </g>
      <path d="M20 34 q5 -4 10 0 q5 -4 10 0" fill="none" stroke="#4a3222" stroke-width="1.2"/>
"""),
    "dunes": ("Ember Dunes", ("#f6c987", "#fbeccc"), """
      <circle cx="92" cy="40" r="13" fill="#fff2b0" stroke="#e9b44c" stroke-width="2"/>
      <path d="M50 86 L72 52 L94 86 Z" fill="#e6c98f" stroke="#4a3222" stroke-width="1.4" stroke-linejoin="round"/>
      <path d="M72 52 L94 86 H80 Z" fill="#c9a463"/>
      <path d="M0 92 Q30 74 66 88 Q100 100 132 82 V134 H0 Z" fill="#e6c98f" stroke="#4a3222" stroke-width="1.3"/>
      <path d="M0 108 Q40 94 80 108 Q110 118 132 104 V134 H0 Z" fill="#d9a866"/>
      <g transform="translate(30 90)" stroke="#4a3222" stroke-width="1.2" stroke-linejoin="round">
        <path d="M0 0 Q2 -16 -1 -30" fill="none" stroke="#8f5f32" stroke-width="3"/>
        <g fill="#4f7a3a"><path d="M-1 -30 Q-14 -34 -20 -24 Q-10 -30 -1 -28 Z"/><path d="M-1 -30 Q12 -36 20 -26 Q8 -30 -1 -28 Z"/>
        <path d="M-1 -30 Q-6 -42 -16 -40 Q-6 -38 -1 -29 Z"/><path d="M-1 -30 Q6 -42 14 -40 Q6 -37 -1 -29 Z"/></g>
      </g>
      <g transform="translate(96 100)" fill="#8f5f32" stroke="#4a3222" stroke-width="1">
        <path d="M-12 0 Q-12 -8 -6 -9 Q-4 -15 0 -9 Q4 -15 7 -9 Q12 -9 13 -4 L16 -10 L18 -8 L14 0 Z"/>
        <path d="M-10 0 V6 M-4 0 V6 M6 0 V6 M11 0 V6" stroke="#4a3222" stroke-width="1.6"/>
      </g>
"""),
    "peaks": ("Frostpeak", ("#c7ddf0", "#f4f8fb"), """
      <path d="M-4 96 L34 36 L56 68 L80 26 L120 88 L136 96 Z" fill="#8aa3bd" stroke="#4a3222" stroke-width="1.4"
            stroke-linejoin="round"/>
      <path d="M34 36 L44 52 L38 50 L32 56 L26 49 Z M80 26 L93 46 L86 44 L80 50 L73 44 L67 48 Z" fill="#f4f8fb"
            stroke="#4a3222" stroke-width="1" stroke-linejoin="round"/>
      <path d="M0 92 Q40 84 70 92 Q100 98 132 90 V134 H0 Z" fill="#f4f8fb" stroke="#4a3222" stroke-width="1.2"/>
      <g fill="#4f7a3a" stroke="#4a3222" stroke-width="1.1" stroke-linejoin="round">
        <path d="M24 98 L32 78 L40 98 Z M28 88 L32 72 L36 88 Z"/><path d="M40 104 L50 80 L60 104 Z M45 92 L50 74 L55 92 Z"/>
        <path d="M92 100 L100 82 L108 100 Z M96 90 L100 76 L104 90 Z"/>
      </g>
      <g fill="#ffffff"><circle cx="20" cy="40" r="1.6"/><circle cx="60" cy="30" r="1.3"/><circle cx="104" cy="56" r="1.5"/>
      <circle cx="70" cy="80" r="1.2"/><circle cx="114" cy="34" r="1.3"/></g>
"""),
    "spires": ("Skyspire Highlands", ("#1d2340", "#6b5b95"), """
      <circle cx="96" cy="34" r="10" fill="#fff6e0"/><circle cx="100" cy="31" r="9" fill="#3a3670"/>
      <g fill="#fff6e0"><circle cx="30" cy="28" r="1.4"/><circle cx="52" cy="20" r="1.1"/><circle cx="74" cy="36" r="1.3"/>
      <circle cx="20" cy="50" r="1"/><circle cx="112" cy="54" r="1.2"/><circle cx="62" cy="46" r="0.9"/></g>
      <path d="M0 100 Q36 74 70 84 Q104 92 132 80 V134 H0 Z" fill="#4f7a3a" stroke="#2a1c12" stroke-width="1.2"/>
      <g transform="translate(64 84)" stroke="#2a1c12" stroke-width="1.3" stroke-linejoin="round">
        <rect x="-22" y="-22" width="44" height="22" fill="#d8d3e4"/>
        <path d="M-22 -22 V-26 H-17 V-22 H-12 V-26 H-7 V-22 H-2 V-26 H3 V-22 H8 V-26 H13 V-22 H17 V-26 H22 V-22" fill="#d8d3e4"/>
        <rect x="-30" y="-40" width="12" height="40" fill="#e8e3f0"/><rect x="18" y="-40" width="12" height="40" fill="#e8e3f0"/>
        <rect x="-6" y="-52" width="12" height="30" fill="#e8e3f0"/>
        <path d="M-32 -40 L-24 -56 L-16 -40 Z M16 -40 L24 -56 L32 -40 Z M-8 -52 L0 -70 L8 -52 Z" fill="#6b5b95"/>
        <path d="M0 -70 V-78 L7 -75 L0 -73" fill="#e07a5f" stroke-width="1"/>
        <path d="M-5 0 V-9 Q0 -15 5 -9 V0 Z" fill="#4a3222"/>
        <g fill="#fff2b0" stroke="none"><rect x="-26" y="-32" width="4" height="6" rx="2"/><rect x="22" y="-32" width="4" height="6" rx="2"/>
        <rect x="-2" y="-44" width="4" height="6" rx="2"/></g>
      </g>
"""),
    "curios": ("Cabinet of Curios", ("#6b4a34", "#b08a55"), """
      <rect x="0" y="0" width="132" height="134" fill="#5a3d28"/>
      <rect x="10" y="10" width="112" height="114" fill="#7a5638" stroke="#2a1c12" stroke-width="1.5"/>
      <path d="M10 56 H122 M10 96 H122" stroke="#2a1c12" stroke-width="4"/>
      <path d="M10 54 H122 M10 94 H122" stroke="#c98b4e" stroke-width="1"/>
      <g transform="translate(42 42)" stroke="#2a1c12" stroke-width="1.2">
        <circle r="12" fill="#f3e6c8"/><circle r="9" fill="none" stroke="#e9b44c"/>
        <path d="M0 0 V-7 M0 0 L5 3" stroke-linecap="round"/><path d="M-4 12 L-6 14 M4 12 L6 14"/>
      </g>
      <g transform="translate(88 40)" stroke="#2a1c12" stroke-width="1.2">
        <circle r="12" fill="#3f88a8"/><path d="M-8 -4 Q-2 -8 2 -2 Q6 4 10 0 M-10 4 Q-4 8 0 4" fill="none" stroke="#6f9e4f" stroke-width="3"/>
        <path d="M0 12 V16 M-7 16 H7" fill="none" stroke="#e9b44c" stroke-width="2"/>
      </g>
      <g transform="translate(64 84)" stroke="#2a1c12" stroke-width="1.2" stroke-linejoin="round">
        <path d="M-14 10 Q-18 -6 0 -8 Q18 -6 14 10 Z" fill="#f4f8fb"/><path d="M14 0 Q24 -2 22 -10" fill="none" stroke-width="2"/>
        <path d="M-14 0 Q-22 2 -20 8" fill="none" stroke-width="2"/><path d="M-6 -8 Q0 -14 6 -8" fill="#b5523b"/>
        <path d="M-10 2 H10" stroke="#3f88a8" stroke-width="2"/>
      </g>
      <g transform="translate(30 110)" stroke="#2a1c12" stroke-width="1.1"><path d="M-8 4 Q-8 -10 2 -12 Q10 -10 8 4 Z" fill="#b5523b"/></g>
      <g transform="translate(96 112)" stroke="#2a1c12" stroke-width="1"><rect x="-10" y="-10" width="20" height="12" fill="#e9b44c"/></g>
"""),
    "festival": ("Lantern Festival", ("#1d2340", "#3a3670"), """
      <g fill="none" stroke-linecap="round">
        <g transform="translate(40 40)" stroke="#e9b44c" stroke-width="2"><path d="M0 -16 V-6 M0 6 V16 M-16 0 H-6 M6 0 H16 M-11 -11 L-4 -4 M4 4 L11 11 M11 -11 L4 -4 M-4 4 L-11 11"/></g>
        <g transform="translate(94 30)" stroke="#e07a5f" stroke-width="1.8"><path d="M0 -12 V-4 M0 4 V12 M-12 0 H-4 M4 0 H12 M-8 -8 L-3 -3 M3 3 L8 8 M8 -8 L3 -3 M-3 3 L-8 8"/></g>
      </g>
      <path d="M4 70 Q66 90 128 70" fill="none" stroke="#4a3222" stroke-width="1.2"/>
      <g stroke="#4a3222" stroke-width="1.1">
        <g transform="translate(26 78)"><ellipse rx="7" ry="9" fill="#e07a5f"/><path d="M-4 -8 H4 M-4 8 H4"/></g>
        <g transform="translate(52 84)"><ellipse rx="7" ry="9" fill="#e9b44c"/><path d="M-4 -8 H4 M-4 8 H4"/></g>
        <g transform="translate(80 84)"><ellipse rx="7" ry="9" fill="#e07a5f"/><path d="M-4 -8 H4 M-4 8 H4"/></g>
        <g transform="translate(106 78)"><ellipse rx="7" ry="9" fill="#e9b44c"/><path d="M-4 -8 H4 M-4 8 H4"/></g>
      </g>
      <path d="M0 108 Q66 96 132 108 V134 H0 Z" fill="#4a3222"/>
      <g transform="translate(96 58)" stroke="#4a3222" stroke-width="1.1"><path d="M0 -14 L10 0 L0 14 L-10 0 Z" fill="#1f5e63"/>
      <path d="M0 14 Q4 22 -2 30" fill="none" stroke="#fff6e0"/></g>
"""),
}
MEDAL = 132
# The medallion's name ribbon: its flat middle (the folds lie beyond it) and the face and
# largest size of the name, which shrinks until it fits the middle with room either side.
RIBBON_X0, RIBBON_X1 = 14, 118
RIBBON_ROOM = 5
RIBBON_FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf"
RIBBON_SIZE = 12.0


def ribbon_font_size(title):
    """The name's size on the ribbon: the largest up to RIBBON_SIZE at which it, with its
    2-pixel outline, fits between the folds."""
    room = RIBBON_X1 - RIBBON_X0 - 2 * RIBBON_ROOM - 2
    at_100 = ImageFont.truetype(RIBBON_FACE, 100).getlength(title)
    return min(RIBBON_SIZE, math.floor(room * 100.0 / at_100 * 10) / 10.0)


def medallion(name, look, state):
    """A country's button on the map: a round vignette of the land in a gold rim, its name on a
    ribbon below. look is (shown name, sky colours, landscape) or None for the unknown land."""
    if look is None:
        title = "? ? ?"
        inside = """      <rect x="0" y="0" width="132" height="134" fill="url(#fog)"/>
      <g fill="#fff6e0" fill-opacity="0.75" stroke="#8a8172" stroke-width="1">
        <path d="M18 72 Q20 58 34 60 Q40 46 56 52 Q66 40 80 50 Q96 46 100 60 Q116 60 114 74 Z"/>
        <path d="M30 96 Q34 86 46 88 Q54 80 66 86 Q80 80 88 90 Q100 90 98 100 Z"/>
      </g>
      <text x="66" y="84" text-anchor="middle" font-family="DejaVu Serif" font-weight="bold" font-size="46"
            fill="#8a8172" stroke="#fff6e0" stroke-width="2" paint-order="stroke">?</text>
"""
        sky = ("#cfc8bb", "#e8e2d6")
    else:
        title, sky, inside = look
    glow = '<circle cx="66" cy="60" r="63" fill="#f5c960"/>'
    fs = ribbon_font_size(title)
    content = """    <g filter="url(#shadow)">
      <circle cx="66" cy="60" r="58" fill="url(#rim)" stroke="{ink}" stroke-width="2.4"/>
    </g>
    <g clip-path="url(#disc)">
      <rect x="0" y="0" width="132" height="134" fill="url(#sky)"/>
{inside}      <rect x="0" y="0" width="132" height="134" fill="url(#lens)"/>
    </g>
    <circle cx="66" cy="60" r="53" fill="none" stroke="{ink}" stroke-width="1.8"/>
    <circle cx="66" cy="60" r="56" fill="none" stroke="#fff0b8" stroke-width="1" stroke-opacity="0.7"/>
    <path d="M{f0} 104 H{f1} L{n1} 114 L{f1} 124 H{f0} L{n0} 114 Z" fill="#123b3e" stroke="{ink}" stroke-width="1.4"/>
    <path d="M{r0} 100 H{r1} V122 H{r0} Z" fill="url(#ribbon)" stroke="{ink}" stroke-width="1.4"/>
    <text x="66" y="{base}" text-anchor="middle" font-family="DejaVu Serif Condensed" font-weight="bold" font-size="{fs}"
          fill="#fff6e0" stroke="{ink}" stroke-width="2" paint-order="stroke">{title}</text>
""".format(ink=INK, inside=inside, title=title, fs=fs, base=111 + fs * 0.375, r0=RIBBON_X0, r1=RIBBON_X1,
           f0=RIBBON_X0 - 10, f1=RIBBON_X1 + 10, n0=RIBBON_X0 - 4, n1=RIBBON_X1 + 4)
    defs = ('    <clipPath id="disc"><circle cx="66" cy="60" r="53"/></clipPath>\n'
            + linear("sky", [(0, sky[0]), (1, sky[1])])
            + linear("fog", [(0, "#d8d1c4"), (1, "#b9b1a3")])
            + radial("lens", [(0.55, "#ffffff", 0), (1, "#4a3222", 0.35)], 0.5, 0.45, 0.55)
            + linear("rim", [(0, "#fff0b8"), (0.5, GOLD), (1, "#a9772e")], 1, 1)
            + linear("ribbon", [(0, "#2f7c82"), (0.5, TEAL), (1, "#164649")])
            + shadow(blur=2, dx=1.5, dy=3, alpha=0.5) + state_defs())
    return defs, state_wrap(state, content, glow, MEDAL)


def map_pictures():
    for name, look in VIGNETTES.items():
        for state in STATE_LOOK:
            defs, body = medallion(name, look, state)
            write("map", "map_%s%s" % (name, state), svg(MEDAL, MEDAL, "%s on the map. State: %s." % (look[0], state),
                                                          defs, body))
        defs, body = medallion(name, look, "Up")
        big = svg(MEDAL, MEDAL, "%s, large, for its arrival on the map." % look[0], defs, body)
        big = big.replace('width="132" height="132" viewBox', 'width="320" height="320" viewBox', 1)
        write("map", "map_%s_large" % name, big)
    defs, body = medallion("unknown", None, "Up")
    write("map", "map_unknown", svg(MEDAL, MEDAL, "A country not yet reached, under mist.", defs, body))


# Where the countries' medallions stand on the map (left and top, as sets.xml gives them): along
# the route of MapBackground, clear of the back button at the bottom right.
MAP_SPOTS = {"meadow": (84, 384), "coast": (104, 112), "dunes": (334, 372), "peaks": (364, 96), "spires": (592, 238)}


def map_background():
    centres = [(x + 66, y + 60) for x, y in MAP_SPOTS.values()]
    route = "M%d %d" % centres[0]
    for (x0, y0), (x1, y1) in zip(centres, centres[1:]):
        route += " Q%d %d %d %d" % ((x0 + x1) / 2 + (y1 - y0) * 0.25, (y0 + y1) / 2 - (x1 - x0) * 0.2, x1, y1)
    washes = [("#6f9e4f", "meadow", 110, 70), ("#3f88a8", "coast", 110, 80), ("#e6c98f", "dunes", 130, 80),
              ("#b8c6d8", "peaks", 130, 80), ("#6b5b95", "spires", 120, 110)]
    blobs = "".join('    <ellipse cx="{0}" cy="{1}" rx="{2}" ry="{3}" fill="{4}"/>\n'.format(
        MAP_SPOTS[n][0] + 66, MAP_SPOTS[n][1] + 60, rx, ry, c) for c, n, rx, ry in washes)
    body = """  <rect width="800" height="600" fill="#5a3d28"/>
  <path d="M14 16 Q200 4 400 20 Q600 4 786 16 V580 Q600 566 400 582 Q200 566 14 580 Z" fill="url(#page)" filter="url(#grain)"/>
  <rect x="370" y="16" width="60" height="566" fill="url(#gutter)"/>
  <path d="M40 60 Q400 44 760 60 V550 Q400 536 40 550 Z" fill="url(#sea)" opacity="0.7" filter="url(#soft)"/>
  <path d="M40 60 Q400 44 760 60 V550 Q400 536 40 550 Z" fill="none" stroke="{ink}" stroke-width="2"/>
  <path d="M48 68 Q400 52 752 68 V542 Q400 528 48 542 Z" fill="none" stroke="{ink}" stroke-width="0.8"
        stroke-dasharray="12 4" opacity="0.6"/>
  <path d="M90 150 Q160 70 300 90 Q420 60 520 100 Q640 110 720 200 Q760 300 720 400 Q680 500 560 520
           Q440 540 330 520 Q200 540 120 500 Q60 440 70 330 Q60 220 90 150 Z" fill="#efe0b6" stroke="{ink}"
        stroke-width="2.2" stroke-linejoin="round"/>
  <g opacity="0.5" filter="url(#bleed)">
{blobs}  </g>
  <g fill="none" stroke="#3f88a8" stroke-width="1.5" stroke-linecap="round" opacity="0.6">
    <path d="M70 100 q8 -5 16 0 t16 0"/><path d="M700 520 q8 -5 16 0 t16 0"/><path d="M640 90 q8 -5 16 0 t16 0"/>
    <path d="M740 300 q8 -5 16 0 t16 0"/><path d="M50 520 q8 -5 16 0 t16 0"/>
  </g>
  <path d="{route}" fill="none" stroke="#b5523b" stroke-width="3" stroke-dasharray="8 7" stroke-linecap="round" opacity="0.85"/>
  <g transform="translate(720 110)" stroke="{ink}" stroke-width="1.1">
    <circle r="30" fill="#f3e6c8" fill-opacity="0.85"/><circle r="26" fill="none" stroke="{gold}" stroke-width="1.5"/>
    <path d="M0 -24 L5 -5 L24 0 L5 5 L0 24 L-5 5 L-24 0 L-5 -5 Z" fill="{gold}"/>
    <path d="M0 -24 L5 -5 L0 0 Z M24 0 L5 5 L0 0 Z M0 24 L-5 5 L0 0 Z M-24 0 L-5 -5 L0 0 Z" fill="#a9772e"/>
    <text x="0" y="-33" text-anchor="middle" font-family="DejaVu Serif" font-weight="bold" font-size="11" fill="{ink}" stroke="none">N</text>
  </g>
  <path d="M620 530 Q660 520 700 530" fill="none" stroke="#3f88a8" stroke-width="1.5" opacity="0.6"/>
""".format(ink=INK, gold=GOLD, blobs=blobs, route=route)
    defs = (radial("page", [(0, "#f8eed6"), (0.7, "#f0e0bd"), (1, "#d2b37c")], 0.5, 0.5, 0.72)
            + linear("sea", [(0, "#a9d3e0"), (1, "#7fb6cc")])
            + linear("gutter", [(0, "#8a6436", 0), (0.5, "#8a6436", 0.45), (1, "#8a6436", 0)], 1, 0)
            + grain(seed=21, freq="0.015 0.022", strength="0.42") + blur("bleed", 14) + blur("soft", 2.5))
    write("map", "MapBackground", svg(800, 600, "The map of Ovelindra, the map screen's background: the "
                                      "continent with the route through its five countries, whose medallions stand "
                                      "at %s." % ", ".join("%s %d,%d" % (k, v[0], v[1]) for k, v in MAP_SPOTS.items()),
                                      defs, body))


def option_icons():
    icons = {
        "IconMusicVolume": ("The music volume's icon: a quaver.", """
  <g filter="url(#shadow)" stroke="{ink}" stroke-width="1.4" stroke-linejoin="round">
    <path d="M9 20 V5 L20 2 V17" fill="none" stroke-width="2.2"/>
    <path d="M9 5 L20 2 V6 L9 9 Z" fill="{teal}"/>
    <ellipse cx="6.5" cy="21" rx="4.5" ry="3.5" fill="{teal}" transform="rotate(-20 6.5 21)"/>
    <ellipse cx="17.5" cy="18" rx="4.5" ry="3.5" fill="{teal}" transform="rotate(-20 17.5 18)"/>
  </g>
"""),
        "IconSoundVolume": ("The sound volume's icon: a little bell.", """
  <g filter="url(#shadow)" stroke="{ink}" stroke-width="1.4" stroke-linejoin="round">
    <path d="M11 3 Q5 4 5 12 V17 L2 21 H20 L17 17 V12 Q17 4 11 3 Z" fill="url(#brass)"/>
    <circle cx="11" cy="23" r="2.6" fill="{teal}"/>
    <path d="M11 1 V3" stroke-width="2"/>
    <path d="M8 8 Q8 6 10 5.5" fill="none" stroke="#fff6e0" stroke-width="1.2"/>
  </g>
"""),
        "IconMouseSpeed": ("The mouse speed's icon: a feather quill in motion.", """
  <g filter="url(#shadow)" stroke="{ink}" stroke-width="1.2" stroke-linejoin="round">
    <path d="M4 24 Q8 10 20 2 Q22 12 10 20 Z" fill="#fff6e0"/>
    <path d="M4 24 L16 8" fill="none" stroke-width="1"/>
    <path d="M3 25 L6 21" stroke="{teal}" stroke-width="2.4" stroke-linecap="round"/>
  </g>
  <path d="M1 10 H6 M0 14 H4 M2 6 H8" stroke="{teal}" stroke-width="1.3" stroke-linecap="round"/>
"""),
    }
    defs = linear("brass", [(0, "#fff0b8"), (0.5, GOLD), (1, "#a9772e")], 1, 1) + shadow(blur=0.8, dx=0.5, dy=1, alpha=0.45)
    for name, (what, body) in icons.items():
        write("menu", name, svg(22, 28, what + " It stands 20 pixels left of its slider, 6 above it.", defs,
                                body.format(ink=INK, teal=TEAL)))



def map_book():
    """The atlas opening, for the "open_map_book" script: six cels of 192 x 88, the closed book
    of "MapButton" in the right half (its spine at x 96, 86 right of the button's own), its
    cover swinging over to the left until both pages lie open with the map."""
    angles = [0, 40, 75, 105, 140, 180]
    page_map = """      <path d="M{x0} 30 Q{x1} 18 {x2} 26 Q{x3} 36 {x2} 52 Q{x1} 64 {x0} 56 Q{xm} 44 {x0} 30 Z" fill="#e8d5ac"
            stroke="{ink}" stroke-width="0.9"/>
      <path d="M{x0} 34 Q{x1} 40 {x2} 48" fill="none" stroke="#b5523b" stroke-width="1.2" stroke-dasharray="2 2"/>
      <circle cx="{x1}" cy="36" r="3" fill="#6f9e4f"/><circle cx="{x2}" cy="46" r="3" fill="#3f88a8"/>
"""

    def cel(i):
        a = math.radians(angles[i])
        reach = 74 * math.cos(a)
        lift = 6 * math.sin(a)
        right_page = """      <rect x="98" y="10" width="70" height="62" rx="3" fill="url(#page)" stroke="{ink}" stroke-width="1.4"/>
{map}""".format(ink=INK, map=page_map.format(x0=112, x1=128, x2=150, x3=158, xm=106, ink=INK))
        if reach >= 0:
            x1 = 96 + reach
            cover = """      <path d="M96 8 L{x1:.1f} {t:.1f} V{b:.1f} L96 72 Z" fill="url(#leather)" stroke="{ink}" stroke-width="2"
            stroke-linejoin="round"/>
      <path d="M{c:.1f} {ct:.1f} L{c2:.1f} {ct2:.1f}" stroke="{gold}" stroke-width="1.3" stroke-opacity="{o:.2f}"/>
      <g transform="translate(96 0) scale({k:.3f} 1) translate(-96 0)" stroke="{ink}" stroke-width="0.8">
        <rect x="104" y="14" width="60" height="52" rx="3" fill="none" stroke="{gold}" stroke-width="1.4"/>
        <circle cx="134" cy="40" r="15" fill="#f3e6c8" fill-opacity="0.9" stroke="{gold}" stroke-width="1.6"/>
        <path d="M134 27 L137 37 L147 40 L137 43 L134 53 L131 43 L121 40 L131 37 Z" fill="{gold}"/>
      </g>
""".format(x1=x1, t=8 - lift, b=72 + lift, ink=INK, k=reach / 74.0, c=96 + reach * 0.3, ct=14 - lift * 0.3, c2=96 + reach * 0.85,
           ct2=14 - lift * 0.85, gold=GOLD, o=max(reach / 74.0, 0.2))
            left = ""
        else:
            x1 = 96 + reach
            cover = ""
            left = """      <path d="M96 8 L{x1:.1f} {t:.1f} V{b:.1f} L96 72 Z" fill="url(#page)" stroke="{ink}" stroke-width="1.6"
            stroke-linejoin="round"/>
""".format(x1=x1, t=8 - lift, b=72 + lift, ink=INK)
            if reach < -60:
                left += page_map.format(x0=40, x1=56, x2=78, x3=86, xm=34, ink=INK)
        back = ('      <path d="M96 8 L{0:.1f} {1:.1f} V{2:.1f} L96 72 Z" fill="#123b3e" stroke="{3}" stroke-width="1.6"/>\n'
                .format(96 + min(reach, 0) - 2, 10 - lift, 74 + lift, INK) if reach < 0 else "")
        return """    <g filter="url(#shadow)">
      <rect x="96" y="8" width="78" height="66" rx="4" fill="#123b3e" stroke="{ink}" stroke-width="1.8"/>
{back}{right}{left}{cover}      <rect x="92" y="6" width="8" height="70" rx="3" fill="#123b3e" stroke="{ink}" stroke-width="1.4"/>
    </g>
""".format(ink=INK, back=back, right=right_page, left=left, cover=cover)
    cel.count = len(angles)
    defs = (linear("leather", [(0, "#2f7c82"), (0.6, TEAL), (1, "#123b3e")], 1, 1)
            + linear("page", [(0, "#fbf3df"), (1, "#ead6a9")], 1, 0) + shadow(blur=1.6, dx=1.5, dy=2.5, alpha=0.5))
    write("menu", "MapBookOpen", svg(192 * len(angles), 88, "The atlas opening, %d cels of 192 x 88." % len(angles),
                                     defs, strip(cel, 192, 88)))


def menu_pictures():
    enter_name()
    ok_seal()
    map_button()
    map_book()
    puzzle_button()
    option_icons()
    ui.OUT = os.path.join(SRC, "menu")
    ui.plate("ProfileButton", 300, 42, None, "A player's slot on the player selection, lettered by the program.")
    ui.plate("ProfileButtonOk", 80, 42, None, "The ok beside a player's slot being named, lettered by the program.")
    map_background()
    map_pictures()


# ---------------------------------------------------------------------------------------------
# Effects for the scripts: sparkles, the trails' sparks, the bursting jar's shards and puff.

def effects():
    n = 6

    def sparkle(i):
        phase = math.sin(math.pi * (i + 0.5) / n)
        r = 4 + 11 * phase
        return """    <g transform="translate(16 16) rotate({rot})" opacity="{o:.2f}">
      <circle r="{g:.1f}" fill="url(#halo)"/>
      <path d="M0 -{r:.1f} L{w:.1f} -{w:.1f} L{r:.1f} 0 L{w:.1f} {w:.1f} L0 {r:.1f} L-{w:.1f} {w:.1f} L-{r:.1f} 0 L-{w:.1f} -{w:.1f} Z"
            fill="#fff6c4" stroke="{gold}" stroke-width="0.8"/>
      <circle r="{c:.1f}" fill="#ffffff"/>
    </g>
""".format(rot=i * 12, o=0.35 + 0.65 * phase, g=r * 0.9, r=r, w=r * 0.22, c=1 + phase, gold=GOLD)
    sparkle.count = n
    defs = radial("halo", [(0, "#fff0b0", 0.9), (1, "#f5c960", 0)], 0.5, 0.5, 0.5)
    write("fx", "Sparkle", svg(32 * n, 32, "A twinkle, %d cels of 32 x 32: it grows, turns a little and fades." % n,
                               defs, strip(sparkle, 32, 32)))
    for name, core, rim, what in (("Spark", "#fff6c4", "#e9b44c", "A trail's head: a spark of gold."),
                                  ("SparkBad", "#ffd2c2", "#e07a5f", "A mistake's trail: a coral spark.")):
        body = """  <circle cx="12" cy="12" r="11" fill="url(#halo)"/>
  <circle cx="12" cy="12" r="4.5" fill="{core}" stroke="{rim}" stroke-width="1.5"/>
  <circle cx="10.5" cy="10.5" r="1.5" fill="#ffffff"/>
""".format(core=core, rim=rim)
        defs = radial("halo", [(0, core, 0.9), (0.5, rim, 0.5), (1, rim, 0)], 0.5, 0.5, 0.5)
        write("fx", name, svg(24, 24, what + " Trails draw it along their path.", defs, body))

    # A new country's glow: a gold ring round a 132-pixel medallion, clear in the middle, drawn
    # additively by "new_set_highlight" as it breathes.
    defs = radial("ring", [(0, "#f5c960", 0), (0.56, "#f5c960", 0), (0.66, "#fff0b0", 0.95), (0.78, "#e9b44c", 0.5),
                           (1, "#e9b44c", 0)], 0.5, 0.5, 0.5)
    body = """  <circle cx="100" cy="100" r="100" fill="url(#ring)"/>
"""
    write("fx", "CountryGlow", svg(200, 200, "A gold glow round a new country's medallion.", defs, body))

    shards = ["M4 4 L20 8 L10 20 Z", "M12 2 L22 14 L6 22 L3 10 Z", "M2 12 L14 3 L20 20 Z", "M6 3 L18 5 L21 18 L9 21 Z"]

    def shard(i):
        return """    <path d="{d}" fill="url(#glass)" stroke="{ink}" stroke-width="1.2" stroke-linejoin="round"/>
    <path d="{d}" fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="0.8" transform="translate(1 1) scale(0.9)"/>
""".format(d=shards[i], ink=INK)
    shard.count = len(shards)
    defs = linear("glass", [(0, "#f4a48c", 0.9), (0.6, "#e07a5f", 0.8), (1, "#b5523b", 0.9)], 1, 1)
    write("fx", "Shard", svg(24 * len(shards), 24, "The mistake jar's glass flying apart: four shards of 24 x 24.",
                             defs, strip(shard, 24, 24)))

    def puff(i):
        k = (i + 1) / float(n)
        blobs = "".join('      <circle cx="{0:.1f}" cy="{1:.1f}" r="{2:.1f}"/>\n'.format(
            48 + math.cos(a) * 26 * k, 48 + math.sin(a) * 22 * k, 10 + 14 * k) for a in
            [j * math.pi / 3 + 0.3 for j in range(6)])
        return """    <g opacity="{o:.2f}">
    <g fill="url(#smoke)" stroke="{ink}" stroke-width="1.4" stroke-opacity="{so:.2f}">
{blobs}      <circle cx="48" cy="48" r="{c:.1f}"/>
    </g>
    <circle cx="48" cy="48" r="{f:.1f}" fill="url(#flash)"/>
    </g>
""".format(o=1.0 - 0.8 * k ** 2, so=0.5 * (1 - k), blobs=blobs, c=14 + 12 * k, f=30 * (1 - k) + 2, ink=INK)
    puff.count = n
    defs = (radial("smoke", [(0, "#fffaf0"), (0.7, "#efe2c6"), (1, "#d6c3a0")], 0.4, 0.35, 0.7)
            + radial("flash", [(0, "#fff6c4", 0.95), (1, "#f5c960", 0)], 0.5, 0.5, 0.5))
    write("fx", "Puff", svg(96 * n, 96, "The jar's burst: a puff of pale smoke with a flash, %d cels of 96 x 96, "
                            "spreading and thinning." % n, defs, strip(puff, 96, 96)))


# What drifts across each country's page behind the grid, one cel of 28 x 28 per country in
# the order of sets.xml: a blossom petal, a gull, a dry leaf, a snowflake, a star, a brass cog
# and a paper lantern.
DRIFT = 28


def drifters():
    cels = [
        # meadow: a petal, pink with a paler heart.
        """    <path d="M14 4 Q23 8 22 16 Q20 24 14 24 Q8 24 6 16 Q5 8 14 4 Z" fill="url(#petal)" stroke="{ink}"
          stroke-width="1.1" transform="rotate(-25 14 14)"/>
    <path d="M13 9 Q12 15 14 20" fill="none" stroke="#fff6e0" stroke-opacity="0.8" stroke-width="1.2"
          transform="rotate(-25 14 14)"/>
""",
        # coast: a gull gliding.
        """    <path d="M2 15 Q8 8 14 14 Q20 8 26 15 Q20 11 14 17 Q8 11 2 15 Z" fill="#ffffff" stroke="{ink}"
          stroke-width="1.2" stroke-linejoin="round"/>
    <path d="M12 15 L14 18 L16 15" fill="#e9b44c" stroke="{ink}" stroke-width="0.8"/>
""",
        # dunes: a dry leaf.
        """    <path d="M4 20 Q6 6 22 5 Q22 19 8 22 Z" fill="url(#leaf)" stroke="{ink}" stroke-width="1.1"
          stroke-linejoin="round"/>
    <path d="M6 21 Q12 13 20 7" fill="none" stroke="#8a6436" stroke-width="1"/>
""",
        # peaks: a snowflake.
        """    <g stroke="#7f97ad" stroke-width="3.2" stroke-linecap="round">
      <path d="M14 3 V25 M4.5 8.5 L23.5 19.5 M4.5 19.5 L23.5 8.5"/>
    </g>
    <g stroke="#f4f8fb" stroke-width="1.8" stroke-linecap="round" fill="none">
      <path d="M14 3 V25 M4.5 8.5 L23.5 19.5 M4.5 19.5 L23.5 8.5"/>
      <path d="M11 5 L14 8 L17 5 M11 23 L14 20 L17 23"/>
    </g>
""",
        # spires: a star with its glow.
        """    <circle cx="14" cy="14" r="12" fill="url(#glow)"/>
    <path d="M14 5 L16.3 11.3 L23 11.5 L17.7 15.6 L19.6 22 L14 18.2 L8.4 22 L10.3 15.6 L5 11.5 L11.7 11.3 Z"
          fill="#fff0b8" stroke="#a9772e" stroke-width="1" stroke-linejoin="round"/>
""",
        # curios: a brass cog.
        """    <g transform="translate(14 14)">
      <path d="{cog}" fill="url(#brass)" stroke="{ink}" stroke-width="1.1" stroke-linejoin="round"/>
      <circle r="3.2" fill="#5a3d28" stroke="{ink}" stroke-width="0.8"/>
    </g>
""",
        # festival: a paper lantern.
        """    <path d="M14 1 V4" stroke="{ink}" stroke-width="1"/>
    <rect x="10" y="4" width="8" height="3" rx="1" fill="#a9772e" stroke="{ink}" stroke-width="0.8"/>
    <ellipse cx="14" cy="15" rx="8" ry="8.5" fill="url(#lantern)" stroke="{ink}" stroke-width="1.1"/>
    <path d="M10.5 8.5 Q8 15 10.5 21.5 M17.5 8.5 Q20 15 17.5 21.5" fill="none" stroke="#b5523b" stroke-width="0.8"/>
    <rect x="10" y="22.5" width="8" height="3" rx="1" fill="#a9772e" stroke="{ink}" stroke-width="0.8"/>
""",
    ]
    teeth = []
    for i in range(8):
        a = i * math.pi / 4
        for da, r in ((-0.22, 7.5), (-0.14, 10.5), (0.14, 10.5), (0.22, 7.5)):
            teeth.append("%.2f %.2f" % (math.cos(a + da) * r, math.sin(a + da) * r))
    cog = "M" + " L".join(teeth) + " Z"

    def cel(i):
        return cels[i].format(ink=INK, cog=cog)
    cel.count = len(cels)
    defs = (radial("petal", [(0, "#fff0f0"), (0.6, "#f6c6cf"), (1, "#e07a5f")])
            + linear("leaf", [(0, "#f0d59c"), (1, "#c99a52")], 1, 1)
            + radial("glow", [(0, "#fff6c4", 0.8), (1, "#f5c960", 0)], 0.5, 0.5, 0.5)
            + radial("brass", [(0, "#f6d98a"), (0.7, "#c9973a"), (1, "#8a6436")])
            + radial("lantern", [(0, "#ffe9a8"), (0.55, "#f0a06a"), (1, "#e07a5f")]))
    write("fx", "Drift", svg(DRIFT * len(cels), DRIFT, "What drifts across each country's page, one cel of %d x %d "
                             "per country in the order of sets.xml." % (DRIFT, DRIFT), defs, strip(cel, DRIFT, DRIFT)))


def main():
    play_pictures()
    menu_pictures()
    effects()
    drifters()
    tool_cursors()
    tutorial_pictures()
    note_box()
    rosette()


if __name__ == "__main__":
    main()
