// Keys as the BIOS keyboard services give them (INT 16h AH=00h: scan << 8 | character): the
// names scripts and tests write (Enter Esc Up Down Left Right PgUp PgDn Home End F1 F2 F3, or one
// character), and the keys of a real keyboard that the window and terminal hosts turn into codes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct BiosKey {
  std::uint8_t character;
  std::uint8_t scan;
};

std::optional<BiosKey> KeyByName(std::string_view name);
// A blank-separated list of key names; false with error naming the first unknown one.
bool ParseKeyScript(std::string_view text, std::vector<BiosKey>& keys, std::string& error);

// Keys without a character of their own (or with a fixed one: Enter, Esc, Backspace, Tab).
enum class Key : std::uint8_t {
  kEnter, kEscape, kBackspace, kTab,
  kUp, kDown, kLeft, kRight, kPageUp, kPageDown, kHome, kEnd, kInsert, kDelete,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};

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

}  // namespace host
