"""The twenty-one how-to pages, one topic each, in the order the viewer shows them.

[SECTION] basics: swapping, lines, line candy, wrap candy, colour bomb
[SECTION] combinations: the special swaps
[SECTION] blockers: dark pulp, twirl, icing, nets
[SECTION] collectibles: carrots, chicks, bunnies and eggs, bombs, keys
[SECTION] playing a level: objectives, modes, hints

Each page is a title, a picture made of the game's own pieces and a short text that says
what the rules do. Texts are upper case as the game writes; "|" starts a new paragraph. The
text is not drawn into the picture: the game draws it over the page as system text, sharp at
any scale, from the lines `texts()` gives (written to howto.json beside the pictures).
"""

import common
from common import INK, group, place, text
import board
import pieces
import ui
from page_kit import (TEXT_INK, arrow, ascent, at, card, cell, flash_rect, flash_row, grid,
                      label, paragraph_lines, plus, ring)

TEXT_TOP = 226
TEXT_LEFT = 18
TEXT_WIDTH = 264
_TEXTS = {}
_pending = []  # the lines of the page being drawn, in drawing order


def _live(s, x, y, size, width, lead=None):
    """A paragraph the game draws over the picture; returns the y below its last line."""
    lines, bottom = paragraph_lines(s, y, size=size, width=width, lead=lead)
    _pending.extend({"text": ln, "x": x, "baseline": base, "size": size, "width": width}
                    for ln, base in lines)
    return bottom


def _page(doc, title, picture, body, n, top=TEXT_TOP, size=11):
    bottom = _live(body, TEXT_LEFT, top, size, TEXT_WIDTH)
    if bottom > 394:
        raise ValueError("how-to page %d: text runs off the page (to y %d)" % (n, bottom))
    _TEXTS[n] = list(_pending)
    _pending.clear()
    return card(doc, title, n) + picture


# [SECTION] basics -----------------------------------------------------------------------
def p_swap(doc, n):
    s = 34
    g, o = grid(doc, ["b c d e", "a a f a", "c e b d", "d b c f"], 150, 130, s)
    x, y = at(o, s, 2, 1)
    pic = g + arrow(x - 2, y - 26, x + s + 2, y - 26) + ring(x + s, y, 19)
    pic += arrow(x + s - 6, y + 22, x + 6, y + 22, col="#ffe27a")
    body = ("SWIPE A CANDY TOWARDS ONE OF ITS FOUR NEIGHBOURS TO SWAP THE TWO. THE SWAP "
            "STANDS WHEN IT LINES UP THREE OR MORE CANDIES OF ONE KIND, WHEN IT BRINGS TWO "
            "SPECIAL CANDIES TOGETHER, OR A COLOUR BOMB AND ANY CANDY.|OTHERWISE THE CANDIES "
            "SWAP BACK AND THE MOVE COSTS NOTHING. CANDIES UNDER A NET, ICINGS, TWIRLS, "
            "CHICKS AND THE KEYHOLE CANNOT BE SWAPPED.")
    return _page(doc, "SWAPPING", pic, body, n)


def p_three(doc, n):
    s = 30
    g, o = grid(doc, ["c d a", "a a a", "e b f"], 92, 108, s)
    pic = g + flash_row(o[0] - 15, o[0] + 2 * s + 15, o[1] + s, 26)
    g2, o2 = grid(doc, ["f e b", "d b c", "d e a", "d c f"], 222, 108, s)
    pic += g2 + flash_rect(o2[0] - 13, o2[1] + s - 13, 26, 3 * s - 4)
    for i, k in enumerate("abcdef"):
        pic += place(pieces.plain(doc, k), 45 + i * 42, 196, 30)
    body = ("THREE OR MORE CANDIES OF ONE KIND IN A ROW OR A COLUMN CLEAR AWAY, 50 POINTS EACH. "
            "THE CANDIES ABOVE FALL INTO THE GAPS AND NEW ONES DROP IN FROM THE TOP; LINES "
            "THAT FORM AS THEY LAND CLEAR TOO.|THE SHAPES TELL THE SIX KINDS APART: HEART, "
            "STAR, SQUARE, DROP, HEXAGON AND TRIANGLE.")
    return _page(doc, "LINES OF THREE", pic, body, n)


