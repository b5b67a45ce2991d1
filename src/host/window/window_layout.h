// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Where the 720 x 400 picture goes in a window: the largest 4:3 area in the middle (a VGA's
// 400 lines filled a 4:3 tube), and the integer factors of the nearest-neighbour pass that keeps
// the pixels sharp before the final smooth scaling to that area.
#pragma once

namespace host {

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Rect&) const = default;
};

// The largest 4:3 rectangle centred in an output of width x height pixels.
Rect FitFourByThree(int width, int height);

struct SharpFactors {
  int x = 1;
  int y = 1;
  // The area is an exact multiple of 720 x 400: one nearest-neighbour pass, nothing smoothed.
  bool exact = false;
};
// Each factor is the smallest whole multiple of the picture at least as large as the area, so
// the smooth pass only ever shrinks and blends no more than the edge between two source pixels.
SharpFactors SharpFactorsFor(const Rect& area);

}  // namespace host
