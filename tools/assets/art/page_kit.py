"""Drawing kit of the how-to pages (300 x 400): the page card, its title banner, wrapped
text in the game's face, and small boards built from the game's own piece drawings.

A board is given as rows of cell codes, top row first, separated by spaces:
  a..f   plain candy         a1  line candy (column)   a1h line candy turned for a row
  a2     wrap candy          am  mystery box           ab  bunny        ae  Easter egg
  z      colour bomb         T   twirl                 I   icing        K   carrot
  C1..C4 chick at strength   H   keyhole               .   empty cell   _   no cell
  prefixes: 1/ 2/ 3/ pulp layers under the cell;  n: net;  k: key;  d: dynamite;  s: star
"""

import math

from PIL import ImageFont

import board
import pieces
from common import INK, WHITE, f, group, place, text

FACE = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"
_FONTS = {}

W, H = 300, 400
TEXT_INK = "#3b2340"
PULP_TINT = {0: "#ffffff", 1: "#8c8c8c", 2: "#4d4d4d", 3: "#1a1a1a"}


class _Measure:
    """Text widths of the face at any (fractional) size, measured at 20 times the size."""

    def __init__(self, size):
        self.size = size
        self.font = ImageFont.truetype(FACE, int(round(size * 20)))

    def getlength(self, s):
        return self.font.getlength(s) / 20.0


def _font(size):
    if size not in _FONTS:
        _FONTS[size] = _Measure(size)
    return _FONTS[size]


def wrap(s, size, width):
    """Splits a text into lines no wider than width at the given size (the face's metrics)."""
    font = _font(size)
    lines = []
    for i, para in enumerate(s.split("|")):
        if i:
            lines.append("")  # paragraph break
        words, line = para.split(), ""
        for w in words:
            trial = (line + " " + w).strip()
            if font.getlength(trial) <= width or not line:
                line = trial
            else:
                lines.append(line)
                line = w
        lines.append(line)
    return lines


def paragraph_lines(s, y, size=11, width=268, lead=None):
    """Wrapped text as lines with their baselines: returns ([(line, baseline)], y below)."""
    lead = lead or round(size * 1.42)
    lines = []
    for ln in wrap(s, size, width):
        if not ln:
            y += round(lead * 0.4)
            continue
        lines.append((ln, y + size))
        y += lead
    return lines, y


def paragraph(s, x, y, size=11, width=268, lead=None, fill=TEXT_INK, anchor="start"):
    """Wrapped text; returns (markup, y below the last line)."""
    lines, y = paragraph_lines(s, y, size, width, lead)
    out = "".join(text(ln, x, base, size, fill=fill, anchor=anchor) for ln, base in lines)
    return out, y


def ascent(size=100):
    """The face's ascent as a share of its size (where a line's top lies above its baseline)."""
    return ImageFont.truetype(FACE, size).getmetrics()[0] / float(size)


def card(doc, title, n):
    """The page's background and its title banner."""
    bg = doc.linear([(0, "#fffaf0"), (1, "#fdeef5")], 0, 0, 0, 1)
    out = '<rect width="300" height="400" fill="%s"/>' % bg
    for i in range(18):
        x = (i * 53) % 290 + 5
        y = (i * 97) % 380 + 10
        out += '<circle cx="%s" cy="%s" r="2.5" fill="#f0d6e6"/>' % (x, y)
    out += ('<rect x="4" y="4" width="292" height="392" rx="14" fill="none" stroke="#d9c6e6" '
            'stroke-width="2.5" stroke-dasharray="7 5"/>')
    band = doc.linear([(0, "#a07ad8"), (1, "#6b4aa8")], 0, 0, 0, 1)
    out += ('<rect x="12" y="11" width="276" height="36" rx="18" fill="%s" stroke="%s" '
            'stroke-width="2.5"/>' % (band, INK))
    out += ('<rect x="24" y="14" width="252" height="9" rx="4.5" fill="%s" opacity="0.25"/>'
            % WHITE)
    size = 16
    while _font(size).getlength(title) > 250 and size > 10:
        size -= 1
    out += text(title, 150, 29 + size * 0.38, size, sw=4.5)
    return out


# [SECTION] pieces and boards --------------------------------------------------------
def piece(doc, code):
    """Markup of one piece code (without prefixes) in a 100 x 100 box."""
    if code in ("", "."):
        return ""
    if code == "z":
        return pieces.colour_bomb(doc)
    if code == "T":
        return group(board.twirl(doc), 0, 0, sx=100 / 106, sy=1)
    if code == "I":
        return board.icing(doc)
    if code == "K":
        return board.carrot(doc)
    if code == "H":
        return board.keyhole(doc)
    if code[0] == "C":
        return board.chick(doc, int(code[1]))
    kind, rest = code[0], code[1:]
    if rest == "":
        return pieces.plain(doc, kind)
    if rest == "1":
        return pieces.line(doc, kind)
    if rest == "1h":
        return group(group(pieces.line(doc, kind), -50, -50), 50, 50, rot=90)
    if rest == "2":
        return pieces.wrap(doc, kind)
    if rest == "m":
        return pieces.mystery(doc, kind)
    if rest == "b":
        return group(group(pieces.bunny(doc, kind), -50, -50), 50, 50, s=1.08)
    if rest == "e":
        return pieces.egg(doc, kind)
    raise ValueError(code)


