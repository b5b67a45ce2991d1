// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// User text quoted for a message: printable characters as they are, every other byte escaped.
#include <gtest/gtest.h>

#include "platform/quote.h"

namespace platform {
namespace {

TEST(Quote, PrintableTextStaysAndEveryOtherByteIsEscaped) {
  const struct {
    std::string text;
    std::string quoted;
    std::string name;  // as QuoteName gives it
  } cases[] = {
      {"out.wav", "\"out.wav\"", "out.wav"},
      {"caf\xC3\xA9.tune", "\"caf\xC3\xA9.tune\"", "caf\xC3\xA9.tune"},
      {"my song", "\"my song\"", "\"my song\""},
      {"\x1B[2J", "\"\\x1B[2J\"", "\"\\x1B[2J\""},
      {"a\tb\nc\rd\x7F", "\"a\\tb\\nc\\rd\\x7F\"", "\"a\\tb\\nc\\rd\\x7F\""},
      {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\"", "\"say \\\"hi\\\" \\\\\""},
      // C1 controls (CSI as U+009B), a lone continuation byte, an overlong slash, a cut sequence.
      {"\xC2\x9B" "31m", "\"\\xC2\\x9B31m\"", "\"\\xC2\\x9B31m\""},
      {"\x80", "\"\\x80\"", "\"\\x80\""},
      {"\xC0\xAF", "\"\\xC0\\xAF\"", "\"\\xC0\\xAF\""},
      {"x\xE2\x94", "\"x\\xE2\\x94\"", "\"x\\xE2\\x94\""},
      {"", "\"\"", "\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(Quote(c.text), c.quoted);
    EXPECT_EQ(QuoteName(c.text), c.name);
  }
}

}  // namespace
}  // namespace platform
