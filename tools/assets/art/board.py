"""Board items other than candies: the cell tile (tinted darker by the game for each
layer of dark pulp), its flash overlay and lace frame, the twirl and icing blockers,
the net, the chick in its egg at four strengths and its flying sheet, the carrot, keys,
keyhole and star candy frame, the bomb's dynamite, and the jumpers' pogo stick and spring.

[SECTION] cell backdrop, blockers, chicks, carrot/keys/keyhole/frame, bomb and jumpers
"""

import math

from common import (CREAM, GOLD, GOLD_DARK, INK, WHITE, egg_path, f, group, rounded_poly,
                    star_points)


# [SECTION] cell backdrop ------------------------------------------------------------
def jelly(doc):
    """Cell tile, light and neutral: the game tints it grey to dark for pulp layers."""
    fill = doc.linear([(0, "#ffffff"), (1, "#e9e6ee")], 0, 0, 0, 1)
    return ('<rect x="4" y="4" width="92" height="92" rx="16" fill="%s"/>'
            '<rect x="4" y="4" width="92" height="92" rx="16" fill="none" stroke="#cfc8d8" '
            'stroke-width="3"/>'
            '<path d="M14 20 Q14 12 22 12 L60 12" fill="none" stroke="#ffffff" '
            'stroke-width="5" stroke-linecap="round" opacity="0.9"/>' % fill)


def pulp(doc):
    """Flash overlay of a cell (the game tints it yellow): a soft glow, brightest in the
    middle and fading out before the cell's edge, so a flash lights the cell up rather than
    covering it with a flat square."""
    glow = doc.radial([(0, WHITE, 0.95), (0.35, WHITE, 0.75), (0.7, WHITE, 0.3), (1, WHITE, 0)])
    return '<circle cx="50" cy="50" r="50" fill="%s"/>' % glow


def lacebox(doc):
    """Lace frame laid under each cell; the frames together edge the board with lace."""
    out = '<rect x="8" y="8" width="84" height="84" rx="10" fill="%s" opacity="0.92"/>' % CREAM
    scallops = []
    n = 6
    for side in range(4):
        for i in range(n):
            t = (i + 0.5) / n
            x, y = [(8 + 84 * t, 8), (92, 8 + 84 * t), (92 - 84 * t, 92), (8, 92 - 84 * t)][side]
            scallops.append('<circle cx="%s" cy="%s" r="7.5" fill="%s"/>' % (f(x), f(y), CREAM))
            scallops.append('<circle cx="%s" cy="%s" r="2.2" fill="#e8c9dc"/>' % (f(x), f(y)))
    out += "".join(scallops)
    out += ('<rect x="14" y="14" width="72" height="72" rx="8" fill="none" stroke="#f0d6e6" '
            'stroke-width="2" stroke-dasharray="4 3"/>')
    return out


# [SECTION] blockers -----------------------------------------------------------------
def twirl(doc):
    """Twirl: a chocolate block with a cream swirl; it fills the cell (106 x 100 box)."""
    out = '<rect x="6" y="8" width="96" height="90" rx="14" fill="%s" opacity="0.3"/>' % INK
    body = doc.linear([(0, "#a8704a"), (1, "#6a3a1e")], 0, 0, 0, 1)
    out += '<rect x="4" y="4" width="96" height="90" rx="14" fill="%s"/>' % body
    pts = []
    for i in range(120):
        a = i * 0.17
        r = 3 + a * 3.1
        pts.append((52 + r * math.cos(a), 49 + r * math.sin(a) * 0.92))
    path = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts)
    out += ('<path d="%s" fill="none" stroke="#fff0d8" stroke-width="7" stroke-linecap="round" '
            'stroke-linejoin="round"/>' % path)
    out += ('<path d="%s" fill="none" stroke="#e8c49a" stroke-width="2" stroke-linecap="round" '
            'transform="translate(1.5 2)" opacity="0.8"/>' % path)
    out += ('<path d="M14 16 Q14 10 22 10 L50 10" fill="none" stroke="%s" stroke-width="4" '
            'stroke-linecap="round" opacity="0.5"/>' % WHITE)
    out += ('<rect x="4" y="4" width="96" height="90" rx="14" fill="none" stroke="%s" '
            'stroke-width="5"/>' % INK)
    return out


