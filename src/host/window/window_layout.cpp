// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// 4:3 fitting and the factors of sharp scaling.
#include "host/window/window_layout.h"

#include "pc/vga.h"

namespace host {

// Fits a 4:3 area into the output by comparing cross products in 64 bits, then finds the whole
// enlargement factors for it: 1920 x 1080 gives 1440 x 1080 at x = 240, and a size of zero or less
// gives an empty Rect.
Rect FitFourByThree(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  Rect r;
  if (static_cast<long long>(width) * 3 > static_cast<long long>(height) * 4) {
    r.h = height;
    r.w = static_cast<int>(static_cast<long long>(height) * 4 / 3);
  } else {
    r.w = width;
    r.h = static_cast<int>(static_cast<long long>(width) * 3 / 4);
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

SharpFactors SharpFactorsFor(const Rect& area) {
  SharpFactors f;
  if (area.w <= 0 || area.h <= 0) return f;
  // Rounds up: for 1440 x 1080 the factors are 2 and 3.
  f.x = (area.w + pc::kScreenWidth - 1) / pc::kScreenWidth;
  f.y = (area.h + pc::kScreenHeight - 1) / pc::kScreenHeight;
  f.exact = area.w == f.x * pc::kScreenWidth && area.h == f.y * pc::kScreenHeight;
  return f;
}

}  // namespace host
