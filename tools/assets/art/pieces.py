"""The candies of the board: the six plain kinds, their line candies (stripes along the
axis they blast; the game turns the image by 90 degrees for a row blast), wrap candies,
mystery boxes, bunnies and Easter eggs, and the colour bomb.

Each function takes a Doc and a kind code and returns markup in a 100 x 100 box.
"""

import math

from common import (INK, KINDS, WHITE, egg_path, f, group, mix, shape_path, text)


def _shine(doc, shape, cx, cy, r):
    """Glossy highlight clipped to the shape."""
    cp = doc.clip('<path d="%s"/>' % shape_path(shape, cx, cy, r))
    hx, hy = cx - r * 0.34, cy - r * 0.42
    return ('<g clip-path="%s"><ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.7" '
            'transform="rotate(-28 %s %s)"/><circle cx="%s" cy="%s" r="%s" fill="%s" '
            'opacity="0.9"/></g>' % (cp, f(hx), f(hy), f(r * 0.34), f(r * 0.17), WHITE, f(hx),
                                     f(hy), f(cx + r * 0.28), f(cy - r * 0.5), f(r * 0.07), WHITE))


def candy_body(doc, kind, cx=50, cy=50, r=40, outline=5.0, shadow=True):
    """One candy of a kind: gradient body, outline and shine."""
    _, base, light, dark, shape = KINDS[kind]
    d = shape_path(shape, cx, cy, r)
    fill = doc.radial([(0, light), (0.55, base), (1, dark)], cx=0.38, cy=0.32, r=0.75)
    out = ""
    if shadow:
        out += '<path d="%s" fill="%s" opacity="0.28" transform="translate(2 4)"/>' % (
            shape_path(shape, cx, cy, r), INK)
    out += '<path d="%s" fill="%s"/>' % (d, fill)
    # a soft inner rim that makes the candy look rounded
    out += ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" opacity="0.35"/>'
            % (shape_path(shape, cx, cy, r * 0.86), light, f(r * 0.08)))
    out += _shine(doc, shape, cx, cy, r)
    out += ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>'
            % (d, INK, f(outline)))
    return out


def plain(doc, kind):
    return candy_body(doc, kind)


def line(doc, kind):
    """Line candy: white stripes running up and down, the axis it clears."""
    _, base, light, dark, shape = KINDS[kind]
    cx, cy, r = 50, 50, 41
    d = shape_path(shape, cx, cy, r)
    cp = doc.clip('<path d="%s"/>' % d)
    out = candy_body(doc, kind, cx, cy, r)
    stripes = "".join('<rect x="%s" y="0" width="9" height="100" fill="%s" opacity="0.85"/>'
                      % (f(x - 4.5), WHITE) for x in (28, 50, 72))
    stripes += "".join('<rect x="%s" y="0" width="2.5" height="100" fill="%s" opacity="0.5"/>'
                       % (f(x + 4.5), dark) for x in (28, 50, 72))
    out += '<g clip-path="%s">%s</g>' % (cp, stripes)
    out += _shine(doc, shape, cx, cy, r)
    out += '<path d="%s" fill="none" stroke="%s" stroke-width="5" stroke-linejoin="round"/>' % (
        d, INK)
    # small arrow tips above and below: this candy blasts along its stripes
    for sgn in (-1, 1):
        y0 = 50 + sgn * 47
        out += ('<path d="M44 %s L50 %s L56 %s Z" fill="%s" stroke="%s" stroke-width="2.5" '
                'stroke-linejoin="round"/>' % (f(y0 - sgn * 6), f(y0), f(y0 - sgn * 6), WHITE,
                                               INK))
    return out


