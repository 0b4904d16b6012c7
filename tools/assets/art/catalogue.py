"""Every image the game names, with its 1x pixel size and the code that draws it.

The 1x size is the size the game draws the image at; an image drawn at several sizes
uses the largest of them (see tools/assets/README.md for the table).
"""

import board
import brand
import fx
import pages
import pieces
import ui
from common import KIND_CODES


class Entry:
    def __init__(self, name, w, h, draw, vw=100, vh=100):
        self.name, self.w, self.h, self.draw, self.vw, self.vh = name, w, h, draw, vw, vh


def _p(fn, *args):
    return (lambda doc: fn(doc, *args)) if args else fn


def entries():
    out = []

    def add(name, w, h, draw, vw=100, vh=100):
        out.append(Entry(name, w, h, draw, vw, vh))

    # [SECTION] candies
    for k in KIND_CODES:
        add("candy%s.png" % k, 32, 32, _p(pieces.plain, k))
        add("candy%s1.png" % k, 32, 32, _p(pieces.line, k))
        add("candy%s2.png" % k, 32, 32, _p(pieces.wrap, k))
        add("candy%sm.png" % k, 34, 34, _p(pieces.mystery, k))
        add("candy%sb.png" % k, 50, 50, _p(pieces.bunny, k))
        add("egg%s.png" % k, 40, 40, _p(pieces.egg, k))
    add("candyz.png", 37, 37, pieces.colour_bomb)

    # [SECTION] board items and blockers
    add("jelly2.png", 38, 38, board.jelly)
    add("pulp.png", 34, 34, board.pulp)
    add("lacebox.png", 44, 44, board.lacebox)
    add("twirl2.png", 36, 34, board.twirl, 106, 100)
    add("icing.png", 34, 34, board.icing)
    add("net2x.png", 37, 37, board.net)
    add("net2.png", 37, 37, _p(board.net, True))
    for n in (1, 2, 3, 4):
        add("worm%d.png" % n, 50, 50, _p(board.chick, n))
    add("angelsprite.png", 128, 32, board.angel_sheet, 400, 100)
    add("scarabshadow.png", 42, 42, board.shadow)
    add("ing.png", 32, 32, board.carrot)
    add("key.png", 24, 24, board.key)
    add("key2.png", 34, 34, board.key_overlay)
    add("keyhole.png", 34, 34, board.keyhole)
    add("boneframe.png", 44, 44, board.boneframe)
    add("dynamite2.png", 34, 32, board.dynamite, 106, 100)
    add("spring2.png", 18, 35, board.spring, 50, 100)
    add("pogostick.png", 30, 30, board.pogostick)

    # [SECTION] effects
    add("colored_stars.png", 70, 70, fx.colored_stars)
    add("spark.png", 5, 20, fx.spark, 25, 100)
    add("rosered.png", 10, 10, fx.rose_petal)
    add("snow.png", 64, 64, fx.snow)
    add("rays.png", 100, 100, fx.rays)
    add("smoke.png", 75, 75, fx.smoke)
    add("fireball3.png", 64, 64, fx.fireball)
    add("flashbar.png", 128, 32, fx.flash_bar, 400, 100)
    add("flashdisc.png", 64, 64, fx.flash_disc)
    add("feathers.png", 30, 30, fx.feathers)
    add("white_pop.png", 64, 64, _p(fx.pop, "#ffffff", "#e8f4ff"))
    add("brown_pop.png", 64, 64, _p(fx.pop, "#8a5a3a", "#c89a6a"))

    # [SECTION] panels, strips and boxes
    add("menuback.png", 320, 470, ui.menuback, 320, 470)
    add("menubacklevel.png", 320, 400, ui.menubacklevel, 320, 400)
    add("bigwhitebox3.png", 320, 150, ui.bigwhitebox, 320, 150)
    add("hudbox1.png", 78, 25, ui.hudbox, 156, 50)
    add("bonuspanel.png", 280, 25, ui.bonuspanel, 560, 50)
    add("game_button.png", 80, 40, ui.game_button, 160, 80)
    add("voicecaption.png", 320, 40, ui.voicecaption, 320, 40)
    add("voicecaption4.png", 320, 30, ui.voicecaption4, 320, 30)
    add("promoteframe.png", 176, 91, ui.promoteframe, 176, 91)
    for ribbon in ("new", "hot", "sale", "free"):
        add("promote_%s.png" % ribbon, 58, 58, _p(ui.promote_ribbon, ribbon))
    add("tile4.png", 53, 53, _p(ui.level_tile, False))
    add("tile5.png", 53, 53, _p(ui.level_tile, True))

    # [SECTION] buttons and icons
    add("playbtn.png", 90, 90, ui.playbtn)
    add("btnsettings.png", 45, 45, _p(ui.round_button, "settings"))
    add("homebtn.png", 50, 50, _p(ui.round_button, "home"))
    add("btnlevel.png", 45, 45, _p(ui.round_button, "level"))
    add("btnrestart.png", 45, 45, _p(ui.round_button, "restart"))
    add("btnnext.png", 45, 45, _p(ui.round_button, "next"))
    add("fblike.png", 45, 45, _p(ui.round_button, "like"))
    add("homebtn2.png", 50, 50, _p(ui.round_button, "left"))
    add("rightarrow.png", 50, 50, _p(ui.round_button, "right"))
    add("exit.png", 30, 30, _p(ui.round_button, "close"))
    add("speakon.png", 45, 45, _p(ui.round_button, "speakon"))
    add("speakoff.png", 45, 45, _p(ui.round_button, "speakoff"))
    add("twit.png", 30, 30, _p(ui.round_button, "microblog"))
    add("lighton.png", 45, 27, _p(ui.hint_toggle, True), 150, 90)
    add("lightoff.png", 45, 27, _p(ui.hint_toggle, False), 150, 90)

    # [SECTION] title, maker, backdrop and how-to pages
    add("logo.png", 300, 60, brand.logo, 600, 120)
    add("kestrano2.png", 50, 30, brand.maker_logo, 200, 120)
    # the window's and the desktop's icon (installed at the usual sizes from the @2x file)
    add("icon.png", 128, 128, brand.icon)
    add("bg3.jpg", 380, 820, brand.backdrop, 380, 820)
    for n in range(1, pages.COUNT + 1):
        add("inspage%d.jpg" % n, 300, 400, _p(pages.page, n), 300, 400)
    return out
