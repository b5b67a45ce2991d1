// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// What the browser host makes of a page's key presses: KeyboardEvent code, key and modifiers.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "host/web/web_keys.h"

namespace host {
namespace {

std::uint16_t Word(const std::optional<BiosKey>& key) {
  return key ? static_cast<std::uint16_t>(key->scan << 8 | key->character) : 0;
}

struct BrowserKeyCase {
  std::string_view code;
  std::string_view key;
  Modifiers modifiers;
  std::uint16_t expected;  // 0: no code reaches the program
};

class BrowserKeys : public testing::TestWithParam<BrowserKeyCase> {};

TEST_P(BrowserKeys, BecomeBiosCodes) {
  const BrowserKeyCase& c = GetParam();
  EXPECT_EQ(Word(BrowserKeyToBios(c.code, c.key, c.modifiers)), c.expected)
      << c.code << " / " << c.key;
}

constexpr Modifiers kNone{};
constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, true, false};
constexpr Modifiers kAlt{false, false, true};

INSTANTIATE_TEST_SUITE_P(
    Table, BrowserKeys,
    testing::Values(
        // The reader's keys, whatever the layout says they type.
        BrowserKeyCase{"Enter", "Enter", kNone, 0x1C0D},
        BrowserKeyCase{"NumpadEnter", "Enter", kNone, 0x1C0D},
        BrowserKeyCase{"Escape", "Escape", kNone, 0x011B},
        BrowserKeyCase{"ArrowUp", "ArrowUp", kNone, 0x4800},
        BrowserKeyCase{"ArrowDown", "ArrowDown", kShift, 0x5000},
        BrowserKeyCase{"PageUp", "PageUp", kNone, 0x4900},
        BrowserKeyCase{"PageDown", "PageDown", kNone, 0x5100},
        BrowserKeyCase{"Home", "Home", kNone, 0x4700},
        BrowserKeyCase{"End", "End", kNone, 0x4F00},
        BrowserKeyCase{"F1", "F1", kNone, 0x3B00},
        BrowserKeyCase{"F2", "F2", kNone, 0x3C00},
        BrowserKeyCase{"F3", "F3", kNone, 0x3D00},
        BrowserKeyCase{"F3", "F3", kShift, 0x5600},
        BrowserKeyCase{"F11", "F11", kNone, 0},
        // The keypad: cursor keys with Num Lock off, digits with it on.
        BrowserKeyCase{"Numpad2", "ArrowDown", kNone, 0x5000},
        BrowserKeyCase{"Numpad9", "PageUp", kNone, 0x4900},
        BrowserKeyCase{"Numpad2", "2", kNone, 0x0332},
        BrowserKeyCase{"Numpad5", "Clear", kNone, 0},
        // Typed characters: the key's character through the code page.
        BrowserKeyCase{"KeyA", "a", kNone, 0x1E61},
        BrowserKeyCase{"KeyQ", "A", kShift, 0x1E41},  // an AZERTY keyboard's A key
        BrowserKeyCase{"Space", " ", kNone, 0x3920},
        BrowserKeyCase{"Semicolon", "\xC3\xA9", kNone, 0x0082},  // e acute, CP437 82h
        BrowserKeyCase{"KeyE", "\xE2\x82\xAC", kAlt, 0x1200},     // AltGr+E: Alt wins
        BrowserKeyCase{"Backquote", "\xE2\x82\xAC", kNone, 0},    // the euro sign: not in CP437
        BrowserKeyCase{"KeyX", "xy", kNone, 0},                   // a dead key's composed pair
        BrowserKeyCase{"ShiftLeft", "Shift", kShift, 0},
        // Ctrl and Alt by the key's place, not by what it types.
        BrowserKeyCase{"KeyC", "c", kCtrl, 0x2E03},
        BrowserKeyCase{"KeyX", "x", kAlt, 0x2D00},
        BrowserKeyCase{"Digit1", "1", kAlt, 0x7800},
        BrowserKeyCase{"Minus", "-", kCtrl, 0}));

}  // namespace
}  // namespace host
