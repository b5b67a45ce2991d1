// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Escaping for messages: C0 and C1 controls, DEL and bytes that are no UTF-8 become escapes.
#include "platform/quote.h"

#include <cstdint>
#include <cstdio>

#include "platform/utf8.h"

namespace platform {
namespace {

// The length of the well-formed UTF-8 sequence at text[at] whose character is printable (no
// C1 control), or 0.
std::size_t PrintableSequence(std::string_view text, std::size_t at) {
  const Utf8Step step = DecodeUtf8(text, at);
  if (step.kind != Utf8Step::Kind::kCharacter) return 0;
  if (step.code < 0x20 || step.code == 0x7F) return 0;
  if (step.code >= 0x80 && step.code <= 0x9F) return 0;  // C1 controls: CSI is one of them
  return step.length;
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