def p_line(doc, n):
    s = 30
    g, o = grid(doc, ["c b e d", "a a f a", "e d a f"], 84, 100, s)
    x, y = at(o, s, 2, 2)
    pic = g + arrow(x, y - 4, x, y - s + 6)
    pic += arrow(150, 100, 170, 100, w=4, head=8)
    g2, o2 = grid(doc, ["c b e", "d a1 f", "e d a"], 236, 100, s)
    pic += g2
    pic += flash_rect(o2[0] + s - 11, o2[1] - 14, 22, 3 * s - 2)
    pic += place(pieces.line(doc, "d"), 110, 186, 34)
    pic += label("SWIPE UP OR DOWN", 110, 214, 8.5)
    pic += place(group(group(pieces.line(doc, "d"), -50, -50), 50, 50, rot=90), 200, 186, 34)
    pic += label("SWIPE SIDEWAYS", 200, 214, 8.5)
    body = ("LINE UP FOUR CANDIES OF ONE KIND AND THE CANDY YOU SWAPPED BECOMES A LINE CANDY "
            "(1000 POINTS). ITS STRIPES FOLLOW YOUR SWIPE: AFTER A SIDEWAYS SWIPE IT CLEARS "
            "ITS WHOLE ROW, AFTER AN UP OR DOWN SWIPE ITS WHOLE COLUMN. IT FIRES WHEN IT IS "
            "MATCHED OR CAUGHT BY ANOTHER BLAST.")
    return _page(doc, "LINE CANDY", pic, body, n, top=232)


def p_wrap(doc, n):
    s = 30
    g, o = grid(doc, ["e a d", "c a f", "a . a", "d b e"], 84, 110, s)
    x, y = at(o, s, 1, 2)
    pic = g + arrow(x, y + s - 4, x, y + 4)
    pic += arrow(140, 110, 160, 110, w=4, head=8)
    g2, o2 = grid(doc, ["f e b", "c a2 d", "b c e"], 226, 110, s)
    pic += g2 + flash_rect(o2[0] - 15, o2[1] - 15, 3 * s, 3 * s)
    body = ("TWO LINES OF THREE THAT MEET IN AN L, A T OR A CROSS FORM A WRAP CANDY WHERE "
            "THEY MEET. WHEN IT FIRES IT EXPLODES AND CLEARS THE EIGHT CELLS AROUND IT. IT "
            "STAYS ON THE BOARD, FALLS WITH THE OTHERS AND EXPLODES A SECOND TIME BEFORE IT "
            "GOES.")
    return _page(doc, "WRAP CANDY", pic, body, n, top=200)


def p_bomb(doc, n):
    s = 28
    g, o = grid(doc, ["a a . a a", "c d b d e"], 150, 84, s)
    x, y = at(o, s, 2, 1)
    pic = g + arrow(x, y + 2, x, y - s + 6)
    g2, o2 = grid(doc, ["c z d", "b d f", "d e d"], 150, 168, s)
    pic += g2 + arrow(o2[0] + s + 8, o2[1], o2[0] + 2 * s - 6, o2[1], w=4, head=7)
    for c, r in ((2, 0), (1, 1), (0, 2), (2, 2)):
        cx, cy = at(o2, s, c, r)
        pic += ring(cx, cy, 14)
    body = ("FIVE IN A LINE MAKE A COLOUR BOMB. SWAP IT WITH ANY CANDY AND EVERY CANDY OF THAT "
            "KIND ON THE BOARD IS CLEARED; SUCH A SWAP ALWAYS COUNTS. BLASTS DO NOT SET A "
            "COLOUR BOMB OFF: IT WAITS FOR YOUR SWAP. SWAPPED WITH A CARROT, A MYSTERY BOX OR "
            "THE KEYHOLE IT DOES NOTHING SPECIAL.")
    return _page(doc, "COLOUR BOMB", pic, body, n, top=222)


