// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// What the VGA shows, as the hosts see it: a copy taken at a frame, whether it differs from the
// picture on display, and which blink phases it depends on.
#pragma once
#include <cstdint>

#include "pc/machine.h"
#include "pc/vga.h"

namespace host {

// Copies the VGA state under the machine lock (an interrupt handler may write ports meanwhile).
void CopyPicture(pc::Machine& machine, pc::Vga& into);

// True when a and b show the same picture in the same blink phases: same cells, glyphs,
// resolved colours, blink mode and cursor.
bool SamePicture(const pc::Vga& a, const pc::Vga& b);

// The phases of frame that matter for vga: bit 0 the text blink (only when some cell blinks),
// bit 1 the cursor blink (only when the cursor shows). A picture is redrawn when this changes.
int VisiblePhase(const pc::Vga& vga, std::uint64_t frame);

// The first frame after `frame` at which VisiblePhase may change; 0 when it never does (nothing
// blinks, no cursor shows).
std::uint64_t NextPhaseChange(const pc::Vga& vga, std::uint64_t frame);

// True when the hardware cursor shows on the screen: not disabled by bit 5 of its start line,
// start not below end, and on one of the 2000 cells.
bool CursorShows(const pc::Vga& vga);

}  // namespace host
