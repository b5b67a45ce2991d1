// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk screen --format html as a user shares it: the page opened in a browser (headless
// Chromium) shows, with its font embedded, the same pixels as the screen itself.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace e2e {
namespace {

TEST(ScreenPage, ABrowserShowsThePageAsTheScreen) {
  if (!HaveTool("chromium")) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
  if (!HaveTool("convert")) GTEST_SKIP() << "convert is not installed (Debian package imagemagick)";
  TempDir dir;
  PutIssueFile(dir);
  const std::string vrk = "cd " + Quote(dir.path().string()) + " && " + Quote(VrkPath()) +
                          " screen --keys 'Down Enter' ";
  int status = 0;
  Shell(vrk + "--format html --font -o page.html -- -n >/dev/null", &status);
  ASSERT_EQ(status, 0);
  Shell(vrk + "--format png -o screen.png -- -n >/dev/null", &status);
  ASSERT_EQ(status, 0);
  // The page's body has a padding of 16 pixels around the 720 x 400 screen.
  Shell("cd " + Quote(dir.path().string()) +
            " && HOME=. timeout 60 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars"
            " --user-data-dir=profile --force-device-scale-factor=1 --window-size=752,432"
            " --screenshot=page.png file://" + dir / "page.html" + " >/dev/null 2>&1",
        &status);
  ASSERT_EQ(status, 0) << "chromium could not take the screenshot";
  const std::string page = Shell("convert " + Quote(dir / "page.png") +
                                 " -crop 720x400+16+16 +repage -depth 8 rgb:-");
  const std::string screen = Shell("convert " + Quote(dir / "screen.png") + " -depth 8 rgb:-");
  ASSERT_EQ(screen.size(), 720u * 400 * 3);
  ASSERT_EQ(page.size(), screen.size());
  int differ = 0;
  for (std::size_t i = 0; i < screen.size(); i += 3) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (std::abs(static_cast<unsigned char>(page[i + c]) - static_cast<unsigned char>(screen[i + c])) > 8) {
        ++differ;
        break;
      }
    }
  }
  EXPECT_LT(differ, 720 * 400 / 1000) << differ << " of 288000 pixels differ";
}

}  // namespace
}  // namespace e2e