def icing(doc):
    """Icing: a pink frosting rosette that pops when a neighbour is cleared."""
    out = ""
    petals = 9
    cream = doc.radial([(0, "#fff4f8"), (0.6, "#ffb6cf"), (1, "#f27aa4")], cx=0.4, cy=0.35)
    for i in range(petals):
        a = 2 * math.pi * i / petals
        x, y = 50 + 27 * math.cos(a), 50 + 27 * math.sin(a)
        out += ('<circle cx="%s" cy="%s" r="17" fill="%s" stroke="%s" stroke-width="4"/>'
                % (f(x), f(y), cream, INK))
    out += '<circle cx="50" cy="50" r="30" fill="%s"/>' % cream
    for i in range(petals):
        a = 2 * math.pi * (i + 0.5) / petals
        out += ('<path d="M%s %s Q%s %s %s %s" fill="none" stroke="#e0668f" stroke-width="2.5" '
                'stroke-linecap="round"/>' % (f(50 + 8 * math.cos(a)), f(50 + 8 * math.sin(a)),
                                              f(50 + 22 * math.cos(a + 0.5)),
                                              f(50 + 22 * math.sin(a + 0.5)),
                                              f(50 + 30 * math.cos(a + 0.2)),
                                              f(50 + 30 * math.sin(a + 0.2))))
    out += '<circle cx="50" cy="50" r="9" fill="#ff4f7e" stroke="%s" stroke-width="3"/>' % INK
    out += '<circle cx="47" cy="47" r="3" fill="%s"/>' % WHITE
    for x, y, c in ((30, 30, "#7fd6ff"), (70, 34, "#ffe066"), (66, 70, "#8fe39b"),
                    (32, 68, "#c9a2ff")):
        out += ('<rect x="%s" y="%s" width="8" height="3.4" rx="1.7" fill="%s" '
                'transform="rotate(%s %s %s)"/>' % (f(x - 4), f(y - 1.7), c, (x * y) % 180,
                                                    f(x), f(y)))
    return out


def net(doc, loose=False):
    """Net over a candy: rope mesh with knots, open enough to see the candy."""
    out = ""
    rope = "#6b4a2e"
    step = 34 if not loose else 42
    lines = []
    for i in range(-100, 200, step):
        lines.append('<line x1="%s" y1="0" x2="%s" y2="100"/>' % (f(i), f(i + 100)))
        lines.append('<line x1="%s" y1="0" x2="%s" y2="100"/>' % (f(i + 100), f(i)))
    cp = doc.clip('<rect x="4" y="4" width="92" height="92" rx="12"/>')
    out += ('<g clip-path="%s" stroke-linecap="round"><g stroke="%s" stroke-width="6">%s</g>'
            '<g stroke="#d9b27c" stroke-width="3">%s</g></g>' % (cp, INK, "".join(lines),
                                                                  "".join(lines)))
    knots = ""
    for i in range(-100, 200, step):
        for j in range(-100, 200, step):
            # crossings of the two families of diagonals
            x = (i + j + 100) / 2.0
            y = (j - i + 100) / 2.0 * 1.0
            if 6 < x < 94 and 6 < y < 94:
                knots += '<circle cx="%s" cy="%s" r="4" fill="%s" stroke="%s" stroke-width="2"/>' % (
                    f(x), f(y), "#e8c48e", rope)
    out += knots
    out += ('<rect x="4" y="4" width="92" height="92" rx="12" fill="none" stroke="%s" '
            'stroke-width="7"/><rect x="4" y="4" width="92" height="92" rx="12" fill="none" '
            'stroke="#d9b27c" stroke-width="3"/>' % INK)
    return out


