// Placeholder main screen until the screens are in place.
#include "ui/screen.h"

#include "shell/console.h"

namespace vornakle {
void DrawMainScreen(bool) {
  SetWindow(1, 1, 80, 25);
  ClearWindow();
}
}  // namespace vornakle
