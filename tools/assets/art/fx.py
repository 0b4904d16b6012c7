"""Particles and one-image bursts: coloured stars, spark streaks, rose petals, snow,
sun rays, smoke, fireball, feathers and the white and brown pops. They are drawn light
and soft-edged because the game fades, scales and spins them over the board.
"""

import math

from common import INK, KINDS, WHITE, f, group, rounded_poly, star_points


def colored_stars(doc):
    out = ""
    stars = ((50, 50, 24, "b"), (22, 26, 11, "a"), (80, 24, 10, "d"), (80, 76, 12, "c"),
             (20, 76, 10, "e"), (50, 12, 7, "f"), (88, 50, 7, "a"), (12, 50, 7, "c"),
             (50, 90, 7, "d"))
    glow = doc.radial([(0, WHITE, 0.9), (0.4, "#fff6b0", 0.5), (1, "#fff6b0", 0)])
    out += '<circle cx="50" cy="50" r="48" fill="%s"/>' % glow
    for x, y, r, k in stars:
        base, light = KINDS[k][1], KINDS[k][2]
        d = rounded_poly(star_points(x, y, r, r * 0.45), r * 0.12)
        fill = doc.radial([(0, WHITE), (0.5, light), (1, base)], cx=0.4, cy=0.35)
        out += '<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>' % (
            d, fill, INK, f(max(1.5, r * 0.12)))
    return out


def spark(doc):
    """A thin bright streak (25 x 100 box); the game turns it along its flight."""
    g = doc.linear([(0, WHITE, 0), (0.35, "#fffbd0"), (0.7, "#ffd84a"), (1, "#ff9a2e", 0)],
                   0, 0, 0, 1)
    return ('<ellipse cx="12.5" cy="50" rx="11" ry="48" fill="%s"/>'
            '<ellipse cx="12.5" cy="46" rx="4.5" ry="30" fill="%s"/>' % (g, WHITE))


def rose_petal(doc):
    fill = doc.radial([(0, "#ffd0dc"), (0.6, "#ff5f7e"), (1, "#c7284c")], cx=0.35, cy=0.35)
    return ('<path d="M50 6 C82 14 96 46 80 76 C68 96 32 96 20 76 C4 46 18 14 50 6 Z" '
            'fill="%s" stroke="#8a1c38" stroke-width="6"/>'
            '<path d="M50 20 C46 44 48 64 56 84" fill="none" stroke="#ffd0dc" stroke-width="5" '
            'opacity="0.8"/>' % fill)


def snow(doc):
    """A soft snowflake with a halo."""
    halo = doc.radial([(0, WHITE, 0.8), (0.5, "#e8f4ff", 0.45), (1, "#e8f4ff", 0)])
    out = '<circle cx="50" cy="50" r="48" fill="%s"/>' % halo
    arms = ""
    for i in range(6):
        a = i * 60
        arm = ('<line x1="0" y1="0" x2="0" y2="-34"/><line x1="0" y1="-20" x2="-9" y2="-29"/>'
               '<line x1="0" y1="-20" x2="9" y2="-29"/><line x1="0" y1="-8" x2="-6" y2="-15"/>'
               '<line x1="0" y1="-8" x2="6" y2="-15"/>')
        arms += group(arm, 50, 50, rot=a)
    out += ('<g stroke="#9fc8ef" stroke-width="8" stroke-linecap="round">%s</g>'
            '<g stroke="%s" stroke-width="4.5" stroke-linecap="round">%s</g>' % (arms, WHITE,
                                                                              arms))
    return out


def rays(doc):
    """Sun rays spreading from the centre, fading out at the rim."""
    fade = doc.radial([(0, "#fffbe0", 1), (0.25, "#fff2a0", 0.9), (0.75, "#ffd84a", 0.45),
                       (1, "#ffd84a", 0)], units=True, cx=50, cy=50, r=50)
    out = ""
    n = 16
    for i in range(n):
        a0 = math.radians(i * 360 / n - 5)
        a1 = math.radians(i * 360 / n + 5)
        pts = [(50, 50), (50 + 50 * math.cos(a0), 50 + 50 * math.sin(a0)),
               (50 + 50 * math.cos(a1), 50 + 50 * math.sin(a1))]
        out += '<path d="M%s %s L%s %s L%s %s Z" fill="%s"/>' % (
            f(pts[0][0]), f(pts[0][1]), f(pts[1][0]), f(pts[1][1]), f(pts[2][0]), f(pts[2][1]),
            fade)
    core = doc.radial([(0, WHITE, 1), (0.5, "#fff6c0", 0.8), (1, "#fff6c0", 0)])
    out += '<circle cx="50" cy="50" r="22" fill="%s"/>' % core
    return out