# [SECTION] chicks ---------------------------------------------------------------------
def _chick_face(cx, cy, s=1.0):
    out = ""
    for sgn in (-1, 1):
        out += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (
            f(cx + sgn * 8 * s), f(cy), f(3.4 * s), f(4.4 * s), INK)
        out += '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (
            f(cx + sgn * 8 * s + 1.1 * s), f(cy - 1.6 * s), f(1.3 * s), WHITE)
        out += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ff8fa8" opacity="0.7"/>' % (
            f(cx + sgn * 15 * s), f(cy + 7 * s), f(4 * s), f(2.5 * s))
    out += ('<path d="M%s %s L%s %s L%s %s Z" fill="#ff9a2e" stroke="%s" stroke-width="%s" '
            'stroke-linejoin="round"/>' % (f(cx - 5 * s), f(cy + 5 * s), f(cx + 5 * s),
                                           f(cy + 5 * s), f(cx), f(cy + 11 * s), INK, f(2 * s)))
    return out


def _chick(doc, cx, cy, s=1.0, wings=0.0):
    """A round yellow chick; wings is the flap angle in degrees (0 = folded)."""
    body = doc.radial([(0, "#fff7b8"), (0.6, "#ffe14d"), (1, "#f2b600")], cx=0.4, cy=0.35)
    out = ""
    for sgn in (-1, 1):
        out += group('<ellipse cx="%s" cy="0" rx="%s" ry="%s" fill="#ffd21f" stroke="%s" '
                     'stroke-width="%s"/>' % (f(sgn * 12 * s), f(12 * s), f(7 * s), INK, f(3 * s)),
                     cx + sgn * 14 * s, cy + 4 * s, rot=-sgn * wings)
    out += ('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="%s"/>'
            % (f(cx), f(cy), f(22 * s), body, INK, f(4 * s)))
    out += ('<path d="M%s %s q%s %s %s %s q%s %s %s %s" fill="none" stroke="%s" '
            'stroke-width="%s" stroke-linecap="round"/>' % (
                f(cx - 2 * s), f(cy - 21 * s), f(-2 * s), f(-7 * s), f(3 * s), f(-10 * s),
                f(1 * s), f(5 * s), f(5 * s), f(5 * s), INK, f(2.5 * s)))
    out += _chick_face(cx, cy - 2 * s, s)
    return out


def _shell(doc, top=True, cracks=0, bottom_only=False):
    """Egg shell; cracks = 0 to 3 crack lines; bottom_only draws the lower half-shell."""
    shell = doc.radial([(0, "#ffffff"), (0.7, "#fff1d6"), (1, "#e9cfa0")], cx=0.4, cy=0.3)
    out = ""
    if bottom_only:
        d = ("M14 60 L24 52 L33 61 L43 51 L52 61 L62 51 L71 61 L80 52 L87 60 "
             "C88 84 72 96 50 96 C28 96 12 84 14 60 Z")
        out += '<path d="%s" fill="%s" stroke="%s" stroke-width="4.5" stroke-linejoin="round"/>' % (
            d, shell, INK)
        out += '<circle cx="30" cy="80" r="3" fill="#b6e3a8"/><circle cx="66" cy="84" r="3.5" fill="#9fd4ff"/>'
        return out
    d = egg_path(50, 54, 37, 43)
    out += '<path d="%s" fill="%s" opacity="0.28" transform="translate(2 4)"/>' % (d, INK)
    out += '<path d="%s" fill="%s"/>' % (d, shell)
    for x, y, r, c in ((34, 40, 4, "#b6e3a8"), (62, 30, 3.5, "#9fd4ff"), (68, 62, 4.5, "#ffc2d6"),
                       (36, 74, 3.5, "#ffe58a"), (54, 84, 3, "#c9b2ff")):
        out += '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(x), f(y), f(r), c)
    crack_paths = ["M20 48 L30 54 L27 62 L38 66", "M78 40 L68 46 L72 55 L62 60",
                   "M44 16 L48 26 L42 33 L50 40"]
    for p in crack_paths[:cracks]:
        out += ('<path d="%s" fill="none" stroke="%s" stroke-width="3.5" stroke-linejoin="round" '
                'stroke-linecap="round"/>' % (p, INK))
    out += '<ellipse cx="36" cy="30" rx="8" ry="12" fill="#ffffff" opacity="0.7" transform="rotate(25 36 30)"/>'
    out += '<path d="%s" fill="none" stroke="%s" stroke-width="4.5"/>' % (d, INK)
    return out


