#!/usr/bin/python3
"""Writes the SVG sources of the controls' state pictures under content-src/images/ui/.

A control has one picture per state (a button set "<name>Up", "Over", "Down", "Disabled";
a checkbox off and on, each plain and under the pointer), drawn alike but for the state:
over is lighter with a gold glow, down darker and pressed 2 pixels down, disabled greyed.
Writing them from one description here keeps the states of a set in step; tools/render-svg.py
then renders them with the other sources. Usage: tools/make-ui-svg.py
"""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content-src", "images", "ui")
INK = "#4a3222"

# Per state: paper gradient top and bottom, rim colour, ink colour, glow, vertical shift, shadow.
STATES = {
    "Up": dict(top="#f8e7bd", bottom="#d8b97f", rim="#e9b44c", ink=INK, glow=False, shift=0, shadow=0.4),
    "Over": dict(top="#fff8e4", bottom="#eed7a2", rim="#f5c960", ink=INK, glow=True, shift=0, shadow=0.4),
    "Down": dict(top="#d6b77b", bottom="#c4a062", rim="#c9973a", ink=INK, glow=False, shift=2, shadow=0.0),
    "Disabled": dict(top="#e6e1d8", bottom="#cbc4b8", rim="#b5ada0", ink="#8a8172", glow=False, shift=0,
                     shadow=0.2),
}

FILTERS = """    <filter id="shadow" x="-15%" y="-30%" width="130%" height="170%">
      <feGaussianBlur in="SourceAlpha" stdDeviation="1.6"/>
      <feOffset dx="1" dy="2.5"/>
      <feComponentTransfer><feFuncA type="linear" slope="{shadow}"/></feComponentTransfer>
      <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>
    </filter>
    <filter id="glow" x="-20%" y="-40%" width="140%" height="180%">
      <feGaussianBlur stdDeviation="2.6"/>
    </filter>
    <filter id="grain" x="0" y="0" width="100%" height="100%">
      <feTurbulence type="fractalNoise" baseFrequency="0.06" numOctaves="3" seed="3" result="noise"/>
      <feColorMatrix in="noise" type="matrix"
        values="0 0 0 0 0.45  0 0 0 0 0.32  0 0 0 0 0.17  0 0 0 -0.5 0.24" result="stain"/>
      <feComposite in="stain" in2="SourceAlpha" operator="in" result="stained"/>
      <feMerge><feMergeNode in="SourceGraphic"/><feMergeNode in="stained"/></feMerge>
    </filter>
"""


def paper(top, bottom):
    return """    <linearGradient id="paper" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{0}"/>
      <stop offset="1" stop-color="{1}"/>
    </linearGradient>
""".format(top, bottom)


def plate_svg(size, box, radius, s, comment, glow="", extra="", border=2.5, rim=1.8, inset=3.5):
    """A parchment plate: a rounded box with grain, an ink border, a gold rim and a shine line;
    glow goes under it, extra over it."""
    (width, height), (x, y, w, h) = size, box
    return """<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">
  <!-- {comment} Written by tools/make-ui-svg.py. -->
  <defs>
{paper}{filters}  </defs>
{glow}  <g filter="url(#shadow)">
    <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="url(#paper)" filter="url(#grain)"/>
    <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="none" stroke="{ink}" stroke-width="{border}"/>
  </g>
  <rect x="{x3}" y="{y3}" width="{w3}" height="{h3}" rx="{r3}" fill="none" stroke="{rim}" stroke-width="{rimw}"/>
  <path d="M{hx0} {hy} H{hx1}" stroke="#ffffff" stroke-opacity="0.55" stroke-width="1.5" stroke-linecap="round"/>
{extra}</svg>
""".format(W=width, H=height, comment=comment, paper=paper(s["top"], s["bottom"]),
           filters=FILTERS.format(shadow=s["shadow"]), glow=glow, x=x, y=y, w=w, h=h, r=radius, ink=s["ink"],
           border=border, x3=x + inset, y3=y + inset, w3=w - 2 * inset, h3=h - 2 * inset, r3=max(radius - inset, 1),
           rim=s["rim"], rimw=rim, hx0=x + radius, hx1=x + w - radius, hy=y + inset + 3, extra=extra)


