"""Shared drawing kit for MERIWEN's art: the palette, the six candy shapes and an SVG
document builder that hands out unique gradient ids, so pieces drawn by different
functions can share one SVG (the how-to pages embed many pieces in one page).

Every piece is drawn in a 100 x 100 unit box centred on (50, 50) unless stated.
"""

import math

# [SECTION] palette -------------------------------------------------------------
INK = "#3b2340"  # the dark plum outline every piece carries
INK_SOFT = "#5a3a60"
CREAM = "#fff8ea"
WHITE = "#ffffff"
GOLD = "#ffcf4a"
GOLD_DARK = "#c98a12"

# Kind code -> (name, base colour, light tint, dark shade, shape)
KINDS = {
    "a": ("strawberry", "#ff5f7e", "#ffc2cf", "#c7284c", "heart"),
    "b": ("lemon", "#ffd43b", "#fff3b0", "#d49a00", "star"),
    "c": ("mint", "#4fd17c", "#c4f5d4", "#1e9350", "square"),
    "d": ("sky", "#4aa8ff", "#c3e2ff", "#1e64c8", "drop"),
    "e": ("lavender", "#ad7bff", "#e3d3ff", "#6b3fc4", "hexagon"),
    "f": ("tangerine", "#ff9b3d", "#ffd9b0", "#cc5f0a", "triangle"),
}
KIND_CODES = "abcdef"


def mix(c1, c2, t):
    """Blend two #rrggbb colours; t = 0 gives c1, t = 1 gives c2."""
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def f(v):
    """Short, stable number text for SVG coordinates."""
    s = "%.2f" % v
    return s.rstrip("0").rstrip(".") if "." in s else s


# [SECTION] document builder ------------------------------------------------------
class Doc:
    """Collects <defs> and hands out ids unique within one SVG file."""

    def __init__(self):
        self.defs = []
        self.count = 0

    def uid(self, stem):
        self.count += 1
        return "%s%d" % (stem, self.count)

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, units=None):
        gid = self.uid("lg")
        u = ' gradientUnits="userSpaceOnUse"' if units else ""
        self.defs.append(
            '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s>%s</linearGradient>'
            % (gid, f(x1), f(y1), f(x2), f(y2), u, _stops(stops)))
        return "url(#%s)" % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
        gid = self.uid("rg")
        fx = cx if fx is None else fx
        fy = cy if fy is None else fy
        u = ' gradientUnits="userSpaceOnUse"' if units else ""
        self.defs.append(
            '<radialGradient id="%s" cx="%s" cy="%s" r="%s" fx="%s" fy="%s"%s>%s</radialGradient>'
            % (gid, f(cx), f(cy), f(r), f(fx), f(fy), u, _stops(stops)))
        return "url(#%s)" % gid

    def clip(self, markup):
        cid = self.uid("cp")
        self.defs.append('<clipPath id="%s">%s</clipPath>' % (cid, markup))
        return "url(#%s)" % cid

    def blur(self, sd):
        fid = self.uid("bl")
        self.defs.append(
            '<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
            '<feGaussianBlur stdDeviation="%s"/></filter>' % (fid, f(sd)))
        return "url(#%s)" % fid

    def svg(self, body, vw, vh, w=None, h=None):
        w = vw if w is None else w
        h = vh if h is None else h
        return ('<svg xmlns="http://www.w3.org/2000/svg" '
                'xmlns:xlink="http://www.w3.org/1999/xlink" width="%s" height="%s" '
                'viewBox="0 0 %s %s" preserveAspectRatio="none">\n<defs>%s</defs>\n%s\n</svg>\n'
                % (f(w), f(h), f(vw), f(vh), "\n".join(self.defs), body))


def _stops(stops):
    out = []
    for st in stops:
        off, col = st[0], st[1]
        op = st[2] if len(st) > 2 else 1
        out.append('<stop offset="%s" stop-color="%s"%s/>'
                   % (f(off), col, "" if op == 1 else ' stop-opacity="%s"' % f(op)))
    return "".join(out)


def group(body, tx=0, ty=0, s=1, rot=0, sx=None, sy=None, opacity=None):
    """Wrap markup in a transformed <g>."""
    t = []
    if tx or ty:
        t.append("translate(%s %s)" % (f(tx), f(ty)))
    if rot:
        t.append("rotate(%s)" % f(rot))
    if sx is not None or sy is not None:
        t.append("scale(%s %s)" % (f(sx if sx is not None else s), f(sy if sy is not None else s)))
    elif s != 1:
        t.append("scale(%s)" % f(s))
    attrs = ' transform="%s"' % " ".join(t) if t else ""
    if opacity is not None:
        attrs += ' opacity="%s"' % f(opacity)
    return "<g%s>%s</g>" % (attrs, body)


