// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Picture copies and comparison for the hosts' redraw decisions.
#include "host/common/picture.h"

#include <mutex>

#include "pc/screen_image.h"

namespace host {

// The lock is held for the whole copy so that the timer interrupt cannot change the screen halfway
// through. Only the fields listed are copied; the rest of the target keeps its old values.
void CopyPicture(pc::Machine& machine, pc::Vga& into) {
  std::lock_guard guard(machine.Lock());
  const pc::Vga& vga = machine.vga();
  into.text = vga.text;
  into.font = vga.font;
  into.palette = vga.palette;
  into.modeControl = vga.modeControl;
  into.dac = vga.dac;
  into.pelMask = vga.pelMask;
  into.crtc = vga.crtc;
}

// The low five bits of each register are the cursor's scan lines. A start below the end line or
// outside the cell, or an offset past the last cell, shows nothing.
bool CursorShows(const pc::Vga& vga) {
  const int start = vga.crtc[pc::kCrtcCursorStart] & 0x1F;
  const int end = vga.crtc[pc::kCrtcCursorEnd] & 0x1F;
  return !vga.CursorHidden() && start <= end && start < pc::kCellHeight &&
         vga.CursorOffset() < pc::kColumns * pc::kRows;
}

bool SamePicture(const pc::Vga& a, const pc::Vga& b) {
  if (a.text != b.text || a.font != b.font || a.modeControl != b.modeControl) return false;
  // Colours are compared as ColourOf resolves them, so register changes that leave all 16 alike do
  // not count as a new picture.
  for (int colour = 0; colour < 16; ++colour) {
    if (pc::ColourOf(a, colour) != pc::ColourOf(b, colour)) return false;
  }
  const bool cursorA = CursorShows(a);
  if (cursorA != CursorShows(b)) return false;
  // With no cursor visible in either, differing cursor registers make no visible difference.
  if (!cursorA) return true;
  return a.CursorOffset() == b.CursorOffset() &&
         a.crtc[pc::kCrtcCursorStart] == b.crtc[pc::kCrtcCursorStart] &&
         a.crtc[pc::kCrtcCursorEnd] == b.crtc[pc::kCrtcCursorEnd];
}

std::uint64_t NextPhaseChange(const pc::Vga& vga, std::uint64_t frame) {
  // Probing frame 0 and one step of each blink finds out what blinks at all: a bit is set in at
  // least one probe if its blink is present.
  const int phase = VisiblePhase(vga, 0) | VisiblePhase(vga, pc::kTextBlinkFrames) |
                    VisiblePhase(vga, pc::kCursorBlinkFrames);
  if (phase == 0) return 0;
  // The cursor's 16-frame steps include the text's 32-frame ones.
  const std::uint64_t step = (phase & 2) ? pc::kCursorBlinkFrames : pc::kTextBlinkFrames;
  // The result is always later than frame, so it cannot be mistaken for the 0 that means no
  // change. From frame 40 it is 48 with a cursor, 64 with blinking text alone.
  return (frame / step + 1) * step;
}

// Bit 0 is the text's phase, bit 1 the cursor's; each stays 0 when nothing on screen blinks that
// way. With both present, frame 48 gives 3.
int VisiblePhase(const pc::Vga& vga, std::uint64_t frame) {
  int phase = 0;
  if (vga.modeControl & pc::kAcBlinkEnable) {
    for (int cell = 0; cell < pc::kColumns * pc::kRows; ++cell) {
      if (vga.text[2 * cell + 1] & 0x80) {
        phase |= static_cast<int>((frame / pc::kTextBlinkFrames) & 1);
        break;
      }
    }
  }
  if (CursorShows(vga)) phase |= static_cast<int>(((frame / pc::kCursorBlinkFrames) & 1) << 1);
  return phase;
}

}  // namespace host
