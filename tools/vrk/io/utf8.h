// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Strict UTF-8 for everything vrk reads as text, decoded by the one decoder (platform/utf8.h): a
// sequence that is overlong, encodes a surrogate, lies above U+10FFFF or is cut short is
// refused, never repaired.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vrk_io {

// Decodes the character at text[i] and moves i past it. On a malformed sequence returns false,
// leaves i where it was and sets why ("an overlong form", "a surrogate"...).
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& c, const char*& why);

// Where text first stops being UTF-8: line and column (characters, from 1) and the reason.
struct Utf8Fault {
  std::size_t line = 1;
  std::size_t column = 1;
  std::string why;
};
std::optional<Utf8Fault> FindUtf8Fault(std::string_view text);

// "name:line:column: bytes that are not UTF-8 (why)", or an empty string for valid text.
std::string Utf8Refusal(std::string_view text, const std::string& name);

}  // namespace vrk_io