def wrap(doc, kind):
    """Wrap candy: the candy in shiny cellophane with twisted ends."""
    _, base, light, dark, shape = KINDS[kind]
    out = ""
    wrapper = doc.linear([(0, WHITE), (0.5, light), (1, base)], 0, 0, 0, 1)
    for sgn in (-1, 1):
        pts = [(50 + sgn * 22, 50), (50 + sgn * 48, 26), (50 + sgn * 42, 50),
               (50 + sgn * 48, 74)]
        d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts) + " Z"
        out += ('<path d="%s" fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
                % (d, wrapper, INK))
        out += ('<path d="M%s 38 L%s 50 L%s 62" fill="none" stroke="%s" stroke-width="2" '
                'opacity="0.6"/>' % (f(50 + sgn * 40), f(50 + sgn * 30), f(50 + sgn * 40), dark))
    out += candy_body(doc, kind, 50, 50, 31, outline=4.5)
    cp = doc.clip('<path d="%s"/>' % shape_path(shape, 50, 50, 31))
    bands = "".join('<rect x="%s" y="-20" width="7" height="140" fill="%s" opacity="0.45" '
                    'transform="rotate(35 50 50)"/>' % (f(x), WHITE) for x in (34, 56))
    out += '<g clip-path="%s">%s</g>' % (cp, bands)
    out += ('<path d="%s" fill="none" stroke="%s" stroke-width="2.5" stroke-dasharray="5 4" '
            'opacity="0.9"/>' % (shape_path(shape, 50, 50, 24), WHITE))
    return out


def mystery(doc, kind):
    """Mystery box: a gift box in the kind's colour with the kind's emblem and a question."""
    _, base, light, dark, shape = KINDS[kind]
    out = '<rect x="9" y="17" width="84" height="80" rx="13" fill="%s" opacity="0.28"/>' % INK
    body = doc.linear([(0, light), (1, mix(base, light, 0.35))], 0, 0, 0, 1)
    out += '<rect x="7" y="14" width="86" height="80" rx="13" fill="%s"/>' % body
    out += '<rect x="44" y="14" width="12" height="80" fill="%s"/>' % dark
    out += '<rect x="7" y="48" width="86" height="12" fill="%s"/>' % dark
    out += ('<rect x="7" y="14" width="86" height="80" rx="13" fill="none" stroke="%s" '
            'stroke-width="5"/>' % INK)
    # the bow
    for sgn in (-1, 1):
        out += ('<path d="M50 16 C%s -4 %s 0 %s 14 Z" fill="%s" stroke="%s" stroke-width="3.5" '
                'stroke-linejoin="round"/>' % (f(50 + sgn * 14), f(50 + sgn * 30),
                                               f(50 + sgn * 8), base, INK))
    out += '<circle cx="50" cy="15" r="5" fill="%s" stroke="%s" stroke-width="3"/>' % (dark, INK)
    out += candy_body(doc, kind, 50, 55, 24, outline=4, shadow=False)
    out += text("?", 50, 66, 30, fill=WHITE, stroke=INK, sw=6)
    return out


def bunny(doc, kind):
    """Bunny: the kind's candy with long ears and a face."""
    _, base, light, dark, shape = KINDS[kind]
    out = ""
    ear = doc.linear([(0, light), (1, base)], 0, 0, 0, 1)
    for sgn in (-1, 1):
        tr = 'transform="rotate(%s %s 40)"' % (sgn * 14, f(50 + sgn * 14))
        out += ('<ellipse cx="%s" cy="24" rx="10" ry="22" fill="%s" stroke="%s" '
                'stroke-width="4.5" %s/>' % (f(50 + sgn * 14), ear, INK, tr))
        out += ('<ellipse cx="%s" cy="26" rx="4.5" ry="15" fill="#ffb3c7" %s/>'
                % (f(50 + sgn * 14), tr))
    cy = 62
    out += candy_body(doc, kind, 50, cy, 33, outline=4.5)
    # face
    for sgn in (-1, 1):
        ex = 50 + sgn * 11
        out += '<ellipse cx="%s" cy="%s" rx="4.2" ry="5.4" fill="%s"/>' % (f(ex), f(cy), INK)
        out += '<circle cx="%s" cy="%s" r="1.7" fill="%s"/>' % (f(ex + 1.3), f(cy - 2), WHITE)
        out += '<ellipse cx="%s" cy="%s" rx="5" ry="3" fill="#ff7fa3" opacity="0.75"/>' % (
            f(50 + sgn * 20), f(cy + 8))
        for k in (-1, 1):
            out += ('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="1.6" '
                    'stroke-linecap="round"/>' % (f(50 + sgn * 7), f(cy + 9), f(50 + sgn * 19),
                                                  f(cy + 9 + k * 3), INK))
    out += ('<path d="M46 %s L54 %s L50 %s Z" fill="#ff5f8a" stroke="%s" stroke-width="1.5" '
            'stroke-linejoin="round"/>' % (f(cy + 6), f(cy + 6), f(cy + 10.5), INK))
    out += ('<path d="M45 %s Q50 %s 55 %s" fill="none" stroke="%s" stroke-width="1.8" '
            'stroke-linecap="round"/>' % (f(cy + 13), f(cy + 17), f(cy + 13), INK))
    return out


