// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The picture's place in a window of any size.
#include <gtest/gtest.h>

#include "host/window/window_layout.h"

namespace host {
namespace {

struct FitCase {
  int width, height;
  Rect expected;
};

class FourByThree : public testing::TestWithParam<FitCase> {};

TEST_P(FourByThree, LargestCentredArea) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FitFourByThree(c.width, c.height), c.expected);
}

// The tighter side sets the size and the rest is split evenly: 1080 high allows 1440 wide, leaving
// (1920 - 1440) / 2 = 240 at the left. Fractions are dropped, so a 1 by 1 window gets an area of
// height 0.
INSTANTIATE_TEST_SUITE_P(Windows, FourByThree,
                         testing::Values(FitCase{720, 540, {0, 0, 720, 540}},
                                         FitCase{1920, 1080, {240, 0, 1440, 1080}},
                                         FitCase{800, 1000, {0, 200, 800, 600}},
                                         FitCase{721, 540, {0, 0, 720, 540}},
                                         FitCase{1, 1, {0, 0, 1, 0}},
                                         FitCase{0, 500, {0, 0, 0, 0}}));

// Each factor is the area over the 720 by 400 picture, rounded up: 540 / 400 gives 2, 1080 / 400
// gives 3. The scaling is exact only when both sides divide evenly, as 1440 by 800 does.
TEST(SharpScaling, FactorsCoverTheArea) {
  SharpFactors f = SharpFactorsFor({0, 0, 720, 540});
  EXPECT_EQ(f.x, 1);
  EXPECT_EQ(f.y, 2);
  EXPECT_FALSE(f.exact);
  f = SharpFactorsFor({240, 0, 1440, 1080});
  EXPECT_EQ(f.x, 2);
  EXPECT_EQ(f.y, 3);
  f = SharpFactorsFor({0, 0, 1440, 800});
  EXPECT_TRUE(f.exact);
  // A window smaller than the picture: no enlargement, only the smooth pass.
  f = SharpFactorsFor({0, 0, 400, 300});
  EXPECT_EQ(f.x, 1);
  EXPECT_EQ(f.y, 1);
}

}  // namespace
}  // namespace host
