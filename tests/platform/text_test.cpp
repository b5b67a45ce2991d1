// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The one UTF-8 decoder, above all where a stream reader must know whether to wait for more
// bytes; and base64 against the RFC's own examples.
#include <gtest/gtest.h>

#include <string>

#include "platform/base64.h"
#include "platform/utf8.h"

namespace {

using Kind = platform::Utf8Step::Kind;

// One row of the decoder table. A row's code and length are compared only when kind is kCharacter,
// and canComplete only when it is kCutShort, so the 0 and false in other rows are filler and check
// nothing.
struct Utf8Case {
  const char* what;
  std::string text;
  Kind kind;
  char32_t code;       // kCharacter
  std::size_t length;  // kCharacter
  bool canComplete;    // kCutShort
};

// A cut sequence is kCutShort even when more bytes cannot save it, and canComplete tells the two
// apart. After E0 the second byte must be at least A0, so E0 80 is cut short with canComplete
// false, while E2 alone may still become E2 94 80, which is U+2500.
TEST(Utf8, DecodesTheShortestFormsAndSaysWhetherACutOneCanStillComplete) {
  const Utf8Case cases[] = {
      {"ASCII", "A", Kind::kCharacter, 'A', 1, false},
      {"a control byte is a character", "\x1b", Kind::kCharacter, 0x1B, 1, false},
      {"two bytes", "\xC3\xA9x", Kind::kCharacter, 0xE9, 2, false},
      {"three bytes", "\xE2\x94\x80", Kind::kCharacter, 0x2500, 3, false},
      {"four bytes, the last code point", "\xF4\x8F\xBF\xBF", Kind::kCharacter, 0x10FFFF, 4, false},
      {"a lone continuation byte", "\x80", Kind::kMalformed, 0, 0, false},
      {"C0 is always overlong", "\xC0\x80", Kind::kMalformed, 0, 0, false},
      {"F5 never occurs", "\xF5\x80\x80\x80", Kind::kMalformed, 0, 0, false},
      {"overlong three bytes", "\xE0\x80\x80", Kind::kMalformed, 0, 0, false},
      {"a surrogate", "\xED\xA0\x80", Kind::kMalformed, 0, 0, false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", Kind::kMalformed, 0, 0, false},
      {"a continuation that is not one", "\xE2\x41\x80", Kind::kMalformed, 0, 0, false},
      {"a lead byte alone", "\xE2", Kind::kCutShort, 0, 0, true},
      {"three of four bytes", "\xF0\x9F\x8E", Kind::kCutShort, 0, 0, true},
      {"E0 80 can only end overlong", "\xE0\x80", Kind::kCutShort, 0, 0, false},
      {"ED A0 can only end a surrogate", "\xED\xA0", Kind::kCutShort, 0, 0, false},
      {"F4 90 can only end past U+10FFFF", "\xF4\x90\x80", Kind::kCutShort, 0, 0, false},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::Utf8Step step = platform::DecodeUtf8(c.text, 0);
    // A wrong kind ends the whole test here, because the kind decides which fields below mean
    // anything.
    ASSERT_EQ(step.kind, c.kind);
    if (c.kind == Kind::kCharacter) {
      EXPECT_EQ(step.code, c.code);
      EXPECT_EQ(step.length, c.length);
    } else {
      // Malformed and cut-short steps both need a reason; the macro compares characters, not
      // pointers.
      EXPECT_STRNE(step.why, "");
    }
    if (c.kind == Kind::kCutShort) {
      EXPECT_EQ(step.canComplete, c.canComplete);
    }
  }
}

// The length counts from the given place, not from the start of the text: C3 A9 at offset 1 gives
// 2, and its bits give 0x03 * 64 + 0x29 = 0xE9.
TEST(Utf8, DecodesFromTheGivenPlace) {
  const std::string text = "a\xC3\xA9";
  const platform::Utf8Step step = platform::DecodeUtf8(text, 1);
  ASSERT_EQ(step.kind, Kind::kCharacter);
  EXPECT_EQ(step.code, 0xE9u);
  EXPECT_EQ(step.length, 2u);
}

TEST(Base64, GivesTheRfcExamples) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, encoded] : cases) EXPECT_EQ(platform::Base64(bytes), encoded) << bytes;
  // The length 3 must be passed, or the string would end at the zero byte and hold only FF. The
  // bits split into 63, 48, 3 and 62, so both non-alphanumeric digits, / and +, occur.
  EXPECT_EQ(platform::Base64(std::string("\xFF\x00\xFE", 3)), "/wD+");
}

}  // namespace
