"""Panels, strips, boxes, buttons and icons of the menus, the HUD and the end panels.

Panels are a deep violet or teal so that the game's white text reads on them; buttons
are round pastel discs with a white pictogram, all with the dark plum outline.

[SECTION] panels, strips, boxes, ribbons and tiles; buttons and their pictograms
"""

import math

from common import (GOLD, GOLD_DARK, INK, KINDS, WHITE, f, group, mix, rounded_poly,
                    star_points, text)


# [SECTION] panels ----------------------------------------------------------------
def _panel(doc, w, h, top, bottom, trim, r=26):
    fill = doc.linear([(0, top), (1, bottom)], 0, 0, 0, 1)
    out = '<rect x="4" y="6" width="%s" height="%s" rx="%s" fill="%s" opacity="0.35"/>' % (
        f(w - 6), f(h - 8), r, INK)
    # opaque: nothing behind a panel may show through its words
    out += ('<rect x="3" y="3" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" '
            'stroke-width="5"/>' % (f(w - 6), f(h - 8), r, fill, INK))
    out += ('<rect x="12" y="12" width="%s" height="%s" rx="%s" fill="none" stroke="%s" '
            'stroke-width="3" stroke-dasharray="9 6" opacity="0.9"/>'
            % (f(w - 24), f(h - 26), r - 8, trim))
    # soft light on the upper part, like glazed sugar
    shine = doc.linear([(0, WHITE, 0.28), (1, WHITE, 0)], 0, 0, 0, 1)
    out += '<rect x="8" y="8" width="%s" height="%s" rx="%s" fill="%s"/>' % (
        f(w - 16), f(h * 0.3), r - 4, shine)
    # scattered pastel dots
    pal = [KINDS[k][2] for k in "abcdef"]
    for i in range(14):
        x = 24 + ((i * 97) % max(1, int(w - 48)))
        y = 30 + ((i * 61) % max(1, int(h - 70)))
        out += '<circle cx="%s" cy="%s" r="3" fill="%s" opacity="0.22"/>' % (x, y, pal[i % 6])
    return out


def menuback(doc):
    return _panel(doc, 320, 470, "#8c6bc0", "#4b3477", "#ffc2d6")


def menubacklevel(doc):
    return _panel(doc, 320, 400, "#4f9fb0", "#2d5b80", "#c4f5d4")


def bigwhitebox(doc):
    """A box of violet sugar glass under white and yellow words (the mode tiles, the exit
    dialog, the main screen's buttons): nearly opaque, so nothing behind it can be read."""
    fill = doc.linear([(0, "#9a7ccc", 0.97), (1, "#5b3f8a", 0.97)], 0, 0, 0, 1)
    return ('<rect x="4" y="4" width="312" height="142" rx="22" fill="%s" stroke="%s" '
            'stroke-width="4" stroke-opacity="0.95"/>'
            '<rect x="4" y="4" width="312" height="142" rx="22" fill="none" stroke="%s" '
            'stroke-width="1.5" opacity="0.5"/>'
            '<rect x="12" y="12" width="296" height="126" rx="16" fill="none" stroke="%s" '
            'stroke-width="2" stroke-dasharray="6 5" opacity="0.8"/>' % (fill, WHITE, INK, WHITE))


def hudbox(doc):
    """HUD counter box (156 x 50 box): dark glass, label on top, value below."""
    fill = doc.linear([(0, "#5a3a70"), (1, "#2e1a3a")], 0, 0, 0, 1)
    return ('<rect x="3" y="3" width="150" height="44" rx="14" fill="%s" opacity="0.85" '
            'stroke="%s" stroke-width="3"/>'
            '<rect x="7" y="7" width="142" height="36" rx="10" fill="none" stroke="#ffc2d6" '
            'stroke-width="2" opacity="0.75"/>'
            '<rect x="10" y="9" width="136" height="10" rx="5" fill="%s" opacity="0.18"/>'
            % (fill, INK, WHITE))


def bonuspanel(doc):
    """Bonus row bar (560 x 50 box), light so the game's random tint shows."""
    fill = doc.linear([(0, WHITE), (1, "#d8d4de")], 0, 0, 0, 1)
    return ('<rect x="3" y="3" width="554" height="44" rx="22" fill="%s" stroke="%s" '
            'stroke-width="3"/><rect x="16" y="8" width="528" height="10" rx="5" fill="%s" '
            'opacity="0.8"/>' % (fill, INK, WHITE))


