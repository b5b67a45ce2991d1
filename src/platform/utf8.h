// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The one UTF-8 decoder (RFC 3629), for everything that reads text as UTF-8: vrk's sources and
// options, quoted user text, the terminal's, the window's and the browser's keys. Strict: the
// shortest form only, no surrogates, nothing past U+10FFFF; what is not UTF-8 is refused, never
// repaired.
#pragma once
#include <cstddef>
#include <string_view>

namespace platform {

struct Utf8Step {
  enum class Kind {
    kCharacter,  // `code`, in `length` bytes
    kMalformed,  // the bytes at `at` are no character, whatever follows
    kCutShort,   // the text ends inside the character's bytes
  };
  Kind kind = Kind::kMalformed;
  char32_t code = 0;
  std::size_t length = 0;
  // kMalformed and kCutShort: what is wrong, as a message says it ("an overlong form",
  // "a sequence cut short"...).
  const char* why = "";
  // kCutShort: more bytes could still make it a character (false after E0 80: every ending of
  // it is an overlong form), so a reader of a stream waits for them.
  bool canComplete = false;
};

// The character at text[at] (at < text.size()).
Utf8Step DecodeUtf8(std::string_view text, std::size_t at);

}  // namespace platform