def plate(name, width, height, label, comment):
    """A button set: a rounded parchment plate with an ink border and a gold rim; label, when
    given, is lettered on it (buttons the program gives no label)."""
    for state, s in STATES.items():
        x, y, w, h = 6, 4 + s["shift"], width - 12, height - 10
        r = h / 2.0 - 2
        glow = ""
        if s["glow"]:
            glow = ('    <rect x="{0}" y="{1}" width="{2}" height="{3}" rx="{4}" fill="none" stroke="#f5c960" '
                    'stroke-width="6" stroke-opacity="0.9" filter="url(#glow)"/>\n').format(x, y, w, h, r)
        text = ""
        if label:
            size = int(h * 0.56)
            text = ('    <text x="{0}" y="{1}" text-anchor="middle" font-family="DejaVu Serif" font-weight="bold" '
                    'font-size="{2}" fill="{3}" stroke="#fff6e0" stroke-width="2.5" stroke-opacity="0.7" '
                    'paint-order="stroke" letter-spacing="1">{4}</text>\n').format(
                        width / 2.0, y + h / 2.0 + size * 0.36, size, s["ink"], label)
        svg = plate_svg((width, height), (x, y, w, h), r, s, "%s State: %s." % (comment, state), glow, text)
        with open(os.path.join(OUT, name + state + ".svg"), "w") as f:
            f.write(svg)


def close_button():
    """The dialog's close button: a round wax seal with a cream cross."""
    seals = {"Up": ("#c7604a", "#8f3a28", "#e9b44c", 0), "Over": ("#e07a5f", "#a9462f", "#f5c960", 0),
             "Down": ("#a9462f", "#7a2e1f", "#c9973a", 1), "Disabled": ("#bdb5a8", "#948b7d", "#b5ada0", 0)}
    for state, (light, dark, rim, shift) in seals.items():
        glow = ('  <circle cx="20" cy="20" r="16" fill="none" stroke="#f5c960" stroke-width="5" '
                'filter="url(#glow)"/>\n') if state == "Over" else ""
        svg = """<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 40">
  <!-- The dialog's close button, a wax seal with a cross. State: {state}. Written by tools/make-ui-svg.py. -->
  <defs>
    <radialGradient id="wax" cx="0.38" cy="0.32" r="0.7">
      <stop offset="0" stop-color="{light}"/>
      <stop offset="1" stop-color="{dark}"/>
    </radialGradient>
    <filter id="glow" x="-30%" y="-30%" width="160%" height="160%"><feGaussianBlur stdDeviation="2"/></filter>
  </defs>
{glow}  <g transform="translate({shift} {shift})">
    <circle cx="20" cy="20" r="15" fill="url(#wax)" stroke="{ink}" stroke-width="2.2"/>
    <circle cx="20" cy="20" r="11.5" fill="none" stroke="{rim}" stroke-width="1.5"/>
    <path d="M15 15 L25 25 M25 15 L15 25" stroke="{ink}" stroke-width="5" stroke-linecap="round"/>
    <path d="M15 15 L25 25 M25 15 L15 25" stroke="#fff6e0" stroke-width="2.6" stroke-linecap="round"/>
    <ellipse cx="15" cy="11.5" rx="5" ry="2.5" fill="#ffffff" fill-opacity="0.35" transform="rotate(-25 15 11.5)"/>
  </g>
</svg>
""".format(state=state, light=light, dark=dark, rim=rim, shift=shift, glow=glow, ink=INK)
        with open(os.path.join(OUT, "CloseButton" + state + ".svg"), "w") as f:
            f.write(svg)


def checkboxes():
    """The options' checkboxes: a parchment square; ticked with a teal brush stroke."""
    names = {"Checkbox": (False, False), "Checkbox_hover": (False, True), "Checkbox_checked": (True, False),
             "Checkbox_Checked_hover": (True, True)}
    for name, (ticked, over) in names.items():
        s = STATES["Over" if over else "Up"]
        glow = ('  <rect x="4" y="4" width="24" height="24" rx="5" fill="none" stroke="#f5c960" stroke-width="5" '
                'filter="url(#glow)"/>\n') if over else ""
        tick = ""
        if ticked:
            tick = ('  <path d="M9 16.5 Q12 18.5 14.5 23 Q19 12 27.5 5.5" fill="none" stroke="#fff6e0" stroke-width="6" '
                    'stroke-linecap="round" stroke-linejoin="round"/>\n'
                    '  <path d="M9 16.5 Q12 18.5 14.5 23 Q19 12 27.5 5.5" fill="none" stroke="#1f5e63" stroke-width="3.6" '
                    'stroke-linecap="round" stroke-linejoin="round"/>\n')
        what = ("ticked" if ticked else "not ticked") + (", under the pointer" if over else "")
        svg = plate_svg((32, 32), (4, 4, 24, 24), 5, dict(s, shadow=0.4), "An options checkbox (%s)." % what, glow,
                        tick, border=2.2, rim=1.4, inset=3)
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(svg)


