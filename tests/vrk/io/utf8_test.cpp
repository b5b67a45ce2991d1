// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The strict UTF-8 decoder: every malformed form refused with its place, every valid one kept.
#include <gtest/gtest.h>

#include "utf8.h"

namespace vrk_io {
namespace {

// Tables of byte strings drive three functions: NextCodePoint decodes one character at an index,
// FindUtf8Fault searches a whole text for a fault with its line, column and reason, and
// Utf8Refusal turns that into a message headed by a file name. Apart from "A", the valid cases are
// the first or last value of a length or lie beside the surrogate gap, so a bound off by one
// shows.
TEST(Utf8, DecodesTheShortestFormOfEveryLength) {
  const struct {
    std::string text;
    char32_t c;
  } cases[] = {{"A", U'A'}, {"\xC2\x80", 0x80}, {"\xDF\xBF", 0x7FF}, {"\xE0\xA0\x80", 0x800},
               {"\xED\x9F\xBF", 0xD7FF}, {"\xEE\x80\x80", 0xE000}, {"\xEF\xBF\xBF", 0xFFFF},
               {"\xF0\x90\x80\x80", 0x10000}, {"\xF4\x8F\xBF\xBF", 0x10FFFF}};
  for (const auto& c : cases) {
    std::size_t i = 0;
    char32_t decoded = 0;
    const char* why = "";
    EXPECT_TRUE(NextCodePoint(c.text, i, decoded, why)) << c.text;
    EXPECT_EQ(decoded, c.c);
    EXPECT_EQ(i, c.text.size());
  }
}

// Columns count characters, not bytes: in E2 94 80 80 the first three bytes are one character, so
// the stray 80 is at column 2. A newline starts the next line at column 1.
TEST(Utf8, RefusesEveryMalformedFormWithItsPlace) {
  const struct {
    const char* what;
    std::string text;
    std::size_t line, column;
    const char* why;
  } cases[] = {
      {"overlong slash", "ab\xC0\xAF", 1, 3, "an overlong form"},
      {"overlong C1", "\xC1\x81", 1, 1, "an overlong form"},
      {"overlong in three bytes", "\xE0\x80\xAF", 1, 1, "an overlong form"},
      {"overlong in four bytes", "\xF0\x8F\xBF\xBF", 1, 1, "an overlong form"},
      {"high surrogate", "x\n\xED\xA0\x80", 2, 1, "a surrogate"},
      {"low surrogate", "\xED\xBF\xBF", 1, 1, "a surrogate"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 1, 1, "a value above U+10FFFF"},
      {"F5 lead", "\xF5\x80\x80\x80", 1, 1, "never occurs"},
      {"FF", "\xFF", 1, 1, "never occurs"},
      {"lone continuation", "\xE2\x94\x80\x80", 1, 2, "a continuation byte"},
      {"cut short at the end", "\xE2\x94", 1, 1, "a sequence cut short"},
      {"cut short by ASCII", "\xE2" "a", 1, 1, "a sequence cut short"},
      {"after a box character", "\xE2\x94\x80\xC3", 1, 2, "a sequence cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Utf8Fault> fault = FindUtf8Fault(c.text);
    // Without a fault there is nothing to dereference below, so this must end the test.
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->line, c.line);
    EXPECT_EQ(fault->column, c.column);
    EXPECT_NE(fault->why.find(c.why), std::string::npos) << fault->why;
  }
  EXPECT_EQ(Utf8Refusal("ok\n\xC0\xAF", "a.txt"), "a.txt:2:1: bytes that are not UTF-8 (an overlong form)");
  EXPECT_EQ(Utf8Refusal("ok \xE2\x94\x80\n", "a.txt"), "");
}

}  // namespace
}  // namespace vrk_io