def game_button(doc):
    """Button background behind texts (160 x 80 box); the text package stretches it."""
    fill = doc.linear([(0, "#ffa3c2"), (0.5, "#ff6f9c"), (1, "#d9406f")], 0, 0, 0, 1)
    return ('<rect x="4" y="7" width="152" height="70" rx="30" fill="%s" opacity="0.35"/>'
            '<rect x="4" y="4" width="152" height="70" rx="30" fill="%s" stroke="%s" '
            'stroke-width="5"/><rect x="18" y="11" width="124" height="16" rx="8" fill="%s" '
            'opacity="0.45"/>' % (INK, fill, INK, WHITE))


def _strip(doc, w, h, c1, c2):
    band = doc.linear([(0, c1, 0), (0.08, c1, 0.92), (0.5, c2, 0.95), (0.92, c1, 0.92),
                       (1, c1, 0)], 0, 0, 1, 0)
    edge = doc.linear([(0, WHITE, 0), (0.1, WHITE, 0.9), (0.9, WHITE, 0.9), (1, WHITE, 0)],
                      0, 0, 1, 0)
    dark = doc.linear([(0, INK, 0), (0.1, INK, 0.8), (0.9, INK, 0.8), (1, INK, 0)], 0, 0, 1, 0)
    return ('<rect x="0" y="2" width="%s" height="%s" fill="%s"/>'
            '<rect x="0" y="0" width="%s" height="2" fill="%s"/>'
            '<rect x="0" y="%s" width="%s" height="2" fill="%s"/>'
            '<rect x="0" y="4" width="%s" height="1.5" fill="%s"/>'
            '<rect x="0" y="%s" width="%s" height="1.5" fill="%s"/>'
            % (w, h - 4, band, w, dark, h - 2, w, dark, w, edge, h - 5.5, w, edge))


def voicecaption(doc):
    return _strip(doc, 320, 40, "#6b4aa8", "#a06ad0")


def voicecaption4(doc):
    return _strip(doc, 320, 30, "#d9406f", "#ff8a5a")


def promoteframe(doc):
    """Frame around a promotion card (176 x 91 box); the card face shows through."""
    gold = doc.linear([(0, "#fff4b0"), (0.5, GOLD), (1, GOLD_DARK)], 0, 0, 0, 1)
    outer = "M3 3 H173 V88 H3 Z"
    inner = "M10 10 V81 H166 V10 Z"
    return ('<path d="%s %s" fill="%s" fill-rule="evenodd" stroke="%s" stroke-width="2.5" '
            'stroke-linejoin="round"/><path d="M6.5 6.5 H169.5 V84.5 H6.5 Z" fill="none" '
            'stroke="#fffbe0" stroke-width="1" stroke-dasharray="3 3"/>'
            % (outer, inner, gold, INK))


RIBBONS = {"new": ("NEW", "#4fd17c"), "hot": ("HOT", "#ff5a3c"), "sale": ("SALE", "#4aa8ff"),
           "free": ("FREE", "#ad7bff")}


def promote_ribbon(doc, ribbon):
    """A round starburst badge with the ribbon's word."""
    label, col = RIBBONS[ribbon]
    fill = doc.radial([(0, mix(col, WHITE, 0.5)), (0.7, col), (1, mix(col, INK, 0.35))],
                      cx=0.4, cy=0.35)
    d = rounded_poly(star_points(50, 50, 47, 38, 14), 2)
    size = 30 if len(label) <= 3 else 24
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
            '<circle cx="50" cy="50" r="31" fill="none" stroke="%s" stroke-width="2.5" '
            'stroke-dasharray="4 3" opacity="0.9"/>%s'
            % (d, fill, INK, WHITE, group(text(label, 50, 50 + size * 0.36, size, sw=7), 0, 0,
                                          rot=0)))