# [SECTION] combinations -------------------------------------------------------------------
def _combo_row(doc, a, b, y=78):
    return (place(_code(doc, a), 108, y, 40) + plus(150, y) + place(_code(doc, b), 192, y, 40))


def _code(doc, code):
    from page_kit import piece
    return piece(doc, code)


def p_line_line(doc, n):
    s = 22
    rows = [" ".join("abcdefabc"[(i + j) % 9] for i in range(9)) for j in range(5)]
    g, o = grid(doc, rows, 150, 170, s)
    pic = _combo_row(doc, "a1", "c1h") + g
    x, y = at(o, s, 4, 2)
    pic += flash_row(o[0] - 11, o[0] + 8 * s + 11, y, 18)
    pic += flash_rect(x - 9, o[1] - 11, 18, 5 * s)
    pic += ring(x, y, 12)
    body = ("SWAP TWO LINE CANDIES: TOGETHER THEY CLEAR THE WHOLE ROW AND THE WHOLE COLUMN "
            "THROUGH THE CELL YOUR CANDY MOVED INTO, WHICHEVER WAY THEIR STRIPES RUN.")
    return _page(doc, "LINE CANDY + LINE CANDY", pic, body, n, top=242)


def p_line_wrap(doc, n):
    s = 20
    rows = [" ".join("abcdefabcd"[(i * 2 + j) % 10] for i in range(9)) for j in range(7)]
    g, o = grid(doc, rows, 150, 176, s)
    pic = _combo_row(doc, "e1", "b2", 74) + g
    for r in (2, 3, 4):
        pic += flash_row(o[0] - 10, o[0] + 8 * s + 10, o[1] + r * s, 16)
    for c in (3, 4, 5):
        pic += flash_rect(o[0] + c * s - 8, o[1] - 10, 16, 7 * s)
    body = ("SWAP A LINE CANDY WITH A WRAP CANDY: THREE WHOLE ROWS AND THREE WHOLE COLUMNS ARE "
            "CLEARED IN ONE GIANT CROSS.|THE STAR CANDY SWAPPED WITH A LINE CANDY, A WRAP "
            "CANDY OR A COLOUR BOMB FIRES THE SAME CROSS.")
    return _page(doc, "LINE CANDY + WRAP CANDY", pic, body, n, top=262)


def p_wrap_wrap(doc, n):
    s = 17
    rows = [" ".join("abcdefabcd"[(i + j * 3) % 10] for i in range(9)) for j in range(9)]
    g, o = grid(doc, rows, 150, 180, s)
    pic = _combo_row(doc, "d2", "f2", 72) + g
    pic += flash_rect(o[0] + 1 * s - 8.5, o[1] + 1 * s - 8.5, 7 * s, 7 * s)
    pic += ring(o[0] + 4 * s, o[1] + 4 * s, 10)
    body = ("SWAP TWO WRAP CANDIES: EVERYTHING IN A SQUARE OF UP TO SEVEN BY SEVEN CELLS "
            "AROUND THE CELL YOUR CANDY LEFT IS CLEARED. NEAR THE EDGE THE SQUARE IS SMALLER.")
    return _page(doc, "WRAP CANDY + WRAP CANDY", pic, body, n, top=270)


def p_bomb_combos(doc, n):
    pic = ""
    rows = (("z", "c1", "EVERY CANDY OF THAT KIND BECOMES A LINE CANDY AND FIRES"),
            ("z", "e2", "EVERY CANDY OF THAT KIND BECOMES A WRAP CANDY AND EXPLODES"),
            ("z", "z", "NEARLY THE WHOLE BOARD IS CLEARED"))
    for i, (a, b, what) in enumerate(rows):
        y = 82 + i * 52
        pic += place(_code(doc, a), 40, y, 34) + plus(70, y) + place(_code(doc, b), 100, y, 34)
        _live(what, 128, y - 14, 9.5, 158)
    body = ("A COLOUR BOMB SWAPPED WITH A SPECIAL CANDY PICKS THE OTHER CANDY'S KIND. LINE "
            "CANDIES MADE THIS WAY BLAST ALONG THE SAME AXIS AS THE ONE YOU SWAPPED. BUNNIES "
            "AND EGGS ARE LEFT OUT, AND MYSTERY BOXES ONLY OPEN.")
    return _page(doc, "COLOUR BOMB COMBINATIONS", pic, body, n, top=248)


