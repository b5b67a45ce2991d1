// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
#include "host/web/web_motion.h"

namespace host {
namespace {
// A palette unchanged this long is the one changes are measured from (the flash moves every
// 5 ms for 0.4 s).
constexpr auto kSettle = std::chrono::milliseconds(250);
}  // namespace

MotionDamper::Dac MotionDamper::Damped(const pc::Vga& vga, SteadyClock::time_point now) {
  if (!started_) {
    started_ = true;
    rest_ = vga.dac;
    last_ = vga.dac;
    lastChange_ = now;
  } else if (vga.dac != last_) {
    if (now - lastChange_ >= kSettle) rest_ = last_;
    last_ = vga.dac;
    lastChange_ = now;
  } else if (now - lastChange_ >= kSettle) {
    rest_ = last_;
  }
  Dac shown = vga.dac;
  damped_ = false;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      const int from = rest_[i][c];
      const int to = vga.dac[i][c];
      shown[i][c] = static_cast<std::uint8_t>(from + (to - from) / 4);
      if (shown[i][c] != to) damped_ = true;
    }
  }
  return shown;
}

bool MotionDamper::SettleDue(SteadyClock::time_point now) const {
  return damped_ && now - lastChange_ >= kSettle;
}

}  // namespace host