def cell(doc, code, x, y, size, tile=True):
    """One board cell centred at (x, y): tile (with pulp), piece, overlays."""
    pulp = 0
    if len(code) > 2 and code[1] == "/":
        pulp, code = int(code[0]), code[2:]
    overlays = []
    while len(code) > 2 and code[1] == ":":
        overlays.append(code[0])
        code = code[2:]
    out = ""
    if code == "_":
        return ""
    if tile:
        s = size / 100
        tint = PULP_TINT[pulp]
        out += ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" '
                'stroke-width="%s" opacity="%s"/>'
                % (f(x - size / 2 + 1), f(y - size / 2 + 1), f(size - 2), f(size - 2),
                   f(16 * s), tint, "#cfc8d8" if pulp == 0 else "#000000", f(max(0.6, 3 * s)),
                   "0.92" if pulp == 0 else "1"))
    body = piece(doc, code)
    scale = 0.94
    if "s" in overlays:
        body = group(group(body, -50, -50), 50, 50, s=0.7) + board.boneframe(doc)
        scale = 1.0
    if "d" in overlays or "k" in overlays:
        body = group(group(body, -50, -50), 50, 46, s=0.9)
    if "k" in overlays:
        body += board.key_overlay(doc)
    if "d" in overlays:
        body += group(board.dynamite(doc), 0, 4, sx=100 / 106, sy=1)
        body += text("12", 50, 94, 18, sw=0, fill=INK)
    if "n" in overlays:
        body += board.net(doc)
    out += place(body, x, y, size * scale)
    return out


def grid(doc, rows, cx, cy, size):
    """A small board of rows (top first) centred at (cx, cy); returns (markup, origin, size).
    origin is the centre of the top-left cell."""
    parsed = [r.split() for r in rows]
    ncol = max(len(r) for r in parsed)
    x0 = cx - (ncol - 1) * size / 2
    y0 = cy - (len(parsed) - 1) * size / 2
    lace = ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#fff8ea" '
            'stroke="#e8c9dc" stroke-width="2"/>' % (f(x0 - size / 2 - 4), f(y0 - size / 2 - 4),
                                                     f(ncol * size + 8),
                                                     f(len(parsed) * size + 8), f(size * 0.3)))
    out = lace
    for j, r in enumerate(parsed):
        for i, code in enumerate(r):
            out += cell(doc, code, x0 + i * size, y0 + j * size, size)
    return out, (x0, y0)


def at(origin, size, col, row):
    """Centre of the cell (col, row) of a grid, counting from the top left, from 0."""
    return origin[0] + col * size, origin[1] + row * size


# [SECTION] marks ------------------------------------------------------------------------
def arrow(x1, y1, x2, y2, w=5, col=WHITE, head=9):
    """A bold arrow from (x1, y1) to (x2, y2), outlined."""
    a = math.atan2(y2 - y1, x2 - x1)
    bx, by = x2 - head * math.cos(a), y2 - head * math.sin(a)
    px, py = -math.sin(a) * head * 0.8, math.cos(a) * head * 0.8
    shaft = 'M%s %s L%s %s' % (f(x1), f(y1), f(bx), f(by))
    tip = 'M%s %s L%s %s L%s %s Z' % (f(x2), f(y2), f(bx + px), f(by + py), f(bx - px),
                                      f(by - py))
    return ('<path d="%s" stroke="%s" stroke-width="%s" stroke-linecap="round"/>'
            '<path d="%s" fill="%s" stroke="%s" stroke-width="3.5" stroke-linejoin="round"/>'
            '<path d="%s" stroke="%s" stroke-width="%s" stroke-linecap="round"/>'
            '<path d="%s" fill="%s"/>'
            % (shaft, INK, f(w + 3.5), tip, INK, INK, shaft, col, f(w), tip, col))


def ring(x, y, r, col="#ffd43b"):
    return ('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="4.5"/>'
            '<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="2.5" '
            'stroke-dasharray="4 3"/>' % (f(x), f(y), f(r), INK, f(x), f(y), f(r), col))


def flash_row(x1, x2, y, h):
    return ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#ffff00" opacity="0.45"/>'
            % (f(x1), f(y - h / 2), f(x2 - x1), f(h), f(h / 2)))


def flash_rect(x, y, w, h):
    return ('<rect x="%s" y="%s" width="%s" height="%s" rx="6" fill="#ffff00" opacity="0.42" '
            'stroke="#ffb000" stroke-width="1.5"/>' % (f(x), f(y), f(w), f(h)))


def label(s, x, y, size=10, fill=TEXT_INK):
    return text(s, x, y, size, fill=fill)


def plus(x, y):
    return text("+", x, y + 6, 20, sw=5)


def equals(x, y):
    return arrow(x - 10, y, x + 12, y, w=4, head=8)