def slider():
    """The options' slider: a groove of three equal 80-pixel cels (start cap, middle, end cap),
    and a thumb taller than the groove, which sets the slider's height."""
    svg = """<svg xmlns="http://www.w3.org/2000/svg" width="240" height="16" viewBox="0 0 240 16">
  <!-- The slider track, three cels of 80 x 16: start cap, middle (repeated along longer
       tracks, so it is the same at both of its ends), end cap. Written by tools/make-ui-svg.py. -->
  <defs>
    <linearGradient id="groove" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#a98559"/>
      <stop offset="0.45" stop-color="#d7bf8c"/>
      <stop offset="1" stop-color="#f3e6c8"/>
    </linearGradient>
  </defs>
  <path d="M9 2 H80 V14 H9 A6 6 0 0 1 9 2 Z" fill="url(#groove)"/>
  <path d="M80 2 H9 A6 6 0 0 0 9 14 H80" fill="none" stroke="{ink}" stroke-width="2"/>
  <rect x="80" y="2" width="80" height="12" fill="url(#groove)"/>
  <path d="M80 2 H160 M80 14 H160" stroke="{ink}" stroke-width="2"/>
  <path d="M160 2 H231 A6 6 0 0 1 231 14 H160 Z" fill="url(#groove)"/>
  <path d="M160 2 H231 A6 6 0 0 1 231 14 H160" fill="none" stroke="{ink}" stroke-width="2"/>
  <path d="M10 10.5 H230" stroke="#e9b44c" stroke-width="1.2" stroke-opacity="0.7"/>
</svg>
""".format(ink=INK)
    with open(os.path.join(OUT, "Slider.svg"), "w") as f:
        f.write(svg)
    thumb = """<svg xmlns="http://www.w3.org/2000/svg" width="24" height="30" viewBox="0 0 24 30">
  <!-- The slider's thumb: a gold-rimmed teal marker like a map pin's head. Written by tools/make-ui-svg.py. -->
  <defs>
    <linearGradient id="teal" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#4fa3a8"/>
      <stop offset="1" stop-color="#164649"/>
    </linearGradient>
    <filter id="shadow" x="-30%" y="-30%" width="160%" height="160%">
      <feGaussianBlur in="SourceAlpha" stdDeviation="1.2"/>
      <feOffset dx="1" dy="2"/>
      <feComponentTransfer><feFuncA type="linear" slope="0.4"/></feComponentTransfer>
      <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>
    </filter>
  </defs>
  <g filter="url(#shadow)">
    <path d="M4 4.5 Q4 2 6.5 2 H17.5 Q20 2 20 4.5 V19 L12 27 L4 19 Z" fill="url(#teal)" stroke="{ink}"
          stroke-width="2" stroke-linejoin="round"/>
    <path d="M7 5 H17 V18 L12 23 L7 18 Z" fill="none" stroke="#e9b44c" stroke-width="1.4" stroke-linejoin="round"/>
    <path d="M9.5 9 V16 M12 9 V16 M14.5 9 V16" stroke="#fff6e0" stroke-opacity="0.7" stroke-width="1"/>
  </g>
</svg>
""".format(ink=INK)
    with open(os.path.join(OUT, "Slider_Thumb.svg"), "w") as f:
        f.write(thumb)


def main():
    os.makedirs(OUT, exist_ok=True)
    plate("Button", 184, 48, None, "The standard button of every menu; the program letters it.")
    plate("PlayGame", 232, 64, "Play", "The title screen's play button, lettered.")
    close_button()
    checkboxes()
    slider()


if __name__ == "__main__":
    main()
