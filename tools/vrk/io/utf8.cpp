// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Text checked as UTF-8 through the one decoder (platform/utf8.h), and its faults placed.
#include "utf8.h"

#include "platform/quote.h"
#include "platform/utf8.h"

namespace vrk_io {

// On success why is left untouched; on failure c is, so a caller may use each only after the
// matching result.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& c, const char*& why) {
  const platform::Utf8Step step = platform::DecodeUtf8(text, i);
  if (step.kind != platform::Utf8Step::Kind::kCharacter) {
    why = step.why;
    return false;
  }
  c = step.code;
  i += step.length;
  return true;
}

// Columns count decoded characters, not bytes: in "é!" followed by a bad byte, the fault is in
// column 3 although it is the fourth byte.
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

// Adds the name to the first fault only; later ones are not looked for.
std::string Utf8Refusal(std::string_view text, const std::string& name) {
  const std::optional<Utf8Fault> fault = FindUtf8Fault(text);
  if (!fault) return {};
  return platform::QuoteName(name) + ":" + std::to_string(fault->line) + ":" + std::to_string(fault->column) +
         ": bytes that are not UTF-8 (" + fault->why + ")";
}

}  // namespace vrk_io
