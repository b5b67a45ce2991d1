// Screen composition: the two pictures, direct cell writes, the tune title, the main screen.
#pragma once
#include <string_view>

namespace vornakle {

void DrawMainScreen(bool withFlash);
// Tune n's title at column 16 of screen row 2, in the current text attribute.
void ShowTuneTitle(int n);

}  // namespace vornakle
