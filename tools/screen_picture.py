#!/usr/bin/python3
"""Draws a terminal screen as a PNG picture.

    tools/screen_picture.py CAPTURE PICTURE [--columns 80] [--rows 25]

CAPTURE is what `tmux capture-pane -e -p` printed: the pane's rows with the
SGR escapes of their colours and attributes. Each character takes one cell
of a DejaVu Sans Mono grid (Debian's fonts-dejavu-core); the frame and block
characters are drawn as lines and rectangles of the cell, so that frames
join without gaps whatever the font's metrics. Needs Debian's python3-pil.
"""

import argparse
import re
import sys
import unicodedata

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
FALLBACK_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_SIZE = 18

# The sixteen colours of the VGA text mode: what the programs' screens were
# drawn for.
PALETTE = [
    (0, 0, 0), (170, 0, 0), (0, 170, 0), (170, 85, 0),
    (0, 0, 170), (170, 0, 170), (0, 170, 170), (170, 170, 170),
    (85, 85, 85), (255, 85, 85), (85, 255, 85), (255, 255, 85),
    (85, 85, 255), (255, 85, 255), (85, 255, 255), (255, 255, 255),
]
DEFAULT_FG = 7
DEFAULT_BG = 0

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;?]*[A-Za-z]|\][^\x07\x1b]*(\x07|\x1b\\)|[()][0-9A-Za-z])")


class Pen:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = DEFAULT_FG
        self.bg = DEFAULT_BG
        self.bold = False
        self.reverse = False

    def colours(self):
        fg = self.fg
        if self.bold and isinstance(fg, int) and fg < 8:
            fg += 8
        fg = PALETTE[fg] if isinstance(fg, int) else fg
        bg = PALETTE[self.bg] if isinstance(self.bg, int) else self.bg
        return (bg, fg) if self.reverse else (fg, bg)