def place(body, x, y, size, box=100):
    """Put a 100-unit piece drawing centred at (x, y) with the given size."""
    s = size / box
    return group(group(body, -box / 2, -box / 2), x, y, s)


# [SECTION] shapes ------------------------------------------------------------------
def star_points(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def poly(pts):
    return "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts) + " Z"


def rounded_poly(pts, r):
    """Closed polygon path with corners rounded by radius r (quadratic joins)."""
    n = len(pts)
    out = []
    for i in range(n):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % n]
        d1 = math.dist(p1, p0)
        d2 = math.dist(p1, p2)
        k1 = min(r, d1 / 2) / d1
        k2 = min(r, d2 / 2) / d2
        a = (p1[0] + (p0[0] - p1[0]) * k1, p1[1] + (p0[1] - p1[1]) * k1)
        b = (p1[0] + (p2[0] - p1[0]) * k2, p1[1] + (p2[1] - p1[1]) * k2)
        out.append(("L" if out else "M") + "%s %s Q%s %s %s %s"
                   % (f(a[0]), f(a[1]), f(p1[0]), f(p1[1]), f(b[0]), f(b[1])))
    return " ".join(out) + " Z"


def shape_path(shape, cx=50, cy=50, r=40):
    """Outline of a candy shape centred on (cx, cy) with nominal radius r."""
    k = r / 40.0
    if shape == "heart":
        def p(x, y):
            return "%s %s" % (f(cx + x * k), f(cy + y * k))
        return ("M%s C%s %s %s C%s %s %s C%s %s %s C%s %s %s Z" % (
            p(0, 40), p(-20, 26), p(-44, 10), p(-44, -12), p(-44, -32), p(-22, -42), p(0, -24),
            p(22, -42), p(44, -32), p(44, -12), p(44, 10), p(20, 26), p(0, 40)))
    if shape == "star":
        return rounded_poly(star_points(cx, cy + 3 * k, 49 * k, 24 * k), 6 * k)
    if shape == "square":
        s = 37 * k
        return rounded_poly([(cx - s, cy - s), (cx + s, cy - s), (cx + s, cy + s),
                             (cx - s, cy + s)], 13 * k)
    if shape == "drop":
        def p(x, y):
            return "%s %s" % (f(cx + x * k), f(cy + y * k))
        return ("M%s C%s %s %s C%s %s %s C%s %s %s C%s %s %s Z" % (
            p(0, -46), p(8, -30), p(36, -8), p(34, 14), p(32, 34), p(16, 42), p(0, 42),
            p(-16, 42), p(-32, 34), p(-34, 14), p(-36, -8), p(-8, -30), p(0, -46)))
    if shape == "hexagon":
        pts = [(cx + 43 * k * math.cos(math.radians(a)), cy + 43 * k * math.sin(math.radians(a)))
               for a in range(-90, 270, 60)]
        return rounded_poly(pts, 9 * k)
    if shape == "triangle":
        pts = [(cx, cy - 42 * k), (cx + 46 * k, cy + 36 * k), (cx - 46 * k, cy + 36 * k)]
        return rounded_poly(pts, 12 * k)
    if shape == "circle":
        return ("M%s %s a%s %s 0 1 0 %s 0 a%s %s 0 1 0 %s 0 Z"
                % (f(cx - r), f(cy), f(r), f(r), f(2 * r), f(r), f(r), f(-2 * r)))
    raise ValueError(shape)


def egg_path(cx=50, cy=52, w=34, h=44):
    """An egg, narrower at the top; w and h are the half width and half height."""
    def p(x, y):
        return "%s %s" % (f(cx + x * w), f(cy + y * h))
    return ("M%s C%s %s %s C%s %s %s C%s %s %s C%s %s %s Z" % (
        p(0, -1), p(0.62, -1), p(1, -0.25), p(1, 0.3), p(1, 0.78), p(0.55, 1), p(0, 1),
        p(-0.55, 1), p(-1, 0.78), p(-1, 0.3), p(-1, -0.25), p(-0.62, -1), p(0, -1)))


def text(s, x, y, size, fill=WHITE, stroke=INK, sw=0, anchor="middle", weight="bold",
         family="Comfortaa", extra=""):
    """Text in the game's face; sw > 0 adds an outline painted under the fill."""
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    base = ('font-family="%s" font-weight="%s" font-size="%s" text-anchor="%s"'
            % (family, weight, f(size), anchor))
    out = ""
    if sw:
        out += ('<text x="%s" y="%s" %s fill="%s" stroke="%s" stroke-width="%s" '
                'stroke-linejoin="round" %s>%s</text>' % (f(x), f(y), base, stroke, stroke,
                                                          f(sw), extra, s))
    out += '<text x="%s" y="%s" %s fill="%s" %s>%s</text>' % (f(x), f(y), base, fill, extra, s)
    return out
