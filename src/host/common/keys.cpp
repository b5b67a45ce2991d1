// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// BIOS character and scan codes of the keys the reader knows, and of a PC keyboard's keys.
#include "host/common/keys.h"

#include "pc/machine.h"
#include "platform/quote.h"

#include <array>
#include <cctype>
#include <sstream>

namespace host {
namespace {
// Per key: its name, and plain, Shift, Ctrl, Alt as scan << 8 | character; 0 = no code from
// INT 16h AH=00h. In the order of enum Key.
struct KeyRow {
  // Repeats the row's own index as an enum value, so that TableInEnumOrder can check the row's
  // place and KeyNamed can return it.
  Key key;
  std::string_view name;
  std::uint16_t plain, shift, ctrl, alt;
};
constexpr std::array<KeyRow, kKeyCount> kKeyTable = {{
    {Key::kEnter, "Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {Key::kEscape, "Esc", 0x011B, 0x011B, 0x011B, 0},
    {Key::kBackspace, "Backspace", 0x0E08, 0x0E08, 0x0E7F, 0},
    {Key::kTab, "Tab", 0x0F09, 0x0F00, 0, 0},
    {Key::kUp, "Up", 0x4800, 0x4800, 0, 0},
    {Key::kDown, "Down", 0x5000, 0x5000, 0, 0},
    {Key::kLeft, "Left", 0x4B00, 0x4B00, 0x7300, 0},
    {Key::kRight, "Right", 0x4D00, 0x4D00, 0x7400, 0},
    {Key::kPageUp, "PgUp", 0x4900, 0x4900, 0x8400, 0},
    {Key::kPageDown, "PgDn", 0x5100, 0x5100, 0x7600, 0},
    {Key::kHome, "Home", 0x4700, 0x4700, 0x7700, 0},
    {Key::kEnd, "End", 0x4F00, 0x4F00, 0x7500, 0},
    {Key::kInsert, "Ins", 0x5200, 0x5200, 0, 0},
    {Key::kDelete, "Del", 0x5300, 0x5300, 0, 0},
    {Key::kF1, "F1", 0x3B00, 0x5400, 0x5E00, 0x6800},
    {Key::kF2, "F2", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {Key::kF3, "F3", 0x3D00, 0x5600, 0x6000, 0x6A00},
    {Key::kF4, "F4", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {Key::kF5, "F5", 0x3F00, 0x5800, 0x6200, 0x6C00},
    {Key::kF6, "F6", 0x4000, 0x5900, 0x6300, 0x6D00},
    {Key::kF7, "F7", 0x4100, 0x5A00, 0x6400, 0x6E00},
    {Key::kF8, "F8", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {Key::kF9, "F9", 0x4300, 0x5C00, 0x6600, 0x7000},
    {Key::kF10, "F10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {Key::kF11, "F11", 0, 0, 0, 0},  // enhanced keyboards only
    {Key::kF12, "F12", 0, 0, 0, 0},
}};

// KeyName and BiosKeyFor index the table by enum value, so a row out of place would give another
// key's name and codes; the assertion below turns that into a build error. A row left out is
// caught too: the array's tail is then zero-filled, and key 0 is kEnter, which belongs at index 0.
constexpr bool TableInEnumOrder() {
  for (std::size_t i = 0; i < kKeyTable.size(); ++i) {
    if (static_cast<std::size_t>(kKeyTable[i].key) != i) return false;
  }
  return true;
}
static_assert(TableInEnumOrder());

// Scan codes of the US keyboard's character keys, for ASCII 20h-7Eh.
constexpr std::array<std::uint8_t, 95> kCharacterScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

// The reverse of BiosKey::Word: 0x4900 becomes character 0 with scan 0x49, and 0x1C0D becomes
// character 0x0D with scan 0x1C.
BiosKey FromWord(std::uint16_t word) {
  return BiosKey{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}
}  // namespace

std::string_view KeyName(Key key) { return kKeyTable[static_cast<std::size_t>(key)].name; }

// The match is exact, case included: "PgUp" is found, "pgup" is not.
std::optional<Key> KeyNamed(std::string_view name) {
  for (const KeyRow& row : kKeyTable) {
    if (row.name == name) return row.key;
  }
  return std::nullopt;
}

// A table name wins over the other forms. F11 and F12 are names in the table but have no plain
// code, so they come back as nullopt just as an unknown name does, and ParseKeyScript reports them
// as unknown.
std::optional<BiosKey> KeyByName(std::string_view name) {
  if (auto key = KeyNamed(name)) return BiosKeyFor(*key);
  // A script is split at blanks, so the blank itself needs a word to stand for it.
  if (name == "Space") return CharacterKey(' ');
  // The bounds leave out the blank (32) and DEL (127). With scan 0 the key differs from the one
  // CharacterKey gives, so a scripted b is not equal to the b in Alternatives.
  if (name.size() == 1 && name[0] > 32 && name[0] < 127) {
    return BiosKey{static_cast<std::uint8_t>(name[0]), 0};
  }
  return std::nullopt;
}

// Keys are appended to whatever the vector already holds. On failure those read before the unknown
// name stay in it, so a caller must look at the result before using them. An empty or blank text
// succeeds and adds nothing.
bool ParseKeyScript(std::string_view text, std::vector<BiosKey>& keys, std::string& error) {
  std::istringstream words{std::string(text)};
  std::string word;
  while (words >> word) {
    auto key = KeyByName(word);
    if (!key) {
      error = "unknown key name " + platform::Quote(word);
      return false;
    }
    keys.push_back(*key);
  }
  return true;
}

// One modifier alone picks the column: Alt+Shift+F1 gives the Alt code 0x6800. There is no falling
// back to another column, so Ctrl+Up, whose ctrl entry is 0, gives nullopt. Without modifiers only
// F11 and F12 lack a code, which is why WithAlternatives and PressEscapeToEnd may dereference the
// result for their keys.
std::optional<BiosKey> BiosKeyFor(Key key, Modifiers modifiers) {
  const KeyRow& codes = kKeyTable[static_cast<std::size_t>(key)];
  // The BIOS looks at Alt first, then Ctrl, then Shift.
  const std::uint16_t word = modifiers.alt    ? codes.alt
                             : modifiers.ctrl ? codes.ctrl
                             : modifiers.shift ? codes.shift
                                               : codes.plain;
  if (word == 0) return std::nullopt;
  return FromWord(word);
}

// The scan table starts at 20h, hence the subtraction: 'A' (41h) reads entry 21h, scan 0x1E.
BiosKey CharacterKey(std::uint8_t code) {
  if (code >= 0x20 && code <= 0x7E) return BiosKey{code, kCharacterScan[code - 0x20]};
  return BiosKey{code, 0};
}

std::optional<BiosKey> ControlLetterKey(char letter) {
  // The cast matters: isalpha and tolower are undefined for a negative char other than EOF.
  if (!std::isalpha(static_cast<unsigned char>(letter))) return std::nullopt;
  const auto lower = static_cast<std::uint8_t>(std::tolower(static_cast<unsigned char>(letter)));
  // Both cases give the same key: 'C' and 'c' become character 3 with scan 0x2E.
  return BiosKey{static_cast<std::uint8_t>(lower - 'a' + 1), kCharacterScan[lower - 0x20]};
}

std::optional<BiosKey> AltCharacterKey(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (std::isalpha(u)) {
    return BiosKey{0, kCharacterScan[std::tolower(u) - 0x20]};
  }
  // Alt with the digit row gives 78h-81h (1..9, 0).
  if (u >= '1' && u <= '9') return BiosKey{0, static_cast<std::uint8_t>(0x78 + (u - '1'))};
  // 0 stands after 9 on the digit row but before 1 in ASCII, so the formula above, which ends at
  // 80h for 9, cannot cover it.
  if (u == '0') return BiosKey{0, 0x81};
  return std::nullopt;
}

// Built at the first call and kept, so the reference stays valid for later callers.
// AltCharacterKey has a value for each digit, so dereferencing it here is sound.
const std::vector<Alternative>& Alternatives() {
  static const std::vector<Alternative> alternatives = {
      {"Space", CharacterKey(' '), Key::kPageDown},
      {"b", CharacterKey('b'), Key::kPageUp},
      {"Alt+1", *AltCharacterKey('1'), Key::kF1},
      {"Alt+2", *AltCharacterKey('2'), Key::kF2},
      {"Alt+3", *AltCharacterKey('3'), Key::kF3},
  };
  return alternatives;
}

// Character and scan must both match: b with scan 0x30 becomes PgUp, while B, or b with scan 0,
// passes unchanged. The result is not looked up again, so alternatives do not chain.
BiosKey WithAlternatives(BiosKey key) {
  for (const Alternative& alternative : Alternatives()) {
    if (alternative.from == key) return *BiosKeyFor(alternative.to);
  }
  return key;
}

// The key goes in as given; alternatives have to be applied before this call.
bool PressKey(pc::Machine& machine, BiosKey key) {
  return machine.PushKey(key.character, key.scan);
}

void PressEscapeToEnd(pc::Machine& machine) {
  // The check keeps repeated calls from filling the buffer with Escapes: another goes in only
  // after the program has taken what was waiting.
  if (machine.KeysWaiting() == 0) PressKey(machine, *BiosKeyFor(Key::kEscape));
}

}  // namespace host