# [SECTION] blockers -------------------------------------------------------------------------
def p_pulp(doc, n):
    pic = ""
    for i, layers in enumerate((3, 2, 1, 0)):
        x = 60 + i * 60
        pic += cell(doc, "%d/%s" % (layers, "abcd"[i]), x, 96, 40)
        pic += label("%d LAYER%s" % (layers, "" if layers == 1 else "S"), x, 132, 9)
    g, o = grid(doc, ["b d e", "a a 2/a", "c f b"], 150, 180, 28)
    pic += g + flash_row(o[0] - 13, o[0] + 2 * 28 + 13, o[1] + 28, 22)
    body = ("DARK CELLS HOLD ONE TO THREE LAYERS OF PULP; THE DARKER THE CELL, THE MORE LAYERS. "
            "EVERY TIME A PIECE IS CLEARED FROM SUCH A CELL ONE LAYER GOES (500 POINTS). "
            "CLEARING NEXT TO IT DOES NOT HELP. THE DARK PULP OBJECTIVE ASKS FOR EVERY LAYER.")
    return _page(doc, "DARK PULP", pic, body, n, top=232)


def p_twirl(doc, n):
    g, o = grid(doc, ["c e f", "b T d", "a a a"], 90, 120, 34)
    pic = g + flash_row(o[0] - 16, o[0] + 2 * 34 + 16, o[1] + 2 * 34, 26)
    pic += arrow(152, 120, 176, 120, w=4, head=8)
    g2, o2 = grid(doc, ["c e f", "b 3/. d", ". . ."], 232, 120, 34)
    pic += g2
    body = ("A TWIRL IS A CHOCOLATE BLOCK THAT FILLS ITS CELL. CLEAR A CANDY NEXT TO IT, AT A "
            "SIDE OR A CORNER, TO BREAK IT. IT LEAVES THREE LAYERS OF DARK PULP BEHIND, SO A "
            "TWIRL COUNTS AS FOUR UNITS OF DARK PULP. LINE BLASTS PASS OVER IT, BUT THE "
            "CANDIES THEY CLEAR BESIDE IT STILL HIT IT.")
    return _page(doc, "TWIRL", pic, body, n, top=206)


def p_icing(doc, n):
    g, o = grid(doc, ["d I b", "e c e", "a a a"], 90, 120, 34)
    x, y = at(o, 34, 1, 1)
    pic = g + flash_row(o[0] - 16, o[0] + 2 * 34 + 16, o[1] + 2 * 34, 26)
    pic += arrow(152, 120, 176, 120, w=4, head=8)
    pic += place(board.icing(doc), 232, 112, 56)
    from fx import rose_petal
    for dx, dy, r in ((-34, -20, 20), (30, -28, -30), (34, 16, 60), (-28, 22, 10)):
        pic += place(group(group(rose_petal(doc), -50, -50), 50, 50, rot=r), 232 + dx,
                     112 + dy, 12)
    pic += label("POP!", 232, 168, 14)
    body = ("ICING BLOCKS A CELL AND CANNOT BE SWAPPED. CLEAR A CANDY NEXT TO IT, AT A SIDE "
            "OR A CORNER, AND THE ICING POPS (100 POINTS). A WRAP EXPLOSION POPS IT TOO, BUT "
            "LINE BLASTS PASS OVER ICING. ICING, TWIRLS AND CHICKS FALL INTO GAPS LIKE "
            "CANDIES.")
    return _page(doc, "ICING", pic, body, n, top=206)


