// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// BIOS codes of keys: the 83-key service's table, characters, and what the window host makes of
// its keyboard's keys (the terminal's: terminal_input_test.cpp).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/common/keys.h"
#include "pc/machine.h"

#ifdef VORNAKLE_HAVE_SDL
#include "host/window/window_host.h"
#endif

namespace host {
namespace {

// Packs a key as the BIOS returns it, scan code in the high byte and character in the low, so scan
// 0x1C with character 0x0D is 0x1C0D. An empty optional becomes 0, which lets the tables below
// state "no code" as a plain number. The tests take keys from every source through this form:
// named keys with modifiers, characters, scripts, laptop alternatives and, where SDL is built in,
// window events. One test then follows keys into the machine's buffer.
std::uint16_t Word(const std::optional<BiosKey>& key) {
  return key ? static_cast<std::uint16_t>(key->scan << 8 | key->character) : 0;
}

struct KeyCase {
  Key key;
  Modifiers modifiers;
  std::uint16_t expected;  // 0: the service gives no code
};

class BiosKeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(BiosKeyTable, GivesTheCodeOfInt16Function0) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(Word(BiosKeyFor(c.key, c.modifiers)), c.expected);
}

// The flags are positional: Shift, Ctrl, Alt. Reordering the fields of Modifiers would silently
// change what these mean.
constexpr Modifiers kNone{};
constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, true, false};
constexpr Modifiers kAlt{false, false, true};
constexpr Modifiers kCtrlAlt{false, true, true};

// Function keys have a separate run of codes for each modifier, so the key's offset carries over:
// F1 is 0x3B plain, 0x54 with Shift and 0x5E with Ctrl, and F3 with Alt is 0x68 + 2 = 0x6A. In the
// Ctrl+Alt case F2 gives 0x69 from Alt's run; Ctrl's would have given 0x5F.
INSTANTIATE_TEST_SUITE_P(
    Keys, BiosKeyTable,
    testing::Values(
        // The reader's keys.
        KeyCase{Key::kEnter, kNone, 0x1C0D}, KeyCase{Key::kEscape, kNone, 0x011B},
        KeyCase{Key::kUp, kNone, 0x4800}, KeyCase{Key::kDown, kNone, 0x5000},
        KeyCase{Key::kLeft, kNone, 0x4B00}, KeyCase{Key::kRight, kNone, 0x4D00},
        KeyCase{Key::kPageUp, kNone, 0x4900}, KeyCase{Key::kPageDown, kNone, 0x5100},
        KeyCase{Key::kHome, kNone, 0x4700}, KeyCase{Key::kEnd, kNone, 0x4F00},
        KeyCase{Key::kF1, kNone, 0x3B00}, KeyCase{Key::kF2, kNone, 0x3C00},
        KeyCase{Key::kF3, kNone, 0x3D00},
        // Modifiers as the BIOS reports them.
        KeyCase{Key::kEnter, kCtrl, 0x1C0A}, KeyCase{Key::kF1, kShift, 0x5400},
        KeyCase{Key::kF1, kCtrl, 0x5E00}, KeyCase{Key::kF3, kAlt, 0x6A00},
        KeyCase{Key::kF10, kAlt, 0x7100}, KeyCase{Key::kLeft, kCtrl, 0x7300},
        KeyCase{Key::kPageDown, kCtrl, 0x7600}, KeyCase{Key::kHome, kCtrl, 0x7700},
        KeyCase{Key::kBackspace, kNone, 0x0E08}, KeyCase{Key::kTab, kShift, 0x0F00},
        // Alt is looked at before Ctrl.
        KeyCase{Key::kF2, kCtrlAlt, 0x6900},
        // Codes only the enhanced service has are dropped.
        KeyCase{Key::kF11, kNone, 0}, KeyCase{Key::kF12, kShift, 0},
        KeyCase{Key::kUp, kCtrl, 0}, KeyCase{Key::kEscape, kAlt, 0},
        KeyCase{Key::kEnter, kAlt, 0}));

