"""The game's two bitmap fonts, rendered from open-licensed TTF/OTF faces, with a glyph
description in the BMFont text format beside each sheet.

FONT1 font_Small3_White: Comfortaa Bold, white with a dark outline and soft shadow, so
  it reads on light and dark ground and takes the game's colour tints.
FONT2 SmokyGlass_Big_Grey: Dosis ExtraBold, grey glass (gradient, gloss, dark rim),
  about 1.5 times as tall.

Glyphs are drawn once at 2x; the 1x sheet is that sheet reduced by exactly 2, so every
glyph of the @2x sheet stands at twice the coordinates of the .fnt (which are 1x).

The game adds its own vertical offsets to a few characters when it registers the
charsets (FONT1: ":" +4, "," +14, "." +8, "'" -4; FONT2: "'" -10). The yoffsets written
here subtract them again, so that with the game's offsets added each glyph sits where
the face puts it.
"""

import gzip
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

CHARS = "0123456789AaBCDEFGHIJKLMNOoPQRSTUuVWXYZ'*@():,$.!-%+?;#/_"
PAD = 2  # free pixels around every glyph at 1x
SPACE_ADVANCE = 20

COMFORTAA_BOLD = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"
DOSIS_EXTRABOLD = "/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf"
SYSTEM_FONT = COMFORTAA_BOLD
SYSTEM_FONT_LICENSE = "/usr/share/doc/fonts-comfortaa/OFL.txt.gz"


class Style:
    def __init__(self, name, face, path, size1x, sheet_w, game_offsets, paint, outline2,
                 shadow2, tracking1):
        self.name, self.face, self.path = name, face, path
        self.size1x, self.sheet_w = size1x, sheet_w
        self.game_offsets = game_offsets
        self.paint = paint
        self.outline2 = outline2  # outline width at 2x
        self.shadow2 = shadow2  # shadow drop at 2x
        self.tracking1 = tracking1  # extra advance at 1x


# [SECTION] glyph painting -------------------------------------------------------------
def _masks(font, ch, w, h, ox, oy, outline):
    glyph = Image.new("L", (w, h), 0)
    ImageDraw.Draw(glyph).text((ox, oy), ch, font=font, fill=255, anchor="ls")
    rim = Image.new("L", (w, h), 0)
    ImageDraw.Draw(rim).text((ox, oy), ch, font=font, fill=255, anchor="ls",
                             stroke_width=outline, stroke_fill=255)
    return glyph, rim


def _solid(w, h, rgb, mask, alpha=1.0):
    layer = Image.new("RGBA", (w, h), rgb + (0,))
    if alpha != 1.0:
        mask = mask.point(lambda v: int(v * alpha))
    layer.putalpha(mask)
    return layer


def paint_white(font, ch, w, h, ox, oy, st):
    glyph, rim = _masks(font, ch, w, h, ox, oy, st.outline2)
    shadow = ImageChops.offset(rim, 0, st.shadow2).filter(ImageFilter.GaussianBlur(1.6))
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.alpha_composite(_solid(w, h, (30, 14, 36), shadow, 0.55))
    out.alpha_composite(_solid(w, h, (48, 26, 56), rim))
    out.alpha_composite(_solid(w, h, (255, 255, 255), glyph))
    return out


def paint_glass(font, ch, w, h, ox, oy, st):
    glyph, rim = _masks(font, ch, w, h, ox, oy, st.outline2)
    shadow = ImageChops.offset(rim, 0, st.shadow2).filter(ImageFilter.GaussianBlur(2.2))
    asc = font.getmetrics()[0]
    top, base = oy - asc * 0.75, oy
    grad = Image.new("RGBA", (w, h))
    px = grad.load()
    for y in range(h):
        t = min(1.0, max(0.0, (y - top) / max(1.0, base - top)))
        # light smoky grey at the top to a deeper grey at the baseline
        c = (int(236 - 110 * t), int(236 - 108 * t), int(242 - 100 * t))
        for x in range(w):
            px[x, y] = c + (255,)
    fill = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    fill.paste(grad, (0, 0), glyph.point(lambda v: int(v * 0.94)))
    gloss_mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(gloss_mask).rectangle([0, 0, w, int(top + (base - top) * 0.42)], fill=120)
    gloss = ImageChops.multiply(gloss_mask, glyph)
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.alpha_composite(_solid(w, h, (20, 20, 28), shadow, 0.5))
    out.alpha_composite(_solid(w, h, (58, 58, 70), rim))
    out.alpha_composite(fill)
    out.alpha_composite(_solid(w, h, (255, 255, 255), gloss))
    return out


