// Screen composition: the two pictures, direct cell writes, the tune title, the main screen.
#pragma once
#include <string_view>

namespace vornakle {

void DrawMainScreen(bool withFlash);

}  // namespace vornakle
