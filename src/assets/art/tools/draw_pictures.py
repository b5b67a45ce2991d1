#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
"""Draws the first version of the reader's two screen pictures, main_image.bin (screen rows
1-23) and panel_image.bin (screen rows 19-24), by Ferrite.

    python3 draw_pictures.py OUTDIR

Each file is BIN (character, attribute per cell, 80 columns) followed by a SAUCE record that
tells art editors (PabloDraw, Moebius) and viewers (ansilove) its width, so either the files or
this script can be edited. Only block characters, text and the code page's box pieces are used,
so the pictures read the same in the standard character set and in the issue's own.
Colours: 2 green, 10 light green, 7 light grey, 8 dark grey, always on black.
"""
import os
import struct
import sys

GREEN, LIGHT_GREEN, GREY, DARK_GREY = 2, 10, 7, 8
BLANK = 0x20
FULL, LOWER, UPPER, LEFT, RIGHT = 0xDB, 0xDC, 0xDF, 0xDD, 0xDE

# The PC's graphic characters below 20h, by the Unicode shape they show.
GRAPHIC = {'↑': 0x18, '↓': 0x19, '→': 0x1A, '←': 0x1B, '♪': 0x0D, '♫': 0x0E, '•': 0x07,
           '►': 0x10, '◄': 0x11, '▲': 0x1E, '▼': 0x1F, '↕': 0x12, '▬': 0x16}


def cp437(text):
    out = []
    for ch in text:
        if ch in GRAPHIC:
            out.append(GRAPHIC[ch])
        else:
            out.append(ch.encode('cp437')[0])
    return out