def p_net(doc, n):
    g, o = grid(doc, ["e d b", "c n:c c", "f a e"], 90, 120, 34)
    pic = g + flash_row(o[0] - 16, o[0] + 2 * 34 + 16, o[1] + 34, 26)
    pic += arrow(152, 120, 176, 120, w=4, head=8)
    g2, o2 = grid(doc, ["e d b", ". c .", "f a e"], 232, 120, 34)
    pic += g2
    body = ("A CANDY UNDER A NET STILL MATCHES WITH ITS KIND BUT CANNOT BE SWAPPED. MATCH IT "
            "OR BLAST IT AND THE NET FALLS AWAY (150 POINTS) WHILE THE CANDY STAYS IN ITS "
            "CELL. A NETTED CANDY NEVER TURNS INTO A SPECIAL CANDY. THE NET OBJECTIVE ASKS YOU "
            "TO FREE THEM ALL.")
    return _page(doc, "NETS", pic, body, n, top=206)


# [SECTION] collectibles ------------------------------------------------------------------------
def p_carrot(doc, n):
    g, o = grid(doc, ["b K e d", "c a f b", "d e a c", "a c b e"], 100, 130, 32)
    pic = g
    for r in range(1, 4):
        x, y = at(o, 32, 1, r)
        pic += arrow(x + 15, y - 10, x + 15, y + 10, w=3, head=6, col="#ffe27a")
    pic += text("BOTTOM ROW", 100, 206, 9, fill=INK)
    pic += place(board.carrot(doc), 228, 110, 54)
    pic += label("+1000", 228, 160, 15)
    body = ("BRING EVERY CARROT DOWN TO THE BOTTOM ROW: CLEAR THE CANDIES BELOW IT SO THAT IT "
            "FALLS. A CARROT STANDING ON THE BOTTOM ROW IS COLLECTED AS SOON AS A MOVE CLEARS "
            "SOMETHING. YOU CAN SWAP A CARROT INTO A LINE, BUT BLASTS AND COLOUR BOMBS NEVER "
            "TAKE IT.")
    return _page(doc, "CARROTS", pic, body, n, top=222)


def p_chick(doc, n):
    pic = ""
    for i, st in enumerate((4, 3, 2, 1)):
        x = 32 + i * 56
        pic += place(board.chick(doc, st), x, 96, 44)
        pic += label("%d HIT%s" % (st, "S" if st > 1 else ""), x, 134, 9)
        if i < 3:
            pic += arrow(x + 22, 96, x + 34, 96, w=3, head=6)
    pic += arrow(32 + 3 * 56 + 22, 96, 32 + 3 * 56 + 34, 96, w=3, head=6)
    angel = board.angel_frame(doc, 60)
    pic += place(angel, 262, 92, 46) + label("FREE!", 262, 134, 10)
    g, o = grid(doc, ["e C3 d", "a a a"], 150, 178, 30)
    pic += g + flash_row(o[0] - 14, o[0] + 2 * 30 + 14, o[1] + 30, 24)
    body = ("A CHICK WAITS IN ITS EGG. EVERY CLEARING NEXT TO IT, AT A SIDE OR A CORNER, "
            "CRACKS THE SHELL ONCE, HOWEVER MANY CANDIES GO AT ONCE. THE FOURTH HIT SETS THE "
            "CHICK FREE. BLASTS PASS OVER A CHICK; ONLY THE CANDIES CLEARED BESIDE IT COUNT.")
    return _page(doc, "CHICKS", pic, body, n, top=222)


def p_bunny_egg(doc, n):
    pic = place(pieces.bunny(doc, "d"), 60, 96, 54) + label("BUNNY", 60, 136, 9)
    pic += place(pieces.mystery(doc, "a"), 150, 96, 46) + label("MYSTERY BOX", 150, 136, 9)
    pic += place(pieces.egg(doc, "c"), 240, 96, 50) + label("EASTER EGG", 240, 136, 9)
    pic += arrow(176, 96, 212, 96, w=4, head=8)
    body = ("A BUNNY IS A CANDY WITH EARS: MATCH IT OR BLAST IT AND THE BUNNY HOPS AWAY ON ITS "
            "SPRING.|A MYSTERY BOX MATCHES LIKE A CANDY OF ITS COLOUR. CLEAR IT TO OPEN IT: IT "
            "MAY HOLD A SPECIAL CANDY, AN OBSTACLE OR AN EASTER EGG. THEN CLEAR THE EGG TO "
            "COLLECT IT.|THE BUNNY AND EASTER EGG OBJECTIVES COUNT WHAT YOU FREE AND FIND.")
    return _page(doc, "BUNNIES, EGGS AND BOXES", pic, body, n, top=158)