def smoke(doc):
    """A puff of soft grey-white smoke."""
    blur = doc.blur(2.5)
    puff = doc.radial([(0, WHITE, 0.95), (0.6, "#e6e2ea", 0.85), (1, "#b9b2c2", 0)])
    out = '<g filter="%s">' % blur
    for x, y, r in ((50, 54, 30), (30, 44, 20), (70, 42, 22), (44, 30, 18), (64, 68, 18),
                    (32, 68, 16), (58, 28, 15)):
        out += '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (x, y, r, puff)
    return out + "</g>"


def fireball(doc):
    glow = doc.radial([(0, "#fffbe0"), (0.3, "#ffe14d"), (0.6, "#ff8a1f", 0.9),
                       (1, "#e8352a", 0)], cx=0.5, cy=0.6)
    out = ('<path d="M50 4 C62 24 84 30 84 60 C84 82 68 96 50 96 C32 96 16 82 16 60 '
           'C16 40 34 34 36 16 C42 26 44 30 50 4 Z" fill="%s"/>' % glow)
    core = doc.radial([(0, WHITE), (0.5, "#fff2a0", 0.9), (1, "#ffd84a", 0)])
    out += '<circle cx="50" cy="64" r="24" fill="%s"/>' % core
    return out


def _feather(doc, rot, x, y, s):
    vane = doc.linear([(0, WHITE), (1, "#ffe27a")], 0, 0, 1, 0)
    body = ('<path d="M0 -40 C16 -24 14 16 0 40 C-14 16 -16 -24 0 -40 Z" fill="%s" '
            'stroke="%s" stroke-width="3.5"/><path d="M0 -34 L0 44" stroke="#d9a520" '
            'stroke-width="2.5"/>' % (vane, INK))
    for yy in (-18, -4, 10):
        body += ('<path d="M0 %s L9 %s M0 %s L-9 %s" stroke="#e8c45a" stroke-width="1.6"/>'
                 % (yy, yy - 8, yy, yy - 8))
    return group(body, x, y, s, rot=rot)


def feathers(doc):
    return (_feather(doc, -35, 32, 50, 0.8) + _feather(doc, 28, 66, 46, 0.85) +
            _feather(doc, 90, 50, 74, 0.6))


def pop(doc, colour, light):
    """A splash ring of droplets, used for quick pops."""
    out = ""
    ring = doc.radial([(0, light, 0), (0.55, light, 0.1), (0.8, colour, 0.8), (1, colour, 0)])
    out += '<circle cx="50" cy="50" r="46" fill="%s"/>' % ring
    for i in range(10):
        a = math.radians(i * 36 + 10)
        r = 38 if i % 2 else 30
        x, y = 50 + r * math.cos(a), 50 + r * math.sin(a)
        out += '<ellipse cx="%s" cy="%s" rx="7" ry="4.5" fill="%s" transform="rotate(%s %s %s)"/>' % (
            f(x), f(y), colour, f(i * 36 + 10), f(x), f(y))
        out += '<circle cx="%s" cy="%s" r="2" fill="%s" opacity="0.9"/>' % (f(x - 1), f(y - 1),
                                                                           light)
    return out


# [SECTION] glows of the flashes: white, tinted and added to the board by the game ----------
def flash_bar(doc):
    """The line flash of a blast (400 x 100 box, stretched along the row or column): a bright
    core fading to nothing at both long edges, and softly at both ends."""
    across = doc.linear([(0, WHITE, 0), (0.18, WHITE, 0.18), (0.38, WHITE, 0.7), (0.5, WHITE, 1),
                         (0.62, WHITE, 0.7), (0.82, WHITE, 0.18), (1, WHITE, 0)], 0, 0, 0, 1)
    along = doc.linear([(0, WHITE, 0), (0.05, WHITE, 1), (0.95, WHITE, 1), (1, WHITE, 0)],
                       0, 0, 1, 0)
    mask = doc.uid("mk")
    doc.defs.append('<mask id="%s"><rect width="400" height="100" fill="%s"/></mask>'
                    % (mask, along))
    return '<rect width="400" height="100" fill="%s" mask="url(#%s)"/>' % (across, mask)


def flash_disc(doc):
    """The burst disc of a wrap explosion: a glow brightest in the middle, gone at the rim."""
    glow = doc.radial([(0, WHITE, 1), (0.3, WHITE, 0.85), (0.65, WHITE, 0.35), (1, WHITE, 0)])
    return '<circle cx="50" cy="50" r="50" fill="%s"/>' % glow