def chick(doc, strength):
    """The chick in its egg: 4 = whole egg, 3 and 2 cracked, 1 = chick in the half-shell."""
    if strength == 4:
        return _shell(doc, cracks=0)
    if strength == 3:
        return _shell(doc, cracks=3)
    if strength == 2:
        # top of the shell gone, the chick peeks out
        out = _chick(doc, 50, 48, 1.05)
        out += _shell(doc, bottom_only=True)
        cap = ('<path d="M20 30 C24 8 76 8 80 30 L70 24 L60 32 L50 22 L40 32 L30 24 Z" '
               'fill="#fff3dc" stroke="%s" stroke-width="4" stroke-linejoin="round"/>' % INK)
        out += group(cap, -4, -14, rot=-12)
        return out
    out = _chick(doc, 50, 44, 1.15, wings=25)
    out += _shell(doc, bottom_only=True)
    return out


def angel_sheet(doc):
    """Four frames side by side (each 100 x 100 units, 32 x 32 at 1x): the freed chick
    flies up with a halo, wings beating."""
    out = ""
    for i, wing in enumerate((10, 45, 70, 40)):
        out += group(angel_frame(doc, wing), i * 100, 0)
    return out


def angel_frame(doc, wing):
    """One frame of the flying chick, halo included, in a 100 x 100 box."""
    return _halo() + _angel_chick(doc, wing)


def _halo():
    return ('<ellipse cx="50" cy="13" rx="15" ry="5" fill="none" stroke="%s" '
            'stroke-width="4.5"/><ellipse cx="50" cy="13" rx="15" ry="5" fill="none" '
            'stroke="#fff3a0" stroke-width="2"/>' % GOLD_DARK)


def _angel_chick(doc, wing):
    out = ""
    for sgn in (-1, 1):
        wing_shape = ('<path d="M0 0 C%s -18 %s -20 %s -4 C%s 2 %s 8 0 8 Z" fill="%s" '
                      'stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
                      % (f(sgn * 10), f(sgn * 30), f(sgn * 34), f(sgn * 30), f(sgn * 14), WHITE,
                         INK))
        out += group(wing_shape, 50 + sgn * 14, 52, rot=-sgn * (wing - 30))
    out += _chick(doc, 50, 56, 1.2)
    return out


def shadow(doc):
    soft = doc.radial([(0, INK, 0.85), (0.6, INK, 0.5), (1, INK, 0)])
    return '<ellipse cx="50" cy="50" rx="48" ry="34" fill="%s"/>' % soft


