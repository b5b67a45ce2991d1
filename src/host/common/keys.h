// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Keys as the BIOS keyboard services give them (INT 16h AH=00h: scan << 8 | character): one
// table of a PC keyboard's keys with their names (Enter Esc Up Down PgDn F3..., as key scripts,
// the README and the browser's key bar write them) and codes, used by every host; the host-level
// alternatives for keyboards without F-keys or PgUp/PgDn; and the one way a host puts a key into
// the BIOS buffer.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
class Machine;
}

namespace host {

struct BiosKey {
  std::uint8_t character;
  std::uint8_t scan;
  std::uint16_t Word() const { return static_cast<std::uint16_t>(scan << 8 | character); }
  bool operator==(const BiosKey&) const = default;
};

// Keys without a character of their own (or with a fixed one: Enter, Esc, Backspace, Tab).
enum class Key : std::uint8_t {
  kEnter, kEscape, kBackspace, kTab,
  kUp, kDown, kLeft, kRight, kPageUp, kPageDown, kHome, kEnd, kInsert, kDelete,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};
inline constexpr int kKeyCount = static_cast<int>(Key::kF12) + 1;

// The key's name: Enter Esc Backspace Tab Up Down Left Right PgUp PgDn Home End Ins Del F1..F12.
std::string_view KeyName(Key key);
std::optional<Key> KeyNamed(std::string_view name);

// The code of a key name as a script writes it: a name above (unmodified), Space, or one
// printable ASCII character (with scan code 0).
std::optional<BiosKey> KeyByName(std::string_view name);
// A blank-separated list of key names; false with error naming the first unknown one.
bool ParseKeyScript(std::string_view text, std::vector<BiosKey>& keys, std::string& error);

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The code the 83-key BIOS service gives for key with modifiers; nullopt for combinations it
// has no code for (F11, Ctrl+Up, Alt+Esc...: the enhanced service's codes, which AH=00h drops).
std::optional<BiosKey> BiosKeyFor(Key key, Modifiers modifiers = {});

// A typed character (a PC code page byte): its code with the scan code of its key on a US
// keyboard, 0 for characters that have no key (typed another way, as with Alt and the keypad).
BiosKey CharacterKey(std::uint8_t code);
// Ctrl with a letter: character 1-26 with the letter's scan code.
std::optional<BiosKey> ControlLetterKey(char letter);
// Alt with a letter or digit: character 0 and the key's scan code.
std::optional<BiosKey> AltCharacterKey(char c);

// Alternatives for laptops without F-keys or PgUp/PgDn, taken by the window, terminal and
// browser hosts before a key reaches the program (which never sees the key typed): Space is
// PgDn, b is PgUp, Alt+1, Alt+2 and Alt+3 are F1, F2 and F3. Any other key is itself.
struct Alternative {
  std::string_view typed;  // as the README's key table writes it
  BiosKey from;
  Key to;
};
const std::vector<Alternative>& Alternatives();
BiosKey WithAlternatives(BiosKey key);

// Puts a key into the BIOS buffer as the keyboard does: false when the buffer is full and the
// key is dropped, as the BIOS drops it. Hosts keep no keys of their own for later.
bool PressKey(pc::Machine& machine, BiosKey key);
// Escape, the program's orderly way out, pressed only into an empty buffer: a host that is
// asked to end calls it at every wait until the program has ended.
void PressEscapeToEnd(pc::Machine& machine);

}  // namespace host
