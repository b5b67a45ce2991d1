// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// KeyboardEvent names to BIOS codes, through the shared key table.
#include "host/web/web_keys.h"

#include <array>

#include "pc/cp437.h"
#include "platform/utf8.h"

namespace host {
namespace {

struct CodeName {
  std::string_view name;
  Key key;
};

// KeyboardEvent.code of the keys without a character of their own; also what KeyboardEvent.key
// says for the keypad's keys while Num Lock is off (their code stays "Numpad8"...).
constexpr std::array<CodeName, 27> kNamedKeys = {{
    {"Enter", Key::kEnter},       {"NumpadEnter", Key::kEnter}, {"Escape", Key::kEscape},
    {"Backspace", Key::kBackspace}, {"Tab", Key::kTab},         {"ArrowUp", Key::kUp},
    {"ArrowDown", Key::kDown},    {"ArrowLeft", Key::kLeft},    {"ArrowRight", Key::kRight},
    {"PageUp", Key::kPageUp},     {"PageDown", Key::kPageDown}, {"Home", Key::kHome},
    {"End", Key::kEnd},           {"Insert", Key::kInsert},     {"Delete", Key::kDelete},
    {"F1", Key::kF1},             {"F2", Key::kF2},             {"F3", Key::kF3},
    {"F4", Key::kF4},             {"F5", Key::kF5},             {"F6", Key::kF6},
    {"F7", Key::kF7},             {"F8", Key::kF8},             {"F9", Key::kF9},
    {"F10", Key::kF10},           {"F11", Key::kF11},           {"F12", Key::kF12},
}};

std::optional<Key> Named(std::string_view name) {
  for (const CodeName& entry : kNamedKeys) {
    if (entry.name == name) return entry.key;
  }
  return std::nullopt;
}

// The letter or digit of a code such as "KeyQ" or "Digit4" (the key's place on a US keyboard).
std::optional<char> CodeCharacter(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    return code[5];
  }
  return std::nullopt;
}

// The one character `key` holds (UTF-8), or nothing when it holds a name ("Shift") or several.
std::optional<char32_t> SingleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const platform::Utf8Step step = platform::DecodeUtf8(key, 0);
  if (step.kind != platform::Utf8Step::Kind::kCharacter || step.length != key.size()) return std::nullopt;
  return step.code;
}

}  // namespace

std::optional<BiosKey> BrowserKeyToBios(std::string_view code, std::string_view key,
                                        Modifiers modifiers) {
  const bool keypad = code.substr(0, 6) == "Numpad" && code != "NumpadEnter";
  if (!keypad) {
    if (auto named = Named(code)) return BiosKeyFor(*named, modifiers);
  } else if (!SingleCharacter(key)) {
    // Num Lock off: the keypad moves the cursor.
    if (auto named = Named(key)) return BiosKeyFor(*named, modifiers);
    return std::nullopt;
  }
  if (modifiers.alt || modifiers.ctrl) {
    const auto c = CodeCharacter(code);
    if (!c) return std::nullopt;
    return modifiers.alt ? AltCharacterKey(*c) : ControlLetterKey(*c);
  }
  const auto c = SingleCharacter(key);
  if (!c) return std::nullopt;
  const int cp437 = pc::UnicodeToCp437(*c);
  if (cp437 <= 0) return std::nullopt;
  return CharacterKey(static_cast<std::uint8_t>(cp437));
}

}  // namespace host
