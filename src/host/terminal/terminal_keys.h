// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Keys as curses decodes them from the terminal (terminfo, keypad mode), turned into BIOS codes.
#pragma once
#include <cstdint>
#include <optional>

#include "host/common/keys.h"

namespace host {

// The key codes curses assigns at run time to the terminal's Ctrl+cursor keys (terminfo's
// extended names kLFT5, kRIT5, kHOM5, kEND5, kPRV5, kNXT5); 0 where the terminal has none.
struct ControlCursorKeys {
  int left = 0, right = 0, home = 0, end = 0, pageUp = 0, pageDown = 0;
};

// isKeyCode: get_wch returned KEY_CODE_YES (value is a KEY_ code), else value is a character.
std::optional<BiosKey> TerminalKeyToBios(bool isKeyCode, std::uint32_t value,
                                         const ControlCursorKeys& control = {});

// The keypad in application mode sends Escape, O and a letter; terminfo names only some of
// them. The letter's key as the keypad's cursor key (Num Lock off), e.g. 'x' is 8, Up.
std::optional<BiosKey> KeypadApplicationKey(char letter);

}  // namespace host