def xterm_colour(n):
    if n < 16:
        return n
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[n // 36], steps[n // 6 % 6], steps[n % 6])
    level = 8 + 10 * (n - 232)
    return (level, level, level)


def apply_sgr(pen, parameters):
    codes = [int(p) if p else 0 for p in re.split("[;:]", parameters)] if parameters else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            pen.reset()
        elif c == 1:
            pen.bold = True
        elif c == 22:
            pen.bold = False
        elif c == 7:
            pen.reverse = True
        elif c == 27:
            pen.reverse = False
        elif 30 <= c <= 37:
            pen.fg = c - 30
        elif c == 39:
            pen.fg = DEFAULT_FG
        elif 40 <= c <= 47:
            pen.bg = c - 40
        elif c == 49:
            pen.bg = DEFAULT_BG
        elif 90 <= c <= 97:
            pen.fg = c - 90 + 8
        elif 100 <= c <= 107:
            pen.bg = c - 100 + 8
        elif c in (38, 48) and i + 1 < len(codes):
            if codes[i + 1] == 5 and i + 2 < len(codes):
                colour = xterm_colour(codes[i + 2])
                i += 2
            elif codes[i + 1] == 2 and i + 4 < len(codes):
                colour = tuple(codes[i + 2:i + 5])
                i += 4
            else:
                colour = DEFAULT_FG if c == 38 else DEFAULT_BG
            if c == 38:
                pen.fg = colour
            else:
                pen.bg = colour
        i += 1


def parse(capture, columns, rows):
    """The screen as rows of (character, foreground, background) cells."""
    pen = Pen()
    screen = []
    for line in capture.split("\n")[:rows]:
        line = OTHER_ESCAPE.sub(lambda m: m.group(0) if m.group(0).endswith("m") else "", line)
        cells = []
        pos = 0
        for m in SGR.finditer(line + "\x1b[m"):
            for ch in line[pos:m.start()]:
                if unicodedata.combining(ch) and cells:
                    cells[-1] = (cells[-1][0] + ch,) + cells[-1][1:]
                    continue
                fg, bg = pen.colours()
                cells.append((ch, fg, bg))
            if m.start() < len(line):
                apply_sgr(pen, m.group(1))
            pos = m.end()
        fg, bg = pen.colours()
        # A row ends where its last drawn character is; the rest of the row
        # is blank in the colours in force there.
        cells += [(" ", fg, bg)] * (columns - len(cells))
        screen.append(cells[:columns])
    while len(screen) < rows:
        screen.append([(" ",) + Pen().colours()] * columns)
    return screen


# Frame characters: the weight of their arms (left, right, up, down),
# 1 a single line and 2 a double one.
FRAMES = {}


def _frames():
    table = {
        "─": "1100", "│": "0011", "┌": "0101", "┐": "1001", "└": "0110", "┘": "1010",
        "├": "0111", "┤": "1011", "┬": "1101", "┴": "1110", "┼": "1111",
        "═": "2200", "║": "0022", "╔": "0202", "╗": "2002", "╚": "0220", "╝": "2020",
        "╠": "0222", "╣": "2022", "╦": "2202", "╩": "2220", "╬": "2222",
        "╒": "0201", "╓": "0102", "╕": "2001", "╖": "1002", "╘": "0210", "╙": "0120",
        "╛": "2010", "╜": "1020", "╞": "0211", "╟": "0122", "╡": "2011", "╢": "1022",
        "╤": "2201", "╥": "1102", "╧": "2210", "╨": "1120", "╪": "2211", "╫": "1122",
    }
    for ch, arms in table.items():
        FRAMES[ch] = tuple(int(a) for a in arms)


_frames()

# Block characters: the part of the cell they fill, as fractions
# (left, top, right, bottom), or a shade.
BLOCKS = {
    "█": (0, 0, 1, 1), "▀": (0, 0, 1, 0.5), "▄": (0, 0.5, 1, 1),
    "▌": (0, 0, 0.5, 1), "▐": (0.5, 0, 1, 1),
}
SHADES = {"░": 0.25, "▒": 0.5, "▓": 0.75}


def draw_frame(draw, x, y, w, h, arms, colour):
    """Draws a frame character from its arms, so that single and double
    lines of neighbouring cells join: a double arm is two lines, each of
    which runs to the line of the crossing arm it meets."""
    left, right, up, down = arms
    cx, cy = x + w // 2, y + h // 2
    t = max(1, round(w / 6))  # a line's thickness
    d = t + 1                 # a double line's two lines lie d from the middle

    def span(centre):
        return centre - t // 2, centre - t // 2 + t - 1

    horizontal = max(left, right)
    vertical = max(up, down)
    # Horizontal arms.
    for side, weight in ((-1, left), (1, right)):
        if weight == 0:
            continue
        edge = x if side < 0 else x + w - 1
        offsets = [0] if weight == 1 else [-d, d]
        for oy in offsets:
            if vertical == 2:
                if weight == 2:
                    # The line on the side of a vertical arm stops at that
                    # arm's near line; the other runs to its far line.
                    arm = up if oy < 0 else down
                    end = cx + side * d if arm else cx - side * d
                else:
                    end = cx + side * d if (up and down) else cx - side * d
            else:
                end = cx
            y0, y1 = span(cy + oy)
            # The line covers the whole thickness of the line it ends on.
            x0, x1 = (edge, span(end)[1]) if side < 0 else (span(end)[0], edge)
            draw.rectangle([x0, y0, x1, y1], fill=colour)
    # Vertical arms.
    for side, weight in ((-1, up), (1, down)):
        if weight == 0:
            continue
        edge = y if side < 0 else y + h - 1
        offsets = [0] if weight == 1 else [-d, d]
        for ox in offsets:
            if horizontal == 2:
                if weight == 2:
                    arm = left if ox < 0 else right
                    end = cy + side * d if arm else cy - side * d
                else:
                    end = cy + side * d if (left and right) else cy - side * d
            else:
                end = cy
            x0, x1 = span(cx + ox)
            y0, y1 = (edge, span(end)[1]) if side < 0 else (span(end)[0], edge)
            draw.rectangle([x0, y0, x1, y1], fill=colour)


def glyph_signature(font, ch):
    mask = font.getmask(ch)
    return mask.size, Image.Image()._new(mask).tobytes()


def has_glyph(font, ch, missing):
    return glyph_signature(font, ch) != missing


def render(screen, path):
    font = ImageFont.truetype(FONT, FONT_SIZE)
    bold = ImageFont.truetype(BOLD_FONT, FONT_SIZE)
    fallback = ImageFont.truetype(FALLBACK_FONT, FONT_SIZE)
    ascent, descent = font.getmetrics()
    w = round(font.getlength("M"))
    h = ascent + descent
    missing = glyph_signature(font, "\U0010fffd")
    columns = len(screen[0])
    image = Image.new("RGB", (w * columns, h * len(screen)), PALETTE[DEFAULT_BG])
    draw = ImageDraw.Draw(image)
    for r, cells in enumerate(screen):
        for c, (ch, fg, bg) in enumerate(cells):
            x, y = c * w, r * h
            draw.rectangle([x, y, x + w - 1, y + h - 1], fill=bg)
            base = ch[0]
            if base == " ":
                continue
            if base in FRAMES:
                draw_frame(draw, x, y, w, h, FRAMES[base], fg)
            elif base in BLOCKS:
                l, t, rr, b = BLOCKS[base]
                draw.rectangle([x + round(l * w), y + round(t * h), x + round(rr * w) - 1,
                                y + round(b * h) - 1], fill=fg)
            elif base in SHADES:
                mix = SHADES[base]
                shade = tuple(round(bg[i] + (fg[i] - bg[i]) * mix) for i in range(3))
                draw.rectangle([x, y, x + w - 1, y + h - 1], fill=shade)
            elif base == "■":
                side = w // 2
                draw.rectangle([x + (w - side) // 2, y + (h - side) // 2,
                                x + (w - side) // 2 + side - 1, y + (h - side) // 2 + side - 1], fill=fg)
            else:
                f = font if has_glyph(font, base, missing) else fallback
                if f is font and fg in (PALETTE[15], PALETTE[11], PALETTE[14]):
                    f = bold
                # Each glyph is centred in its cell, so that a wider glyph of
                # the fallback font stays within it.
                left = x + (w - f.getlength(ch)) / 2
                draw.text((left, y), ch, font=f, fill=fg)
    image.save(path, optimize=True)


def main():
    parser = argparse.ArgumentParser(description="Draws a tmux capture (capture-pane -e -p) as a PNG.")
    parser.add_argument("capture")
    parser.add_argument("picture")
    parser.add_argument("--columns", type=int, default=80)
    parser.add_argument("--rows", type=int, default=25)
    args = parser.parse_args()
    with open(args.capture, encoding="utf-8", errors="replace") as f:
        capture = f.read()
    if capture.endswith("\n"):
        capture = capture[:-1]
    render(parse(capture, args.columns, args.rows), args.picture)
    return 0


if __name__ == "__main__":
    sys.exit(main())
