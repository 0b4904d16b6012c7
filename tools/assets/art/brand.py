"""The title logo MERIWEN, the maker's logo KESTRANO and the spring meadow backdrop."""

import math
import random

import pieces
from common import INK, KINDS, WHITE, egg_path, f, group, mix

LOGO_COLOURS = ["#ff5f7e", "#ffb13b", "#ffd43b", "#4fd17c", "#4aa8ff", "#ad7bff", "#ff6fb5"]


def logo(doc):
    """MERIWEN in the game's face (600 x 120 box), each letter a candy colour."""
    word = "MERIWEN"
    size = 96
    x0, y0 = 300, 94
    base = ('font-family="Comfortaa" font-weight="bold" font-size="%d" text-anchor="middle" '
            'letter-spacing="4"' % size)
    spans = "".join('<tspan fill="%s">%s</tspan>' % (LOGO_COLOURS[i], c)
                    for i, c in enumerate(word))
    out = ('<text x="%d" y="%d" %s fill="%s" stroke="%s" stroke-width="22" '
           'stroke-linejoin="round" opacity="0.35">%s</text>' % (x0 + 4, y0 + 6, base, INK, INK,
                                                                 word))
    out += ('<text x="%d" y="%d" %s fill="%s" stroke="%s" stroke-width="18" '
            'stroke-linejoin="round">%s</text>' % (x0, y0, base, INK, INK, word))
    out += ('<text x="%d" y="%d" %s fill="%s" stroke="%s" stroke-width="8" '
            'stroke-linejoin="round">%s</text>' % (x0, y0, base, WHITE, WHITE, word))
    out += '<text x="%d" y="%d" %s>%s</text>' % (x0, y0, base, spans)
    shine = doc.linear([(0, WHITE, 0.75), (0.45, WHITE, 0.15), (0.5, WHITE, 0)], 0, 0, 0, 1)
    cp = doc.clip('<text x="%d" y="%d" %s>%s</text>' % (x0, y0, base, word))
    out += '<rect x="0" y="16" width="600" height="80" fill="%s" clip-path="%s"/>' % (shine, cp)
    # two small eggs as a flourish at the sides
    for x, k, rot in ((22, "d", -20), (578, "a", 20)):
        _, b, light, dark, _ = KINDS[k]
        d = egg_path(0, 0, 14, 19)
        fill = doc.radial([(0, light), (0.6, b), (1, dark)], cx=0.38, cy=0.3)
        out += group('<path d="%s" fill="%s" stroke="%s" stroke-width="4"/>'
                     '<path d="M-12 -2 L-6 2 L0 -2 L6 2 L12 -2" fill="none" stroke="%s" '
                     'stroke-width="3"/>' % (d, fill, INK, WHITE), x, 62, rot=rot)
    return out


def maker_logo(doc):
    """KESTRANO with a swooping wing (200 x 120 box)."""
    wing = doc.linear([(0, "#ffd0a0"), (1, "#c96a2a")], 0, 0, 1, 1)
    out = ('<path d="M30 60 C60 10 120 6 176 22 C130 26 100 40 86 60 C70 50 50 52 30 60 Z" '
           'fill="%s" stroke="%s" stroke-width="5" stroke-linejoin="round"/>' % (wing, INK))
    out += ('<path d="M60 44 C84 30 110 24 140 24" fill="none" stroke="%s" stroke-width="3" '
            'opacity="0.7"/>' % WHITE)
    base = 'font-family="Comfortaa" font-weight="bold" font-size="34" text-anchor="middle"'
    out += ('<text x="100" y="102" %s fill="%s" stroke="%s" stroke-width="9" '
            'stroke-linejoin="round">KESTRANO</text><text x="100" y="102" %s fill="%s">'
            'KESTRANO</text>' % (base, INK, INK, base, WHITE))
    return out


def icon(doc):
    """The game's square icon (100 x 100 box): the bunny candy on a spring-sky tile."""
    sky = doc.linear([(0, "#8fd3ff"), (0.7, "#d9f2ff"), (1, "#b8f0a8")], 0, 0, 0, 1)
    out = ('<rect x="4" y="4" width="92" height="92" rx="22" fill="%s" stroke="%s" '
           'stroke-width="5"/>' % (sky, INK))
    out += '<ellipse cx="50" cy="90" rx="40" ry="9" fill="#7fd46a" opacity="0.8"/>'
    out += group(pieces.bunny(doc, "b"), 11, 12, 0.78)
    return out


# [SECTION] backdrop ----------------------------------------------------------------------
def _cloud(x, y, s, op=0.9):
    body = "".join('<circle cx="%s" cy="%s" r="%s"/>' % (f(cx), f(cy), f(r)) for cx, cy, r in
                   ((0, 0, 22), (24, -8, 26), (50, 2, 20), (-22, 6, 15), (70, 8, 13)))
    return group('<g fill="%s" opacity="%s">%s</g>' % (WHITE, f(op), body), x, y, s)