# [SECTION] carrot, keys, keyhole, frame --------------------------------------------
def carrot(doc):
    """Carrot, to be brought down to the bottom row."""
    body = doc.linear([(0, "#ffb057"), (0.5, "#ff8a1f"), (1, "#e26200")], 0, 0, 1, 0)
    out = ""
    for rot, c in ((-28, "#5ec45a"), (0, "#47b04a"), (26, "#6ed36a")):
        out += group('<path d="M0 0 C-8 -14 -6 -28 0 -36 C6 -28 8 -14 0 0 Z" fill="%s" '
                     'stroke="%s" stroke-width="3.5" stroke-linejoin="round"/>' % (c, INK),
                     66, 32, rot=rot + 40)
    d = "M72 28 C80 36 78 46 70 54 L24 92 C20 95 16 91 19 87 L58 32 C62 24 68 24 72 28 Z"
    out += '<path d="%s" fill="%s" opacity="0.28" transform="translate(2 4)"/>' % (d, INK)
    out += '<path d="%s" fill="%s" stroke="%s" stroke-width="4.5" stroke-linejoin="round"/>' % (
        d, body, INK)
    for x1, y1, x2, y2 in ((58, 40, 66, 46), (46, 56, 54, 62), (36, 70, 42, 74)):
        out += ('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="#b84f00" stroke-width="3" '
                'stroke-linecap="round"/>' % (x1, y1, x2, y2))
    out += ('<path d="M62 34 L34 72" stroke="%s" stroke-width="4" stroke-linecap="round" '
            'opacity="0.55"/>' % WHITE)
    return out


def _key_shape(doc):
    """A golden key pointing right, centred in the 100 box."""
    gold = doc.linear([(0, "#fff1a8"), (0.5, GOLD), (1, GOLD_DARK)], 0, 0, 0, 1)
    out = ('<g stroke="%s" stroke-width="5" stroke-linejoin="round">'
           '<circle cx="28" cy="50" r="19" fill="%s"/>'
           '<path d="M44 43 L88 43 L88 57 L82 57 L82 66 L74 66 L74 57 L68 57 L68 64 L61 64 '
           'L61 57 L44 57 Z" fill="%s"/></g>' % (INK, gold, gold))
    out += '<circle cx="28" cy="50" r="8" fill="%s" stroke="%s" stroke-width="4"/>' % (
        "#7fd6ff", INK)
    out += ('<path d="M18 40 Q24 34 32 35" fill="none" stroke="%s" stroke-width="3.5" '
            'stroke-linecap="round" opacity="0.8"/>' % WHITE)
    return out


def key(doc):
    return group(group(_key_shape(doc), -50, -50), 50, 50, rot=-35, s=1.02)


def key_overlay(doc):
    """Key carried by a candy: a small key across the lower right of the cell."""
    return group(group(_key_shape(doc), -50, -50), 64, 74, rot=-30, s=0.64)


def keyhole(doc):
    """Keyhole plate that hides the candy below it until every key is found."""
    plate = doc.linear([(0, "#fff4c2"), (0.5, GOLD), (1, GOLD_DARK)], 0, 0, 0, 1)
    out = '<rect x="8" y="10" width="88" height="88" rx="18" fill="%s" opacity="0.3"/>' % INK
    out += ('<rect x="6" y="6" width="88" height="88" rx="18" fill="%s" stroke="%s" '
            'stroke-width="5"/>' % (plate, INK))
    out += ('<rect x="15" y="15" width="70" height="70" rx="12" fill="none" stroke="#fff7d0" '
            'stroke-width="3" opacity="0.9"/>')
    for x, y in ((18, 18), (82, 18), (18, 82), (82, 82)):
        out += '<circle cx="%s" cy="%s" r="4" fill="%s" stroke="%s" stroke-width="2"/>' % (
            x, y, "#fff1a8", INK)
    out += ('<path d="M50 26 C60 26 66 33 66 41 C66 47 62 51 58 54 L63 76 L37 76 L42 54 '
            'C38 51 34 47 34 41 C34 33 40 26 50 26 Z" fill="%s" stroke="%s" stroke-width="4"/>'
            % ("#3b2340", INK))
    out += '<path d="M44 34 Q48 30 54 31" fill="none" stroke="#8a6a90" stroke-width="3"/>'
    return out