def level_tile(doc, locked):
    """Level chooser tile: a jelly square; the locked one is grey with a padlock."""
    if locked:
        fill = doc.linear([(0, "#d8d2de"), (1, "#9a91a6")], 0, 0, 0, 1)
    else:
        fill = doc.linear([(0, "#b18ce8"), (0.55, "#7d56c8"), (1, "#5a3a9e")], 0, 0, 0, 1)
    out = '<rect x="6" y="9" width="88" height="88" rx="20" fill="%s" opacity="0.35"/>' % INK
    out += ('<rect x="5" y="5" width="88" height="88" rx="20" fill="%s" stroke="%s" '
            'stroke-width="5"/>' % (fill, INK))
    out += ('<path d="M16 26 Q16 14 28 14 L66 14" fill="none" stroke="%s" stroke-width="6" '
            'stroke-linecap="round" opacity="0.55"/>' % WHITE)
    if locked:
        out += ('<path d="M36 46 V36 C36 24 62 24 62 36 V46" fill="none" stroke="%s" '
                'stroke-width="11" stroke-linecap="round"/><path d="M36 46 V36 C36 24 62 24 '
                '62 36 V46" fill="none" stroke="#e8e4ee" stroke-width="5" stroke-linecap="round"/>'
                % INK)
        lock = doc.linear([(0, "#fff1a8"), (1, GOLD_DARK)], 0, 0, 0, 1)
        out += ('<rect x="27" y="44" width="44" height="34" rx="8" fill="%s" stroke="%s" '
                'stroke-width="4.5"/><circle cx="49" cy="58" r="5" fill="%s"/>'
                '<rect x="47" y="60" width="4" height="10" rx="2" fill="%s"/>'
                % (lock, INK, INK, INK))
    else:
        out += ('<rect x="14" y="14" width="70" height="70" rx="14" fill="none" stroke="%s" '
                'stroke-width="2.5" stroke-dasharray="6 5" opacity="0.6"/>' % "#ffc2d6")
    return out


# [SECTION] buttons ------------------------------------------------------------------
BUTTON_COLOURS = {
    "settings": "#ad7bff", "home": "#4aa8ff", "level": "#4fd17c", "restart": "#ff9b3d",
    "next": "#4fd17c", "like": "#4a8cff", "left": "#ff6f9c", "right": "#ff6f9c",
    "close": "#ff5a5a", "speakon": "#ffc23b", "speakoff": "#a39bb0", "microblog": "#4ac2ff",
}


def _disc(doc, col):
    fill = doc.radial([(0, mix(col, WHITE, 0.6)), (0.6, col), (1, mix(col, INK, 0.3))],
                      cx=0.4, cy=0.32, r=0.7)
    return ('<circle cx="51" cy="54" r="44" fill="%s" opacity="0.3"/>'
            '<circle cx="50" cy="50" r="44" fill="%s" stroke="%s" stroke-width="5"/>'
            '<ellipse cx="40" cy="27" rx="22" ry="10" fill="%s" opacity="0.45" '
            'transform="rotate(-20 40 27)"/>' % (INK, fill, INK, WHITE))


def _icon(d, sw=5, fill=WHITE, extra=""):
    """A white pictogram with an outline painted beneath it."""
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
            'stroke-linecap="round" %s/>' % (d, fill, INK, sw, extra))


def _stroke_icon(d, w=9):
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
            'stroke-linejoin="round"/><path d="%s" fill="none" stroke="%s" stroke-width="%s" '
            'stroke-linecap="round" stroke-linejoin="round"/>' % (d, INK, w + 6, d, WHITE, w))


def _speaker():
    return _icon("M22 40 H34 L50 26 V74 L34 60 H22 Z", sw=5)


def icon(name):
    if name == "settings":
        pts = []
        for i in range(16):
            r = 30 if i % 2 == 0 else 22
            a = math.radians(i * 22.5)
            pts.append((50 + r * math.cos(a), 50 + r * math.sin(a)))
        d = rounded_poly(pts, 3) + " M50 39 a11 11 0 1 0 0.01 0 Z"
        return _icon(d, extra='fill-rule="evenodd"')
    if name == "home":
        return _icon("M50 20 L80 46 H71 V76 H56 V58 H44 V76 H29 V46 H20 Z")
    if name == "level":
        out = ""
        for i in range(3):
            for j in range(3):
                out += ('<rect x="%s" y="%s" width="15" height="15" rx="3.5" fill="%s" '
                        'stroke="%s" stroke-width="4"/>' % (24 + i * 19, 24 + j * 19, WHITE, INK))
        return out
    if name == "restart":
        return (_stroke_icon("M70 38 A24 24 0 1 0 73 58") +
                _icon("M58 30 L80 26 L76 48 Z", sw=4.5))
    if name == "next":
        return _icon("M28 26 L56 50 L28 74 Z") + _icon("M54 26 L80 50 L54 74 Z")
    if name == "like":
        return _icon("M24 46 H36 V78 H24 Z", sw=4.5) + _icon(
            "M40 46 L52 24 C58 20 64 24 62 32 L58 42 H74 C80 42 82 48 80 52 L72 74 "
            "C70 78 66 78 62 78 H40 Z", sw=4.5)
    if name == "left":
        return _icon("M22 50 L50 24 V40 H78 V60 H50 V76 Z")
    if name == "right":
        return _icon("M78 50 L50 24 V40 H22 V60 H50 V76 Z")
    if name == "close":
        return _stroke_icon("M32 32 L68 68 M68 32 L32 68", 11)
    if name == "speakon":
        return (_speaker() + _stroke_icon("M60 38 Q68 50 60 62", 5) +
                _stroke_icon("M68 30 Q82 50 68 70", 5))
    if name == "speakoff":
        return _speaker() + _stroke_icon("M60 38 L80 62 M80 38 L60 62", 6)
    if name == "microblog":
        bubble = _icon("M24 28 H76 C82 28 84 32 84 36 V60 C84 64 82 68 76 68 H46 L32 80 V68 "
                       "H24 C18 68 16 64 16 60 V36 C16 32 18 28 24 28 Z", sw=4.5)
        bird = ('<path d="M30 54 C34 40 52 38 58 48 C62 42 70 42 72 46 L80 46 L72 50 '
                'C70 62 52 66 40 60 L28 62 Z" fill="#1f7fc8" stroke="%s" stroke-width="2"/>'
                '<circle cx="66" cy="47" r="2.2" fill="%s"/>' % (INK, WHITE))
        return bubble + bird
    raise ValueError(name)