// Shift shows only in the character: '1' and '!' share scan code 0x02, and 'a' and 'A' share 0x1E.
TEST(CharacterKeys, CarryTheScanCodeOfTheirUsKey) {
  EXPECT_EQ(Word(CharacterKey(' ')), 0x3920);
  EXPECT_EQ(Word(CharacterKey('a')), 0x1E61);
  EXPECT_EQ(Word(CharacterKey('A')), 0x1E41);
  EXPECT_EQ(Word(CharacterKey('1')), 0x0231);
  EXPECT_EQ(Word(CharacterKey('!')), 0x0221);
  EXPECT_EQ(Word(CharacterKey('0')), 0x0B30);
  EXPECT_EQ(Word(CharacterKey('/')), 0x352F);
  EXPECT_EQ(Word(CharacterKey('~')), 0x297E);
  // A character with no key of its own comes with scan code 0, as Alt and the keypad type it.
  EXPECT_EQ(Word(CharacterKey(0x82)), 0x0082);
}

// With Ctrl the low byte is the letter's place in the alphabet, whatever its case: 'c' gives 3 and
// 'Z' gives 26, or 0x1A. With Alt the character is 0 and letters keep their scan code, but digits
// have codes of their own, from 0x78 for '1' up to 0x81 for '0', which comes last as on the
// keyboard.
TEST(CharacterKeys, ControlAndAltLetters) {
  EXPECT_EQ(Word(ControlLetterKey('c')), 0x2E03);
  EXPECT_EQ(Word(ControlLetterKey('Z')), 0x2C1A);
  EXPECT_FALSE(ControlLetterKey('1'));
  EXPECT_EQ(Word(AltCharacterKey('x')), 0x2D00);
  EXPECT_EQ(Word(AltCharacterKey('1')), 0x7800);
  EXPECT_EQ(Word(AltCharacterKey('0')), 0x8100);
  EXPECT_FALSE(AltCharacterKey('['));
}

TEST(KeyScripts, NamesAndSingleCharacters) {
  std::vector<BiosKey> keys;
  std::string error;
  // The double space must not produce an empty word, or the count of five below would fail.
  ASSERT_TRUE(ParseKeyScript("Down  Enter PgDn Esc x", keys, error));
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(Word(keys[0]), 0x5000);
  EXPECT_EQ(Word(keys[1]), 0x1C0D);
  EXPECT_EQ(Word(keys[2]), 0x5100);
  EXPECT_EQ(Word(keys[3]), 0x011B);
  EXPECT_EQ(keys[4].character, 'x');
  keys.clear();
  EXPECT_FALSE(ParseKeyScript("Down Sideways", keys, error));
  // The message has to quote the word that was not understood, so a long script can be corrected.
  EXPECT_NE(error.find("Sideways"), std::string::npos);
}

TEST(KeyNames, EveryKeyHasOneNameThatFindsIt) {
  // The cast relies on the values of Key running from 0 to kKeyCount - 1 without gaps.
  for (int i = 0; i < kKeyCount; ++i) {
    const auto key = static_cast<Key>(i);
    const std::string_view name = KeyName(key);
    EXPECT_FALSE(name.empty());
    // The round trip also proves the names distinct: if two keys shared one, the lookup could
    // return only one of them.
    EXPECT_EQ(KeyNamed(name), key) << name;
    // Keys without a plain code, such as F12, are skipped here; the last check below covers that
    // case.
    if (auto code = BiosKeyFor(key)) {
      EXPECT_EQ(KeyByName(name), code) << name;
    }
  }
  EXPECT_EQ(Word(KeyByName("PgDn")), 0x5100);
  EXPECT_EQ(Word(KeyByName("Esc")), 0x011B);
  EXPECT_EQ(Word(KeyByName("Space")), 0x3920);
  // Names must match exactly: "Esc" is the key's name, and the longer word finds nothing.
  EXPECT_FALSE(KeyNamed("Escape"));
  EXPECT_FALSE(KeyByName("F12"));  // no code from the 83-key service
}

