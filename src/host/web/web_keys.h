// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Keys of a web page: a KeyboardEvent (its layout-free `code`, its typed `key`, the modifiers)
// or a button of the page's key bar, turned into the BIOS code the program reads.
#pragma once
#include <optional>
#include <string_view>

#include "host/common/keys.h"

namespace host {

// The code a key press in the browser makes: the named keys by their `code` (Enter, Escape, the
// cursor block, F1-F10, the keypad's cursor keys when Num Lock is off), Ctrl and Alt with a
// letter or digit, and typed characters that the PC code page has. nullopt for keys that make
// none (Shift alone, F11, a character outside the code page).
std::optional<BiosKey> BrowserKeyToBios(std::string_view code, std::string_view key,
                                        Modifiers modifiers);

}  // namespace host
