// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Escaping for messages: C0 and C1 controls, DEL and bytes that are no UTF-8 become escapes.
#include "platform/quote.h"

#include <cstdint>
#include <cstdio>

namespace platform {
namespace {

// The length of the well-formed UTF-8 sequence at text[at] whose character is printable (no
// C1 control), or 0.
std::size_t PrintableSequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  static constexpr std::uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code >= 0x80 && code <= 0x9F) return 0;  // C1 controls: CSI is one of them
  return length;
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
      ++at;
      continue;
    }
    if (const std::size_t length = PrintableSequence(text, at); length > 0) {
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(static_cast<std::uint8_t>(c)));
        out += escape;
      }
    }
    ++at;
  }
  return out + "\"";
}

std::string QuoteName(std::string_view text) {
  bool plain = !text.empty();
  for (std::size_t at = 0; plain && at < text.size();) {
    const char c = text[at];
    const std::size_t length = PrintableSequence(text, at);
    plain = length > 0 && c != ' ' && c != '"' && c != '\\' && c != '\'';
    at += length;
  }
  return plain ? std::string(text) : Quote(text);
}

}  // namespace platform