def p_dynamite(doc, n):
    pic = place(_dyn(doc, "e"), 96, 104, 64)
    pic += arrow(140, 104, 168, 104, w=4, head=8)
    pic += place(board.icing(doc), 204, 104, 40) + place(board.twirl(doc), 250, 104, 40)
    pic += label("AT 0 IT BECOMES AN OBSTACLE", 176, 150, 8.5)
    body = ("IN MEDIUM, HARD AND EXPERT SOME CANDIES CARRY DYNAMITE WITH A COUNTDOWN. IT "
            "TICKS ONCE A SECOND WHILE THE BOARD IS STILL, AND STANDS STILL WHILE CANDIES "
            "FALL.|CLEAR THE CANDY BEFORE IT REACHES 0 TO DEFUSE IT. AT 0 IT TURNS INTO AN "
            "OBSTACLE: AN ICING, A TWIRL, A NET OR A CHICK. IT DOES NOT END THE LEVEL.")
    return _page(doc, "BOMBS", pic, body, n, top=176)


def _dyn(doc, kind):
    from page_kit import piece
    body = group(group(piece(doc, kind), -50, -50), 50, 46, s=0.9)
    body += group(board.dynamite(doc), 0, 4, sx=100 / 106, sy=1)
    body += text("12", 50, 94, 18, fill=INK)
    return body


def p_keys(doc, n):
    g, o = grid(doc, ["c k:a e", "d f b", "e H k:d"], 96, 120, 34)
    pic = g
    x, y = at(o, 34, 1, 2)
    pic += ring(x, y, 20)
    pic += arrow(160, 120, 186, 120, w=4, head=8)
    pic += cell(doc, "s:b", 232, 120, 50)
    pic += label("STAR CANDY", 232, 164, 9)
    body = ("SOME CANDIES CARRY A KEY. CLEAR THEM TO SEND THEIR KEYS TO THE KEYHOLE. WHEN THE "
            "LAST KEY IS IN, THE KEYHOLE OPENS INTO THE STAR CANDY. MATCH IT OR BLAST IT: IT "
            "CLEARS ITS ROW, ITS COLUMN AND ITS EIGHT NEIGHBOURS, AND THE STAR CANDY OBJECTIVE "
            "IS MET. THE KEYHOLE ITSELF CANNOT BE SWAPPED OR BLASTED.")
    return _page(doc, "KEYS AND THE STAR CANDY", pic, body, n, top=190)


# [SECTION] playing a level ------------------------------------------------------------------------
def _hudbox(doc, label_text, value, x, y):
    box = group(ui.hudbox(doc), x - 44, y - 14, s=0.564)
    return (box + text(label_text, x, y - 3.5, 6.5, fill="#cccccc") +
            text(value, x, y + 9, 9.5, sw=3))