def _flower(x, y, s, col):
    petals = ""
    for i in range(5):
        a = math.radians(i * 72)
        petals += '<circle cx="%s" cy="%s" r="6"/>' % (f(9 * math.cos(a)), f(9 * math.sin(a)))
    stem = ('<path d="M0 8 Q3 30 -2 52" fill="none" stroke="#4f9e4a" stroke-width="3"/>'
            '<ellipse cx="6" cy="30" rx="7" ry="3" fill="#5fb85a" transform="rotate(-30 6 30)"/>')
    return group(stem + '<g fill="%s" stroke="%s" stroke-width="1.5">%s</g>'
                 '<circle cx="0" cy="0" r="5" fill="#ffe14d" stroke="%s" stroke-width="1.5"/>'
                 % (col, mix(col, INK, 0.4), petals, mix("#ffe14d", INK, 0.4)), x, y, s)


def backdrop(doc):
    """Spring meadow behind everything (380 x 820): sky, sun, clouds, hills, flowers and a
    few eggs in the grass. The middle stays calm, as the board stands there."""
    rnd = random.Random(7)
    sky = doc.linear([(0, "#9fd8ff"), (0.45, "#d9efff"), (0.7, "#ffe9f3"), (1, "#fff4df")],
                     0, 0, 0, 1)
    out = '<rect width="380" height="820" fill="%s"/>' % sky
    sun = doc.radial([(0, "#fffbe0", 1), (0.3, "#fff2a0", 0.9), (1, "#fff2a0", 0)])
    out += '<circle cx="300" cy="200" r="110" fill="%s"/>' % sun
    for i in range(12):
        a = math.radians(i * 30 + 8)
        out += ('<path d="M300 200 L%s %s L%s %s Z" fill="#fff6c0" opacity="0.35"/>'
                % (f(300 + 260 * math.cos(a)), f(200 + 260 * math.sin(a)),
                   f(300 + 260 * math.cos(a + 0.12)), f(200 + 260 * math.sin(a + 0.12))))
    out += _cloud(60, 210, 1.1) + _cloud(230, 300, 0.8, 0.8) + _cloud(20, 420, 0.7, 0.6)
    out += _cloud(280, 120, 0.9) + _cloud(120, 520, 0.6, 0.5)
    # soft petals drifting in the sky
    for _ in range(40):
        x, y = rnd.uniform(0, 380), rnd.uniform(150, 640)
        col = rnd.choice(["#ffc2d6", "#fff3b0", "#c4f5d4", "#c3e2ff", "#e3d3ff"])
        out += '<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.55"/>' % (
            f(x), f(y), f(rnd.uniform(2, 5)), col)
    hill1 = doc.linear([(0, "#b9ec9a"), (1, "#78c96a")], 0, 0, 0, 1)
    hill2 = doc.linear([(0, "#9ae08a"), (1, "#4fae55")], 0, 0, 0, 1)
    hill3 = doc.linear([(0, "#86d97a"), (1, "#3e9448")], 0, 0, 0, 1)
    out += ('<path d="M0 600 C80 560 160 590 230 570 C300 550 340 560 380 575 V820 H0 Z" '
            'fill="%s"/>' % hill1)
    out += ('<path d="M0 650 C70 620 150 640 210 660 C280 680 330 640 380 630 V820 H0 Z" '
            'fill="%s"/>' % hill2)
    out += ('<path d="M0 720 C90 690 170 710 250 700 C320 690 350 700 380 705 V820 H0 Z" '
            'fill="%s"/>' % hill3)
    # grass blades and flowers on the hills
    for _ in range(120):
        x = rnd.uniform(0, 380)
        y = rnd.uniform(640, 815)
        h = rnd.uniform(6, 14)
        out += ('<path d="M%s %s q%s %s %s %s" fill="none" stroke="#3f8f45" stroke-width="1.6" '
                'stroke-linecap="round" opacity="0.6"/>' % (f(x), f(y), f(rnd.uniform(-3, 3)),
                                                           f(-h / 2), f(rnd.uniform(-4, 4)),
                                                           f(-h)))
    cols = ["#ff8fb0", "#ffffff", "#ffd43b", "#ad7bff", "#7fc8ff"]
    for i in range(22):
        x = rnd.uniform(10, 370)
        y = rnd.uniform(600, 800)
        out += _flower(x, y, rnd.uniform(0.5, 0.9), cols[i % len(cols)])
    for x, y, k, rot in ((60, 770, "a", -15), (190, 790, "c", 10), (320, 760, "e", -5),
                         (120, 700, "b", 12), (280, 690, "d", -12)):
        _, b, light, dark, _ = KINDS[k]
        d = egg_path(0, 0, 13, 17)
        fill = doc.radial([(0, light), (0.6, b), (1, dark)], cx=0.38, cy=0.3)
        out += group('<path d="%s" fill="%s" stroke="%s" stroke-width="2.5"/>'
                     '<path d="M-11 -2 L-5 2 L0 -2 L5 2 L11 -2" fill="none" stroke="%s" '
                     'stroke-width="2.5"/>' % (d, fill, INK, WHITE), x, y, rot=rot)
    return out
