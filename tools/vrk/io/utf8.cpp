// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The UTF-8 decoder (RFC 3629): the shortest form only, no surrogates, nothing past U+10FFFF.
#include "utf8.h"

#include "platform/quote.h"

namespace vrk_io {

bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& c, const char*& why) {
  auto at = [&](std::size_t n) { return static_cast<unsigned char>(text[n]); };
  const unsigned char lead = at(i);
  std::size_t extra = 0;
  char32_t value = 0;
  char32_t smallest = 0;  // the least value that needs this many bytes
  if (lead < 0x80) {
    c = lead;
    ++i;
    return true;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    value = lead & 0x1Fu;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    value = lead & 0x0Fu;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    value = lead & 0x07u;
    smallest = 0x10000;
  } else {
    why = lead < 0xC0   ? "a continuation byte with no lead byte"
          : lead < 0xC2 ? "an overlong form"
                        : "a byte that never occurs in UTF-8";
    return false;
  }
  for (std::size_t n = 1; n <= extra; ++n) {
    if (i + n >= text.size() || (at(i + n) & 0xC0) != 0x80) {
      why = "a sequence cut short";
      return false;
    }
    value = (value << 6) | (at(i + n) & 0x3Fu);
  }
  if (value < smallest) {
    why = "an overlong form";
    return false;
  }
  if (value >= 0xD800 && value <= 0xDFFF) {
    why = "a surrogate, which UTF-8 never encodes";
    return false;
  }
  if (value > 0x10FFFF) {
    why = "a value above U+10FFFF";
    return false;
  }
  i += extra + 1;
  c = value;
  return true;
}

std::optional<Utf8Fault> FindUtf8Fault(std::string_view text) {
  Utf8Fault where;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const char* why = "";
    if (!NextCodePoint(text, i, c, why)) {
      where.why = why;
      return where;
    }
    if (c == '\n') {
      ++where.line;
      where.column = 1;
    } else {
      ++where.column;
    }
  }
  return std::nullopt;
}

std::string Utf8Refusal(std::string_view text, const std::string& name) {
  const std::optional<Utf8Fault> fault = FindUtf8Fault(text);
  if (!fault) return {};
  return platform::QuoteName(name) + ":" + std::to_string(fault->line) + ":" + std::to_string(fault->column) +
         ": bytes that are not UTF-8 (" + fault->why + ")";
}

}  // namespace vrk_io