STYLES = [
    # 34 px with no extra tracking: the HUD's labels ("MOVES LEFT" at scale 0.3) fit their
    # 78-point boxes.
    Style("font_Small3_White", "Comfortaa Bold", COMFORTAA_BOLD, 34, 512,
          {":": 4, ",": 14, ".": 8, "'": -4}, paint_white, 5, 3, 0),
    Style("SmokyGlass_Big_Grey", "Dosis ExtraBold", DOSIS_EXTRABOLD, 52, 512,
          {"'": -10}, paint_glass, 5, 4, 2),
]


# [SECTION] layout and description -----------------------------------------------------
def _even_floor(v):
    return 2 * math.floor(v / 2)


def _even_ceil(v):
    return 2 * math.ceil(v / 2)


def build(st, outdir):
    font = ImageFont.truetype(st.path, st.size1x * 2)
    asc, desc = font.getmetrics()
    margin = st.outline2 + st.shadow2 + 4
    base1 = math.ceil((asc + st.outline2) / 2)
    line1 = math.ceil((asc + desc + 2 * st.outline2 + st.shadow2) / 2)
    glyphs = []
    for ch in CHARS:
        x0, y0, x1, y1 = font.getbbox(ch, anchor="ls")
        left, right = _even_floor(x0 - margin), _even_ceil(x1 + margin)
        top, bottom = _even_floor(y0 - margin), _even_ceil(y1 + margin)
        glyphs.append({"ch": ch, "left": left, "top": top, "w2": right - left,
                       "h2": bottom - top, "adv": font.getlength(ch)})
    # shelf packing at 1x coordinates, every glyph PAD pixels from its neighbours
    x, y, row_h = PAD, PAD, 0
    for g in glyphs:
        w1, h1 = g["w2"] // 2, g["h2"] // 2
        if x + w1 + PAD > st.sheet_w:
            x, y, row_h = PAD, y + row_h + PAD, 0
        g["x"], g["y"] = x, y
        x += w1 + PAD
        row_h = max(row_h, h1)
    sheet_h = y + row_h + PAD
    sheet_h += sheet_h % 2
    big = Image.new("RGBA", (st.sheet_w * 2, sheet_h * 2), (0, 0, 0, 0))
    for g in glyphs:
        cell = st.paint(font, g["ch"], g["w2"], g["h2"], -g["left"], -g["top"], st)
        big.alpha_composite(cell, (g["x"] * 2, g["y"] * 2))
    small = big.reduce(2)
    _save(big, os.path.join(outdir, st.name + "@2x.png"))
    _save(small, os.path.join(outdir, st.name + ".png"))

    lines = ['info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 '
             'smooth=1 aa=1 padding=%d,%d,%d,%d spacing=%d,%d outline=0'
             % (st.face, st.size1x, PAD, PAD, PAD, PAD, PAD, PAD),
             'common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0'
             % (line1, base1, st.sheet_w, sheet_h),
             'page id=0 file="%s.png"' % st.name,
             "chars count=%d" % (len(glyphs) + 1),
             _char_line(32, 0, 0, 0, 0, 0, 0, SPACE_ADVANCE)]
    for g in glyphs:
        yoff = base1 + g["top"] // 2 - st.game_offsets.get(g["ch"], 0)
        lines.append(_char_line(ord(g["ch"]), g["x"], g["y"], g["w2"] // 2, g["h2"] // 2,
                                g["left"] // 2, yoff,
                                int(round(g["adv"] / 2)) + st.tracking1))
    with open(os.path.join(outdir, st.name + ".fnt"), "w", encoding="ascii", newline="\n") as fh:
        fh.write("\n".join(lines) + "\n")


def _char_line(cid, x, y, w, h, xo, yo, adv):
    return ("char id=%-4d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d "
            "xadvance=%-5d page=0  chnl=15" % (cid, x, y, w, h, xo, yo, adv))


def _save(img, path):
    img.save(path, format="PNG", optimize=True)


def build_all(outdir):
    for st in STYLES:
        build(st, outdir)


def system_font_license():
    with gzip.open(SYSTEM_FONT_LICENSE, "rb") as fh:
        return fh.read()