// An alternative is matched on the whole code, not on the character alone. Space with its scan
// code 0x39 becomes PgDn, while a space with scan code 0 stays 0x0020; likewise 'b' becomes PgUp
// but 'B' is left as it is.
TEST(LaptopAlternatives, ReachTheProgramAsTheKeysTheyStandFor) {
  struct Case {
    BiosKey typed;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {CharacterKey(' '), 0x5100},       {CharacterKey('b'), 0x4900},
      {*AltCharacterKey('1'), 0x3B00},   {*AltCharacterKey('2'), 0x3C00},
      {*AltCharacterKey('3'), 0x3D00},
      // Everything else is itself.
      {CharacterKey('B'), 0x3042},       {*AltCharacterKey('4'), 0x7B00},
      {*BiosKeyFor(Key::kDown), 0x5000}, {BiosKey{' ', 0}, 0x0020},
  };
  for (const Case& c : cases) EXPECT_EQ(WithAlternatives(c.typed).Word(), c.expected);
  // Matches the five replaced keys in the first rows above, so an added alternative needs a case
  // there too.
  EXPECT_EQ(Alternatives().size(), 5u);
}

TEST(PressingKeys, AKeyThatFindsTheBufferFullIsDropped) {
  pc::Machine machine;
  // Fills the buffer to exactly its capacity, so the Escape that follows is the first key refused.
  for (int i = 0; i < pc::kKeyBufferSize; ++i) {
    EXPECT_TRUE(PressKey(machine, CharacterKey(static_cast<std::uint8_t>('a' + i))));
  }
  EXPECT_FALSE(PressKey(machine, *BiosKeyFor(Key::kEscape)));
  EXPECT_EQ(machine.KeysWaiting(), pc::kKeyBufferSize);
  // Escape to end goes only into an empty buffer, once.
  PressEscapeToEnd(machine);
  EXPECT_EQ(machine.KeysWaiting(), pc::kKeyBufferSize);
  while (machine.KeyAvailable()) machine.PopKey();
  PressEscapeToEnd(machine);
  // The Escape from the first call is still waiting, so this call finds the buffer occupied and
  // adds nothing.
  PressEscapeToEnd(machine);
  ASSERT_EQ(machine.KeysWaiting(), 1);
  EXPECT_EQ(machine.PopKey(), 0x011B);
}

#ifdef VORNAKLE_HAVE_SDL
// An expected value of 0 means that the key press itself yields no BIOS code.
struct SdlCase {
  SDL_Keycode sym;
  Uint16 mod;
  std::uint16_t expected;
};

class SdlKeys : public testing::TestWithParam<SdlCase> {};

TEST_P(SdlKeys, BecomeBiosCodes) {
  const SdlCase& c = GetParam();
  EXPECT_EQ(Word(SdlKeyToBios(c.sym, c.mod)), c.expected);
}

// SDL tells left modifiers from right ones, hence the sided masks in the cases. Keypad 8 gives
// Up's 0x4800 only while Num Lock is off; were it to give a code with Num Lock on as well, one
// press would arrive both as a cursor key and as a typed digit.
INSTANTIATE_TEST_SUITE_P(
    Window, SdlKeys,
    testing::Values(
        SdlCase{SDLK_RETURN, KMOD_NONE, 0x1C0D}, SdlCase{SDLK_KP_ENTER, KMOD_NONE, 0x1C0D},
        SdlCase{SDLK_ESCAPE, KMOD_NONE, 0x011B}, SdlCase{SDLK_UP, KMOD_NONE, 0x4800},
        SdlCase{SDLK_PAGEDOWN, KMOD_NONE, 0x5100}, SdlCase{SDLK_END, KMOD_NONE, 0x4F00},
        SdlCase{SDLK_F3, KMOD_NONE, 0x3D00}, SdlCase{SDLK_F1, KMOD_LSHIFT, 0x5400},
        SdlCase{SDLK_LEFT, KMOD_RCTRL, 0x7300},
        // The keypad's cursor keys with Num Lock off; with it on they type digits (text).
        SdlCase{SDLK_KP_8, KMOD_NONE, 0x4800}, SdlCase{SDLK_KP_3, KMOD_NONE, 0x5100},
        SdlCase{SDLK_KP_7, KMOD_NONE, 0x4700}, SdlCase{SDLK_KP_8, KMOD_NUM, 0},
        // Characters come from text events, except with Ctrl or Alt.
        SdlCase{SDLK_a, KMOD_NONE, 0}, SdlCase{SDLK_c, KMOD_LCTRL, 0x2E03},
        SdlCase{SDLK_x, KMOD_LALT, 0x2D00}, SdlCase{SDLK_F12, KMOD_NONE, 0}));
#endif

}  // namespace
}  // namespace host
