"""Contact sheet: every image at 1x with its name, on a checkerboard so that
transparency shows, packed in rows. For reviewing the whole set at a glance."""

import os

from PIL import Image, ImageDraw, ImageFont

LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SHEET_WIDTH = 1600
PAD = 8
LABEL_H = 14


def _checker(w, h, cell=8):
    img = Image.new("RGBA", (w, h), (200, 196, 210, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, cell):
        for x in range((y // cell) % 2 * cell, w, cell * 2):
            d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=(232, 228, 238, 255))
    return img


def build(assets, names, out):
    font = ImageFont.truetype(LABEL_FONT, 11) if os.path.exists(LABEL_FONT) else \
        ImageFont.load_default()
    tiles = []
    for name in names:
        img = Image.open(os.path.join(assets, name)).convert("RGBA")
        label_w = int(font.getlength(name)) + 4
        w = max(img.width, label_w, 40) + PAD
        h = img.height + LABEL_H + PAD
        tiles.append((name, img, w, h))
    for i, img in enumerate(font_samples(assets)):
        tiles.append(("font sample %d" % (i + 1), img, max(img.width, 40) + PAD,
                      img.height + LABEL_H + PAD))
    # small images first, then the big ones, each in catalogue order, so related images stay
    # together and the rows stay low
    tiles = [t for t in tiles if t[3] <= 140] + [t for t in tiles if t[3] > 140]
    # shelf packing
    rows, row, x = [], [], 0
    for t in tiles:
        if row and x + t[2] > SHEET_WIDTH:
            rows.append(row)
            row, x = [], 0
        row.append(t)
        x += t[2]
    if row:
        rows.append(row)
    height = sum(max(t[3] for t in r) for r in rows) + PAD
    sheet = Image.new("RGBA", (SHEET_WIDTH, height), (70, 52, 86, 255))
    draw = ImageDraw.Draw(sheet)
    y = PAD // 2
    for r in rows:
        rh = max(t[3] for t in r)
        x = PAD // 2
        for name, img, w, h in r:
            cell = _checker(w - PAD // 2, rh - LABEL_H - PAD // 2)
            sheet.alpha_composite(cell, (x, y))
            sheet.alpha_composite(img, (x + (w - PAD // 2 - img.width) // 2, y))
            draw.text((x + 2, y + rh - LABEL_H - PAD // 2 + 1), name, font=font,
                      fill=(255, 255, 255, 255))
            x += w
        y += rh
    sheet.convert("RGB").save(out, optimize=True)


# [SECTION] font samples ------------------------------------------------------------------
SAMPLES = ["ORLENDAX IN HIS|SECRET LABORATORY", "EASY - LEVEL 12", "SCORE: 1,234,567",
           "YOU RAN|OUT OF SWAPS.", "HOW TO PLAY - PAGE 3 OF 21", "REVIEW AND RATE MERIWEN!",
           "0123456789 AaBCDEFGHIJKLMNOoPQRSTUuVWXYZ '*@():,$.!-%+?;#/_"]
GAME_OFFSETS = {"font_Small3_White": {":": 4, ",": 14, ".": 8, "'": -4},
                "SmokyGlass_Big_Grey": {"'": -10}}


def read_fnt(path):
    chars, common = {}, {}
    with open(path, encoding="ascii") as fh:
        for line in fh:
            parts = line.split()
            if not parts:
                continue
            kv = dict(p.split("=", 1) for p in parts[1:] if "=" in p)
            if parts[0] == "char":
                chars[chr(int(kv["id"]))] = {k: int(v) for k, v in kv.items() if k != "chnl"}
            elif parts[0] == "common":
                common = {k: int(v) for k, v in kv.items()}
    return common, chars


def render_text(assets, name, s, scale=1.0, tint=(255, 255, 255)):
    """Lays out a text the way the game does: the .fnt metrics plus the game's offsets."""
    common, chars = read_fnt(os.path.join(assets, name + ".fnt"))
    sheet = Image.open(os.path.join(assets, name + ".png")).convert("RGBA")
    lines = s.split("|")
    widths = [sum(chars[c]["xadvance"] if c in chars else 20 for c in ln) for ln in lines]
    w, h = max(widths) + 20, common["lineHeight"] * len(lines) + 20
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    offs = GAME_OFFSETS.get(name, {})
    for i, ln in enumerate(lines):
        x, y = 10, 10 + i * common["lineHeight"]
        for c in ln:
            g = chars.get(c)
            if g is None:
                x += 20
                continue
            if g["width"]:
                glyph = sheet.crop((g["x"], g["y"], g["x"] + g["width"], g["y"] + g["height"]))
                img.alpha_composite(glyph, (x + g["xoffset"], y + g["yoffset"] + offs.get(c, 0)))
            x += g["xadvance"]
    if tint != (255, 255, 255):
        r, gch, b, a = img.split()
        r = r.point(lambda v: v * tint[0] // 255)
        gch = gch.point(lambda v: v * tint[1] // 255)
        b = b.point(lambda v: v * tint[2] // 255)
        img = Image.merge("RGBA", (r, gch, b, a))
    if scale != 1.0:
        img = img.resize((max(1, int(w * scale)), max(1, int(h * scale))), Image.LANCZOS)
    return img


def font_samples(assets):
    """One strip per font: samples at full size and at the scales the game uses."""
    out = []
    for name in ("font_Small3_White", "SmokyGlass_Big_Grey"):
        for s in SAMPLES:
            out.append(render_text(assets, name, s))
        out.append(render_text(assets, name, "EASY - LEVEL 12  (SCALE 0.4)", 0.4))
        out.append(render_text(assets, name, "CAPTION IN YELLOW (SCALE 0.45)", 0.45,
                               (255, 255, 0)))
        out.append(render_text(assets, name, "ORLENDAX IN HIS|SECRET LABORATORY", 0.5,
                               (153, 153, 153)))
    return out
