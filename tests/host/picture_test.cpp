// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// When a host redraws: what counts as a change of the picture, and which blink phases matter.
#include <gtest/gtest.h>

#include "host/common/picture.h"
#include "pc/machine.h"
#include "pc/screen_image.h"

namespace host {
namespace {

class Picture : public testing::Test {
 protected:
  void SetUp() override {
    CopyPicture(machine, before);
    after = before;
  }
  pc::Machine machine;
  pc::Vga before;
  pc::Vga after;
};

TEST_F(Picture, ACopyShowsTheSamePicture) {
  pc::Vga copy;
  CopyPicture(machine, copy);
  EXPECT_TRUE(SamePicture(copy, before));
}

TEST_F(Picture, CellsGlyphsAndBlinkModeAreChanges) {
  after.text[2 * 100] = 'x';
  EXPECT_FALSE(SamePicture(before, after));
  after = before;
  after.text[2 * 100 + 1] = 0x1F;
  EXPECT_FALSE(SamePicture(before, after));
  after = before;
  after.font[65 * 16 + 3] ^= 0x10;
  EXPECT_FALSE(SamePicture(before, after));
  after = before;
  after.modeControl &= static_cast<std::uint8_t>(~pc::kAcBlinkEnable);
  EXPECT_FALSE(SamePicture(before, after));
}

TEST_F(Picture, OnlyDacEntriesInUseAreChanges) {
  after.dac[0] = {10, 10, 10};  // colour 0: the palette flash
  EXPECT_FALSE(SamePicture(before, after));
  after = before;
  after.dac[0x14] = {1, 2, 3};  // colour 6 lives at 14h
  EXPECT_FALSE(SamePicture(before, after));
  after = before;
  after.dac[6] = {1, 2, 3};  // no colour shows entry 6
  after.dac[200] = {1, 2, 3};
  EXPECT_TRUE(SamePicture(before, after));
}

TEST_F(Picture, TheCursorMattersOnlyWhileItShows) {
  ASSERT_TRUE(CursorShows(before));  // mode 3 shows it at the top-left
  after.crtc[pc::kCrtcCursorLow] = 5;
  EXPECT_FALSE(SamePicture(before, after));
  before.crtc[pc::kCrtcCursorStart] |= 0x20;
  after.crtc[pc::kCrtcCursorStart] |= 0x20;
  EXPECT_FALSE(CursorShows(after));
  EXPECT_TRUE(SamePicture(before, after));
  // Start below end shows nothing either; so does a place off the screen.
  after = before;
  after.crtc[pc::kCrtcCursorStart] = 14;
  after.crtc[pc::kCrtcCursorEnd] = 13;
  EXPECT_FALSE(CursorShows(after));
  after.crtc[pc::kCrtcCursorStart] = 13;
  after.crtc[pc::kCrtcCursorEnd] = 14;
  after.crtc[pc::kCrtcCursorHigh] = 0x08;  // offset 2048
  EXPECT_FALSE(CursorShows(after));
}

TEST_F(Picture, PhasesCountOnlyWhatShows) {
  pc::Vga vga = before;
  vga.crtc[pc::kCrtcCursorStart] |= 0x20;
  for (std::uint64_t frame = 0; frame < 200; ++frame) EXPECT_EQ(VisiblePhase(vga, frame), 0);
  vga.text[1] = 0x87;  // a blinking cell
  EXPECT_EQ(VisiblePhase(vga, 0), 0);
  EXPECT_EQ(VisiblePhase(vga, pc::kTextBlinkFrames), 1);
  EXPECT_EQ(VisiblePhase(vga, 2 * pc::kTextBlinkFrames), 0);
  vga.modeControl &= static_cast<std::uint8_t>(~pc::kAcBlinkEnable);  // bit 7 is background
  EXPECT_EQ(VisiblePhase(vga, pc::kTextBlinkFrames), 0);
  vga = before;  // cursor on
  EXPECT_EQ(VisiblePhase(vga, 0), 0);
  EXPECT_EQ(VisiblePhase(vga, pc::kCursorBlinkFrames), 2);
}

TEST_F(Picture, TheNextPhaseChangeIsTheNextBlinkStep) {
  pc::Vga vga = before;
  vga.crtc[pc::kCrtcCursorStart] |= 0x20;
  EXPECT_EQ(NextPhaseChange(vga, 5), 0u);  // nothing blinks: the picture only changes by itself
  vga.text[1] = 0x87;
  EXPECT_EQ(NextPhaseChange(vga, 5), 32u);
  EXPECT_EQ(NextPhaseChange(vga, 32), 64u);
  vga = before;  // the cursor steps every 16 frames
  EXPECT_EQ(NextPhaseChange(vga, 5), 16u);
  EXPECT_EQ(NextPhaseChange(vga, 16), 32u);
}

}  // namespace
}  // namespace host
