// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
#include "platform/utf8.h"

namespace platform {

namespace {

constexpr const char* kCutShort = "a sequence cut short";

// Whether a lead byte and the byte after it can begin a character: the second byte's range
// rules out the overlong forms, the surrogates and what lies past U+10FFFF.
bool CanBegin(unsigned char lead, unsigned char second) {
  if (lead == 0xE0) return second >= 0xA0;
  if (lead == 0xED) return second < 0xA0;
  if (lead == 0xF0) return second >= 0x90;
  if (lead == 0xF4) return second < 0x90;
  return true;
}

}  // namespace

Utf8Step DecodeUtf8(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t n) { return static_cast<unsigned char>(text[n]); };
  const unsigned char lead = byte(at);
  Utf8Step step;
  if (lead < 0x80) {
    step.kind = Utf8Step::Kind::kCharacter;
    step.code = lead;
    step.length = 1;
    return step;
  }
  std::size_t extra = 0;
  char32_t value = 0;
  char32_t smallest = 0;  // the least value that needs this many bytes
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
    step.why = lead < 0xC0   ? "a continuation byte with no lead byte"
               : lead < 0xC2 ? "an overlong form"
                             : "a byte that never occurs in UTF-8";
    return step;
  }
  for (std::size_t n = 1; n <= extra; ++n) {
    if (at + n >= text.size()) {
      step.kind = Utf8Step::Kind::kCutShort;
      step.why = kCutShort;
      step.canComplete = n < 2 || CanBegin(lead, byte(at + 1));
      return step;
    }
    if ((byte(at + n) & 0xC0) != 0x80) {
      step.why = kCutShort;
      return step;
    }
    value = (value << 6) | (byte(at + n) & 0x3Fu);
  }
  if (value < smallest) {
    step.why = "an overlong form";
  } else if (value >= 0xD800 && value <= 0xDFFF) {
    step.why = "a surrogate, which UTF-8 never encodes";
  } else if (value > 0x10FFFF) {
    step.why = "a value above U+10FFFF";
  } else {
    step.kind = Utf8Step::Kind::kCharacter;
    step.code = value;
    step.length = extra + 1;
  }
  return step;
}

}  // namespace platform
