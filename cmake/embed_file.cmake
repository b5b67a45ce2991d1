# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Writes the bytes of IN as a C array named SYMBOL into OUT (run by vornakle_embed).
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" body "${body}")
file(WRITE ${OUT} "/* Generated from ${IN}; do not edit. */\n"
  "const unsigned char ${SYMBOL}[${size} + 1] = {\n${body}0x00};\n"
  "const unsigned long ${SYMBOL}_size = ${size};\n")
