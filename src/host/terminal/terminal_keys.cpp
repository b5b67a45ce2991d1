// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// curses key codes and characters to BIOS codes.
#include "host/terminal/terminal_keys.h"

#include <curses.h>

#include "pc/cp437.h"

namespace host {
namespace {

// Turns what curses reports, a key code or a character, into BIOS keys. TerminalKeyToBios sends
// key codes to CursesKey, which tries the run-time Ctrl+cursor codes, then curses' fixed codes,
// then the function keys; characters are tried as editing keys, control letters and code page 437
// in turn. KeypadApplicationKey stands apart and maps the letter of a keypad sequence. No state is
// kept between calls, and nullopt means that no key was found.
std::optional<BiosKey> CursesKey(int code, const ControlCursorKeys& control) {
  const Modifiers ctrl{false, true, false};
  const Modifiers shift{true, false, false};
  // A field of 0 marks a key the terminal lacks, so a code of 0 must not be compared with them.
  // The codes are known only at run time and so cannot be case labels below.
  if (code != 0) {
    if (code == control.left) return BiosKeyFor(Key::kLeft, ctrl);
    if (code == control.right) return BiosKeyFor(Key::kRight, ctrl);
    if (code == control.home) return BiosKeyFor(Key::kHome, ctrl);
    if (code == control.end) return BiosKeyFor(Key::kEnd, ctrl);
    if (code == control.pageUp) return BiosKeyFor(Key::kPageUp, ctrl);
    if (code == control.pageDown) return BiosKeyFor(Key::kPageDown, ctrl);
  }
  switch (code) {
    case KEY_UP: return BiosKeyFor(Key::kUp);
    case KEY_DOWN: return BiosKeyFor(Key::kDown);
    case KEY_LEFT: return BiosKeyFor(Key::kLeft);
    case KEY_RIGHT: return BiosKeyFor(Key::kRight);
    case KEY_PPAGE: case KEY_A3: return BiosKeyFor(Key::kPageUp);
    case KEY_NPAGE: case KEY_C3: return BiosKeyFor(Key::kPageDown);
    case KEY_HOME: case KEY_A1: return BiosKeyFor(Key::kHome);
    case KEY_END: case KEY_C1: return BiosKeyFor(Key::kEnd);
    case KEY_IC: return BiosKeyFor(Key::kInsert);
    case KEY_DC: return BiosKeyFor(Key::kDelete);
    case KEY_ENTER: return BiosKeyFor(Key::kEnter);
    case KEY_BACKSPACE: return BiosKeyFor(Key::kBackspace);
    case KEY_BTAB: return BiosKeyFor(Key::kTab, shift);
    case KEY_SLEFT: return BiosKeyFor(Key::kLeft, shift);
    case KEY_SRIGHT: return BiosKeyFor(Key::kRight, shift);
    case KEY_SHOME: return BiosKeyFor(Key::kHome, shift);
    case KEY_SEND: return BiosKeyFor(Key::kEnd, shift);
    case KEY_SPREVIOUS: return BiosKeyFor(Key::kPageUp, shift);
    case KEY_SNEXT: return BiosKeyFor(Key::kPageDown, shift);
    default: break;
  }
  // Function keys: terminfo numbers Shift+F1-F12 as F13-F24 and Ctrl+F1-F12 as F25-F36.
  if (code >= KEY_F(1) && code <= KEY_F(36)) {
    // KEY_F(14) gives n = 13: 13 / 12 is 1, so Shift, and 13 % 12 is 1, so F2. The cast needs kF1
    // to kF12 to be consecutive in Key.
    const int n = code - KEY_F(1);
    const Modifiers modifiers{n / 12 == 1, n / 12 == 2, false};
    return BiosKeyFor(static_cast<Key>(static_cast<int>(Key::kF1) + n % 12), modifiers);
  }
  return std::nullopt;
}

}  // namespace

std::optional<BiosKey> TerminalKeyToBios(bool isKeyCode, std::uint32_t value,
                                         const ControlCursorKeys& control) {
  if (isKeyCode) return CursesKey(static_cast<int>(value), control);
  // These come before the control letters because 8, 9, 10 and 13 also lie in 1-26: Ctrl+H,
  // Ctrl+I, Ctrl+J and Ctrl+M arrive as the same bytes and are read as Backspace, Tab and Enter.
  switch (value) {
    case '\r': case '\n': return BiosKeyFor(Key::kEnter);
    case 27: return BiosKeyFor(Key::kEscape);
    case 8: case 127: return BiosKeyFor(Key::kBackspace);
    case '\t': return BiosKeyFor(Key::kTab);
    default: break;
  }
  // 3 becomes 'c', for Ctrl+C. What is left below 32 after this, 0 and 28-31, gives no key.
  if (value >= 1 && value <= 26) return ControlLetterKey(static_cast<char>('a' + value - 1));
  if (value < 32) return std::nullopt;
  const int code = pc::UnicodeToCp437(static_cast<char32_t>(value));
  if (code <= 0) return std::nullopt;
  return CharacterKey(static_cast<std::uint8_t>(code));
}

std::optional<BiosKey> KeypadApplicationKey(char letter) {
  switch (letter) {
    case 'x': return BiosKeyFor(Key::kUp);        // 8
    case 'r': return BiosKeyFor(Key::kDown);      // 2
    case 't': return BiosKeyFor(Key::kLeft);      // 4
    case 'v': return BiosKeyFor(Key::kRight);     // 6
    case 'w': return BiosKeyFor(Key::kHome);      // 7
    case 'q': return BiosKeyFor(Key::kEnd);       // 1
    case 'y': return BiosKeyFor(Key::kPageUp);    // 9
    case 's': return BiosKeyFor(Key::kPageDown);  // 3
    case 'p': return BiosKeyFor(Key::kInsert);    // 0
    case 'n': return BiosKeyFor(Key::kDelete);    // .
    case 'M': return BiosKeyFor(Key::kEnter);
    default: return std::nullopt;
  }
}

}  // namespace host
