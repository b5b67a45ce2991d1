// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Reduced motion in the browser: when the reader of the page asks for it, the palette's sudden
// changes (the flash at start and on F1 and F2) are shown at a quarter of their brightness
// change. Only what is drawn is damped; the program's palette steps run unchanged.
#pragma once
#include <array>
#include <cstdint>

#include "host/common/pacing.h"
#include "pc/vga.h"

namespace host {

class MotionDamper {
 public:
  using Dac = std::array<std::array<std::uint8_t, 3>, 256>;

  // The DAC to draw `vga` with at `now`: each entry a quarter of the way from the palette that
  // last stood still to the one the program has set.
  Dac Damped(const pc::Vga& vga, SteadyClock::time_point now);
  // True when the palette has stood still long enough to be drawn as it is, and was last drawn
  // damped: one more picture is due.
  bool SettleDue(SteadyClock::time_point now) const;

 private:
  bool started_ = false;
  bool damped_ = false;
  Dac rest_{};
  Dac last_{};
  SteadyClock::time_point lastChange_{};
};

}  // namespace host