def p_goals(doc, n):
    pic = ""
    boxes = (("SCORE CAP", "40,000"), ("MOVES LEFT", "23"), ("TIME LEFT", "02:15"),
             ("DARK PULP", "12 / 30"), ("CARROT", "1 / 2"), ("BUNNY", "4 / 9"))
    for i, (a, b) in enumerate(boxes):
        pic += _hudbox(doc, a, b, 60 + (i % 3) * 90, 72 + (i // 3) * 32)
    body = ("BEFORE A LEVEL STARTS ITS PANEL LISTS THE OBJECTIVES: A SCORE CAP TO REACH, DARK "
            "PULP, CARROTS, NETS, CHICKS, THE STAR CANDY, BUNNIES AND EASTER EGGS. MEET THEM "
            "ALL TO WIN.|CHALLENGES SET A LIMIT ON SWAPS OR ON TIME. IF ONE RUNS OUT FIRST, "
            "THE LEVEL IS LOST.|A WON LEVEL FIRES THE SPECIAL CANDIES STILL ON THE BOARD, THEN "
            "PAYS A BONUS: 150 POINTS FOR EVERY SWAP AND 100 FOR EVERY SECOND LEFT.")
    return _page(doc, "OBJECTIVES AND CHALLENGES", pic, body, n, top=128, size=10.5)


MODES = (("RELAXED MODE", "a", "MORE SWAPS, NO TIMER, LOWER SCORE CAPS, NO BOMBS, FEWER HOLES"),
         ("EASY", "b", "MORE SWAPS, NO TIMER, LOWER SCORE CAPS, NO BOMBS"),
         ("MEDIUM", "c", "EVERY LEVEL AS IT WAS MADE, WITH BOMBS"),
         ("HARD", "f", "FEWER SWAPS, LESS TIME, HIGHER CAPS, FASTER BOMBS"),
         ("EXPERT", "e", "FEWEST SWAPS, LEAST TIME, HIGHEST CAPS, FASTEST BOMBS"))


def p_modes(doc, n):
    pic = ""
    y = 62
    for name, kind, what in MODES:
        pic += place(pieces.egg(doc, kind), 32, y + 18, 32)
        pic += text(name, 56, y + 12, 11.5, fill=INK, anchor="start")
        _live(what, 56, y + 16, 8.8, 226, lead=11)
        y += 50
    body = ("EVERY MODE PLAYS THE SAME SIXTY LEVELS. FINISH A LEVEL TO UNLOCK THE NEXT ONE OF "
            "ITS MODE; YOUR BEST SCORE OF EVERY LEVEL IN EVERY MODE IS KEPT.")
    return _page(doc, "THE FIVE MODES", pic, body, n, top=318, size=10.5)


def p_hints(doc, n):
    g, o = grid(doc, ["d b e", "a c a", "e a f"], 96, 112, 32)
    pic = g
    for c, r in ((1, 2), (0, 1), (2, 1)):
        x, y = at(o, 32, c, r)
        pic += ring(x, y, 18)
    pic += place(ui.round_button(doc, "settings"), 206, 96, 40)
    pic += group(ui.hint_toggle(doc, True), 226, 126, s=0.36)
    pic += label("AUTO HINTS", 250, 170, 9)
    body = ("STUCK? A FEW SECONDS AFTER THE BOARD COMES TO REST, THE CANDIES OF A POSSIBLE SWAP "
            "START TO PULSE. SWITCH AUTO HINTS ON OR OFF IN THE OPTIONS PANEL BEHIND THE GEAR "
            "BUTTON.|WHEN NO SWAP IS LEFT THE BOARD IS RESHUFFLED: THE PLAIN CANDIES ARE "
            "REPLACED, WHILE SPECIAL CANDIES, BLOCKERS AND ITEMS STAY WHERE THEY ARE.")
    return _page(doc, "HINTS AND RESHUFFLE", pic, body, n, top=196)


PAGES = [p_swap, p_three, p_line, p_wrap, p_bomb, p_line_line, p_line_wrap, p_wrap_wrap,
         p_bomb_combos, p_pulp, p_twirl, p_icing, p_net, p_carrot, p_chick, p_bunny_egg,
         p_dynamite, p_keys, p_goals, p_modes, p_hints]
COUNT = len(PAGES)


def page(doc, n):
    return PAGES[n - 1](doc, n)


def texts():
    """The pages' texts as the game draws them over the pictures: for each page its lines,
    each with its left edge, baseline, size and the width it was wrapped to, in the page's
    points (top left origin)."""
    _pending.clear()
    for n in range(1, COUNT + 1):
        page(common.Doc(), n)
    return {"ascent": round(ascent(), 4), "ink": TEXT_INK,
            "pages": [_TEXTS[n] for n in range(1, COUNT + 1)]}