def egg(doc, kind):
    """Easter egg painted in the kind's colour with the kind's emblem."""
    _, base, light, dark, shape = KINDS[kind]
    d = egg_path(50, 52, 33, 44)
    out = '<path d="%s" fill="%s" opacity="0.28" transform="translate(2 4)"/>' % (d, INK)
    out += '<path d="%s" fill="%s"/>' % (d, doc.radial([(0, light), (0.6, base), (1, dark)],
                                                       cx=0.38, cy=0.3, r=0.8))
    cp = doc.clip('<path d="%s"/>' % d)
    zig = []
    for y0 in (30, 74):
        pts = " ".join("%s %s" % (f(x), f(y0 + (4 if i % 2 else -4))) for i, x in
                       enumerate(range(10, 95, 8)))
        zig.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="5" '
                   'stroke-linejoin="round"/>' % (pts, WHITE))
    dots = "".join('<circle cx="%s" cy="%s" r="2.6" fill="%s"/>' % (f(x), f(y), WHITE)
                   for x, y in ((24, 52), (76, 52), (38, 88), (62, 88), (50, 16)))
    out += '<g clip-path="%s">%s%s</g>' % (cp, "".join(zig), dots)
    emb = shape_path(shape, 50, 52, 14)
    out += ('<path d="%s" fill="%s" stroke="%s" stroke-width="3.5" stroke-linejoin="round"/>'
            % (emb, WHITE, dark))
    out += ('<ellipse cx="36" cy="30" rx="8" ry="13" fill="%s" opacity="0.55" '
            'transform="rotate(25 36 30)"/>' % WHITE)
    out += '<path d="%s" fill="none" stroke="%s" stroke-width="5"/>' % (d, INK)
    return out


def colour_bomb(doc):
    """The colour bomb: a chocolate ball covered in sprinkles of all six colours."""
    out = '<circle cx="52" cy="54" r="43" fill="%s" opacity="0.3"/>' % INK
    out += '<circle cx="50" cy="50" r="43" fill="%s"/>' % doc.radial(
        [(0, "#b07a52"), (0.55, "#6e3f22"), (1, "#3a1d0c")], cx=0.38, cy=0.32, r=0.75)
    cols = [KINDS[k][1] for k in "abcdef"] + [WHITE]
    i = 0
    for ring, n, rad in ((0, 1, 0), (1, 7, 17), (2, 12, 32)):
        for j in range(n):
            a = j * 2 * math.pi / max(n, 1) + ring * 0.4
            x = 50 + rad * math.cos(a)
            y = 50 + rad * math.sin(a)
            ang = (j * 67 + ring * 31) % 180
            out += ('<rect x="%s" y="%s" width="12" height="5" rx="2.5" fill="%s" '
                    'stroke="%s" stroke-width="1" transform="rotate(%s %s %s)"/>'
                    % (f(x - 6), f(y - 2.5), cols[i % len(cols)], "#2a1408", ang, f(x), f(y)))
            i += 1
    out += ('<ellipse cx="34" cy="30" rx="14" ry="8" fill="%s" opacity="0.45" '
            'transform="rotate(-30 34 30)"/>' % WHITE)
    out += '<circle cx="50" cy="50" r="43" fill="none" stroke="%s" stroke-width="5"/>' % INK
    return out
