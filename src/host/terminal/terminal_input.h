// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The terminal's input read whole: every escape sequence (CSI, SS3, the Linux console's, rxvt's,
// the old vt's) taken to its final byte and decoded through terminfo where the entry knows it,
// else through the forms xterm, rxvt, vt220 and the Linux console send; ESC with what follows
// it within the escape time is Alt with that key, and only a lone ESC is Escape. The terminal
// host's key table then makes of each key a host action, a BIOS key, or nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/keys.h"

namespace host {

// A key as the terminal reports it, before the host's key table.
struct TerminalKey {
  enum class Kind : std::uint8_t {
    kNone,       // a sequence or byte that means no key (a report, keypad 5, an unknown CSI)
    kKey,        // one of the PC's named keys
    kCharacter,  // a typed character (Unicode; the control characters as 1-31 and 127)
    kWheelUp,
    kWheelDown,
  };
  Kind kind = Kind::kNone;
  Key key = Key::kEscape;
  char32_t character = 0;
  Modifiers modifiers;
};

// What a key does in the terminal host.
enum class TerminalAction : std::uint8_t {
  kNothing,  // no key the reader has
  kKey,      // the BIOS key in `key`, for the program
  kScreenshot,
  kCopyText,
  kSuspend,
  kMute,
  kVolumeUp,
  kVolumeDown,
  kWheelUp,    // a notch of the mouse wheel away from the user
  kWheelDown,
};

struct TerminalEvent {
  TerminalAction action = TerminalAction::kNothing;
  BiosKey key{0, 0};
  bool operator==(const TerminalEvent&) const = default;
};

// The terminal host's keys, taken before the program could see them: F12 screenshot, Alt+C
// and Ctrl+Insert copy the text, Ctrl+Z suspends, Alt+M mutes, Alt+Up/Down and
// Ctrl+Shift+Up/Down are louder and softer, and the wheel turns. Every other key is what
// the BIOS gives for it (with the laptop alternatives: Alt+1..3 are F1..F3), or nothing.
TerminalEvent TerminalKeyEvent(const TerminalKey& key);

// The key strings of a terminfo entry: the capabilities that name keys (kcuu1, khome, kf1..kf60,
// kIC5, kUP3...), filled by the host from the entry in use.
class TerminfoKeys {
 public:
  // The capability names the decoder knows, for the host to look up.
  static std::vector<std::string> Names();
  // Adds the entry's string for a capability; names it does not know and strings that do not
  // begin with ESC (single bytes are read the same in every terminal) are left out.
  void Add(std::string_view capability, std::string_view sequence);
  // The key of the longest string that bytes begins with; nullopt when none.
  std::optional<TerminalKey> Match(std::string_view bytes, std::size_t& length) const;
  // True when bytes is a proper beginning of one of the strings.
  bool Begins(std::string_view bytes) const;

 private:
  struct Entry {
    std::string sequence;
    TerminalKey key;
  };
  std::vector<Entry> entries_;
};

struct DecodedInput {
  std::size_t length = 0;  // bytes taken; 0 while a sequence has begun and its end has not come
  TerminalKey key;
};

// The first key of bytes (not empty). `utf8`: the terminal sends UTF-8 (else one byte a
// character, Latin-1, with 9Bh and 8Fh as CSI and SS3). `settled`: no more bytes came within
// the escape time after the last of these, so what has begun is all there is: a lone ESC is
// Escape, ESC [ and ESC O are Alt+[ and Alt+O, and a sequence without its final byte means no
// key. While not settled, a sequence that has begun waits (length 0).
DecodedInput DecodeTerminalInput(std::string_view bytes, const TerminfoKeys& terminfo, bool utf8,
                                 bool settled);

}  // namespace host