class Picture:
    """Cells addressed by screen column and row (1-based), as the reader's screen is."""

    def __init__(self, first_row, rows):
        self.first_row = first_row
        self.rows = rows
        self.cells = [[(BLANK, GREY) for _ in range(80)] for _ in range(rows)]

    def put(self, col, row, code, colour):
        r = row - self.first_row
        if not (0 <= r < self.rows and 1 <= col <= 80):
            raise ValueError("cell (%d, %d) is outside the picture" % (col, row))
        self.cells[r][col - 1] = (code, colour)

    def text(self, col, row, text, colour):
        for i, code in enumerate(cp437(text)):
            self.put(col + i, row, code, colour)

    def right_text(self, last_col, row, text, colour):
        self.text(last_col - len(text) + 1, row, text, colour)

    def fill(self, col1, col2, row, code, colour):
        for col in range(col1, col2 + 1):
            self.put(col, row, code, colour)

    def pixels(self, col, row, bitmap, colour_of_row):
        """Draws a bitmap of half-cell pixels ('#' lit) from cell (col, row): each cell shows
        two pixels, one above the other, as a block character. colour_of_row(cellRow) gives
        the colour."""
        height = len(bitmap)

        def lit(x, y):
            return y < height and x < len(bitmap[y]) and bitmap[y][x] == '#'

        for cy in range((height + 1) // 2):
            for x in range(max(len(line) for line in bitmap)):
                top, bottom = lit(x, 2 * cy), lit(x, 2 * cy + 1)
                if top or bottom:
                    code = FULL if top and bottom else UPPER if top else LOWER
                    self.put(col + x, row + cy, code, colour_of_row(cy))

    def bytes(self):
        return bytes(b for line in self.cells for cell in line for b in cell)


def sauce(title, size):
    """A SAUCE record for 80-column binary text in the VGA font with 9-dot cells."""
    def field(text, length):
        return text.encode('ascii').ljust(length, b' ')
    record = (b'SAUCE' + b'00' + field(title, 35) + field('Ferrite', 20) + field('Vornakle', 20) +
              b'19930101' + struct.pack('<I', size) + bytes([5, 40]) + struct.pack('<4H', 0, 0, 0, 0) +
              bytes([0, 0x0C]) + b'IBM VGA'.ljust(22, b'\0'))
    assert len(record) == 128
    return b'\x1a' + record


def join_letters(letters, gap=1):
    height = max(len(l) for l in letters)
    rows = []
    for y in range(height):
        rows.append((' ' * gap).join(l[y] if y < len(l) else ' ' * len(l[0]) for l in letters))
    return [r.replace(' ', '.') for r in rows]


# Big letters of the main screen's logo: ten half-cell pixels high, one pixel strokes.
BIG = {
    'V': "#...# #...# #...# #...# #...# #...# #...# .#.#. .#.#. ..#..",
    'O': ".###. #...# #...# #...# #...# #...# #...# #...# #...# .###.",
    'R': "####. #...# #...# #...# ####. #.#.. #..#. #...# #...# #...#",
    'N': "#...# ##..# ##..# #.#.# #.#.# #..## #..## #...# #...# #...#",
    'A': ".###. #...# #...# #...# ##### #...# #...# #...# #...# #...#",
    'K': "#...# #..#. #.#.. ##... #.... ##... #.#.. #..#. #...# #...#",
    'L': "#... #... #... #... #... #... #... #... #... ####",
    'E': "#### #... #... #... ###. #... #... #... #... ####",
}


# The panel's letters: eight pixels high.
SMALL = {
    'V': "#...# #...# #...# #...# #...# #...# .#.#. ..#..",
    'O': ".###. #...# #...# #...# #...# #...# #...# .###.",
    'R': "####. #...# #...# ####. #.#.. #..#. #...# #...#",
    'N': "#...# ##..# ##..# #.#.# #.#.# #..## #..## #...#",
    'A': ".###. #...# #...# ##### #...# #...# #...# #...#",
    'K': "#...# #..#. #.#.. ##... ##... #.#.. #..#. #...#",
    'L': "#... #... #... #... #... #... #... ####",
    'E': "#### #... #... ###. #... #... #... ####",
    '0': ".###. #...# #..## #.#.# #.#.# ##..# #...# .###.",
    'h': "#... #... #... ###. #..# #..# #..# #..#",
}


def big_word(word, table):
    return join_letters([table[c].split() for c in word])


def draw_main():
    p = Picture(1, 23)
    # Row 1: the top rule.
    for col in range(1, 81):
        d = abs(col - 40.5)
        p.put(col, 1, 0xC4, GREEN if d < 20 else DARK_GREY)

    # The name box (columns 2-15, rows 3-11) in the font's double lines.
    p.text(2, 3, '╔' + '═' * 12 + '╗', GREEN)
    for row in range(4, 11):
        p.text(2, row, '║', GREEN)
        p.text(15, row, '║', GREEN)
    p.text(2, 11, '╚' + '═' * 12 + '╝', GREEN)
    p.text(5, 5, 'VORNAKLE', LIGHT_GREEN)
    p.text(5, 6, '─' * 8, DARK_GREY)
    p.text(5, 7, 'diskmag', GREY)
    p.text(4, 9, 'issue', GREY)
    p.text(11, 9, '00h', LIGHT_GREEN)

    # The logo, rows 3-7, columns 17-61.
    logo = big_word('VORNAKLE', BIG)
    p.pixels(17, 3, logo, lambda r: LIGHT_GREEN if r < 2 else GREEN)

    # The list frame: top edge row 9, bottom edge row 16 over columns 21-53, side pieces in
    # columns 21 and 53 on rows 10-11 and 14-15.
    p.fill(21, 53, 9, LOWER, GREEN)
    p.fill(21, 53, 16, UPPER, GREEN)
    for row in (10, 11, 14, 15):
        p.put(21, row, FULL, GREEN)
        p.put(53, row, FULL, GREEN)
    for row in (12, 13):
        p.put(21, row, RIGHT, DARK_GREY)
        p.put(53, row, LEFT, DARK_GREY)

    # The two marker boxes, columns 55-59; their centres (57, 10) and (57, 15) stay blank.
    for top in (9, 14):
        p.fill(55, 59, top, LOWER, GREEN)
        p.put(55, top + 1, FULL, GREEN)
        p.put(59, top + 1, FULL, GREEN)
        p.fill(55, 59, top + 2, UPPER, GREEN)

    # Key help beside the list.
    p.text(4, 13, '↑↓', LIGHT_GREEN)
    p.text(10, 13, 'choose', GREY)
    p.text(4, 14, 'Enter', LIGHT_GREEN)
    p.text(10, 14, 'read', GREY)
    p.text(4, 15, 'Esc', LIGHT_GREEN)
    p.text(10, 15, 'quit', GREY)

    # The decorative column, columns 63-69: seven level bars, one for each tune.
    heights = [6, 10, 8, 13, 7, 11, 5]
    for i, h in enumerate(heights):
        col = 63 + i
        for k in range(h):
            row = 16 - k
            colour = LIGHT_GREEN if k >= h - 2 else GREEN if k >= 2 else DARK_GREY
            p.put(col, row, LEFT, colour)

    # The crew, right of the column.
    p.text(71, 9, 'crew', LIGHT_GREEN)
    p.text(71, 10, '────', DARK_GREY)
    for i, name in enumerate(['Mox', 'Quill', 'Kestrel', 'Ferrite']):
        p.text(71, 11 + i, name, GREY)

    # The rule, row 18.
    for col in range(1, 81):
        d = abs(col - 40.5)
        colour = LIGHT_GREEN if d < 12 else GREEN if d < 28 else DARK_GREY
        p.put(col, 18, 0xC4, colour)

    # The key legend, rows 20-23, columns 3-28.
    p.text(3, 20, 'keys ', LIGHT_GREEN)
    p.fill(8, 28, 20, 0xC4, DARK_GREY)
    for row, key, what in ((21, 'F1', 'standard font'), (22, 'F2', 'special font'),
                           (23, 'F3', 'another tune')):
        p.text(3, row, key, LIGHT_GREEN)
        p.text(7, row, what, GREY)

    # The motto, rows 20-23, columns 31-77.
    for row in range(20, 24):
        p.put(30, row, 0xB3, DARK_GREY)
    p.text(33, 20, '"Eighty columns, twenty-five rows,', GREY)
    p.text(34, 21, 'nine voices and one floppy disk:', GREY)
    p.text(34, 22, 'all a magazine ever needed."', GREY)
    p.right_text(77, 23, '- Mox, editor', GREEN)
    return p


def draw_panel():
    p = Picture(19, 6)
    # Row 20: a rule with a gap around the viewer's down marker at (40, 20).
    for col in range(1, 81):
        if 38 <= col <= 42:
            continue
        d = abs(col - 40)
        colour = LIGHT_GREEN if d < 10 else GREEN if d < 25 else DARK_GREY
        p.put(col, 20, 0xC4, colour)
    logo = big_word('VORNAKLE', SMALL)
    p.pixels(3, 21, logo, lambda r: LIGHT_GREEN if r < 2 else GREEN)
    number = big_word('00h', SMALL)
    p.pixels(51, 21, number, lambda r: GREEN if r < 2 else DARK_GREY)
    p.text(68, 21, 'diskmag', GREY)
    p.text(68, 23, '↑↓ PgUp PgDn', DARK_GREY)
    p.text(68, 24, 'Home End Esc', DARK_GREY)
    return p


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else '.'
    for name, picture, title in (('main_image.bin', draw_main(), 'Vornakle 00h main screen'),
                                 ('panel_image.bin', draw_panel(), 'Vornakle 00h viewer panel')):
        data = picture.bytes()
        with open(os.path.join(outdir, name), 'wb') as f:
            f.write(data + sauce(title, len(data)))


if __name__ == '__main__':
    main()