def round_button(doc, name):
    return _disc(doc, BUTTON_COLOURS[name]) + icon(name)


def playbtn(doc):
    ring = doc.linear([(0, "#fff3b0"), (1, "#ffb83b")], 0, 0, 0, 1)
    out = '<circle cx="51" cy="54" r="46" fill="%s" opacity="0.3"/>' % INK
    out += '<circle cx="50" cy="50" r="46" fill="%s" stroke="%s" stroke-width="4"/>' % (ring, INK)
    fill = doc.radial([(0, "#b9f5c9"), (0.6, "#4fd17c"), (1, "#1e9350")], cx=0.4, cy=0.32)
    out += '<circle cx="50" cy="50" r="37" fill="%s" stroke="%s" stroke-width="4"/>' % (fill, INK)
    out += ('<ellipse cx="40" cy="30" rx="18" ry="8" fill="%s" opacity="0.5" '
            'transform="rotate(-20 40 30)"/>' % WHITE)
    out += _icon(rounded_poly([(40, 30), (72, 50), (40, 70)], 5), sw=5)
    return out


def hint_toggle(doc, on):
    """Auto-hint switch (150 x 90 box): a round button like the sound switches beside it,
    with a light bulb, lit or dark and struck."""
    col = BUTTON_COLOURS["speakon" if on else "speakoff"]
    out = '<g transform="translate(30 0) scale(0.9)">%s</g>' % _disc(doc, col)
    out += '<g transform="translate(75 45) scale(0.72) translate(-74 -40)">%s</g>' % _bulb(doc, on)
    return out


def _bulb(doc, on):
    """The hint switch's pictogram: a bulb with rays when lit, struck through when not."""
    out = ""
    cx, cy = 74, 38
    if on:
        for i in range(9):
            a = math.radians(200 + i * 17.5)
            out += ('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="6" '
                    'stroke-linecap="round"/><line x1="%s" y1="%s" x2="%s" y2="%s" '
                    'stroke="%s" stroke-width="3" stroke-linecap="round"/>'
                    % (f(cx + 22 * math.cos(a)), f(cy + 22 * math.sin(a)),
                       f(cx + 31 * math.cos(a)), f(cy + 31 * math.sin(a)), INK,
                       f(cx + 22 * math.cos(a)), f(cy + 22 * math.sin(a)),
                       f(cx + 31 * math.cos(a)), f(cy + 31 * math.sin(a)), WHITE))
    bulb = doc.radial([(0, WHITE), (0.5, "#fff27a"), (1, "#ffb000")]) if on else "#d8d2de"
    out += ('<path d="M%s %s a17 17 0 1 1 14 0 v8 h-14 Z" fill="%s" stroke="%s" '
            'stroke-width="4.5" stroke-linejoin="round"/>' % (f(cx - 7), f(cy + 14), bulb, INK))
    out += ('<rect x="%s" y="%s" width="16" height="11" rx="3" fill="#9aa3b5" stroke="%s" '
            'stroke-width="3.5"/>' % (f(cx - 8), f(cy + 22), INK))
    if not on:
        out += ('<path d="M%s %s L%s %s" stroke="%s" stroke-width="11" stroke-linecap="round"/>'
                '<path d="M%s %s L%s %s" stroke="#ff5a5a" stroke-width="5.5" '
                'stroke-linecap="round"/>' % (f(cx - 26), f(cy - 22), f(cx + 26), f(cy + 34), INK,
                                              f(cx - 26), f(cy - 22), f(cx + 26), f(cy + 34)))
    return out