def boneframe(doc):
    """Golden frame of the star candy, with a star at each corner."""
    gold = doc.linear([(0, "#fff4b0"), (0.45, GOLD), (1, GOLD_DARK)], 0, 0, 1, 1)
    out = ('<rect x="6" y="6" width="88" height="88" rx="14" fill="none" stroke="%s" '
           'stroke-width="13"/><rect x="6" y="6" width="88" height="88" rx="14" fill="none" '
           'stroke="%s" stroke-width="8"/>' % (INK, gold))
    out += ('<rect x="6" y="6" width="88" height="88" rx="14" fill="none" stroke="#fffbe0" '
            'stroke-width="2" stroke-dasharray="3 5"/>')
    for x, y in ((8, 8), (92, 8), (8, 92), (92, 92)):
        d = rounded_poly(star_points(x, y, 9, 4.2), 1.2)
        out += '<path d="%s" fill="#fff27a" stroke="%s" stroke-width="2.5"/>' % (d, INK)
    return out


# [SECTION] bomb and jumpers -----------------------------------------------------------
def dynamite(doc):
    """Dynamite band over the lower half of a candy (106 x 100 box); the game writes the
    countdown on the white label and puts three small dots at the left."""
    red = doc.linear([(0, "#ff7a6a"), (0.5, "#e8352a"), (1, "#a0160f")], 0, 0, 0, 1)
    out = ""
    for i, x in enumerate((14, 40, 66)):
        out += ('<rect x="%s" y="58" width="26" height="40" rx="6" fill="%s" stroke="%s" '
                'stroke-width="4"/>' % (x, red, INK))
        out += '<rect x="%s" y="62" width="5" height="32" rx="2.5" fill="#ffb0a6" opacity="0.8"/>' % (x + 4)
    out += ('<rect x="10" y="70" width="86" height="8" fill="#3b2340"/>'
            '<rect x="28" y="76" width="50" height="22" rx="6" fill="%s" stroke="%s" '
            'stroke-width="3.5"/>' % (CREAM, INK))
    out += ('<path d="M80 60 C86 48 80 40 90 32" fill="none" stroke="%s" stroke-width="5" '
            'stroke-linecap="round"/><path d="M80 60 C86 48 80 40 90 32" fill="none" '
            'stroke="#d9b27c" stroke-width="2.5" stroke-linecap="round"/>' % INK)
    d = rounded_poly(star_points(91, 30, 10, 4.5, 6), 1)
    out += '<path d="%s" fill="#ffe14d" stroke="#ff7a00" stroke-width="2"/>' % d
    return out


def spring(doc):
    """The jumpers' spring (50 x 100 box), hung from its top edge."""
    out = ""
    steel = doc.linear([(0, "#ffffff"), (0.5, "#b9c4d6"), (1, "#7c8aa3")], 0, 0, 1, 0)
    ys = [8 + i * 11 for i in range(9)]
    pts = []
    for i, y in enumerate(ys):
        pts.append((8 if i % 2 == 0 else 42, y))
    d = "M25 2 L" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts) + " L25 98"
    out += ('<path d="%s" fill="none" stroke="%s" stroke-width="9" stroke-linejoin="round" '
            'stroke-linecap="round"/>' % (d, INK))
    out += ('<path d="%s" fill="none" stroke="%s" stroke-width="4.5" stroke-linejoin="round" '
            'stroke-linecap="round"/>' % (d, steel))
    return out


def pogostick(doc):
    """The pogo stick under a jumper's figure: a handlebar and a foot bar on a pole."""
    pole = doc.linear([(0, "#ff9bbd"), (1, "#e0487a")], 0, 0, 1, 0)
    out = ('<rect x="44" y="8" width="12" height="84" rx="6" fill="%s" stroke="%s" '
           'stroke-width="4"/>' % (pole, INK))
    out += ('<rect x="14" y="10" width="72" height="12" rx="6" fill="#7fd6ff" stroke="%s" '
            'stroke-width="4"/>' % INK)
    out += ('<rect x="22" y="58" width="56" height="11" rx="5.5" fill="#ffe14d" stroke="%s" '
            'stroke-width="4"/>' % INK)
    out += '<circle cx="50" cy="92" r="6" fill="%s" stroke="%s" stroke-width="3"/>' % (INK, INK)
    return out
