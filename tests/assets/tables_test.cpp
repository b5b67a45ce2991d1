// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The built-in index: where every article and tune lies in the issue file.
#include <gtest/gtest.h>

#include "assets/tables.h"

namespace vornakle {
namespace {

TEST(Tables, ArticleLinesFollowTheLeadingLines) {
  struct Case {
    int article;
    int firstFileLine;
    int lastFileLine;
  };
  const Case cases[] = {{1, 5, 43},      {2, 44, 459},     {3, 460, 605},  {4, 606, 974},
                        {5, 975, 1166},  {6, 1167, 1262},  {7, 1263, 1450}, {8, 1451, 1471},
                        {9, 1472, 1562}, {10, 1563, 1610}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.article);
    EXPECT_EQ(5 + LinesBefore(c.article), c.firstFileLine);
    EXPECT_EQ(4 + LinesBefore(c.article) + Article(c.article).lineCount, c.lastFileLine);
  }
  EXPECT_EQ(LinesBefore(10), 1558);
}

TEST(Tables, TunesLieBackToBackFromTheTunePart) {
  const std::uint32_t offsets[] = {66891, 70815, 73797, 77145, 80592, 86480, 89309};
  for (int n = 1; n <= kTuneCount; ++n) EXPECT_EQ(TuneOffset(n), offsets[n - 1]) << n;
  EXPECT_EQ(TuneOffset(7) + Tune(7).size, kIssueFileSize);
}

TEST(Tables, TitlesHaveTheirFixedShapes) {
  for (int k = 1; k <= kArticleCount; ++k) {
    std::string_view title = Article(k).title;
    ASSERT_EQ(title.size(), 29u) << k;
    auto left = title.find_first_not_of(' ');
    auto right = title.size() - 1 - title.find_last_not_of(' ');
    // Centred: the blanks on the two sides differ by at most one, the extra one on the right.
    EXPECT_TRUE(right == left || right == left + 1) << k;
    for (char c : title) EXPECT_TRUE(c >= 32 && c < 127) << k;
  }
  EXPECT_EQ(Article(7).title.find_first_not_of(' ') + 1,
            29 - Article(7).title.find_last_not_of(' ') - 1);
  for (int n = 1; n <= kTuneCount; ++n) {
    std::string_view title = Tune(n).title;
    ASSERT_EQ(title.size(), 46u) << n;
    EXPECT_NE(title.back(), ' ') << n;
  }
  EXPECT_NE(Tune(1).title.front(), ' ');
}

}  // namespace
}  // namespace vornakle
