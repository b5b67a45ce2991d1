// Placeholder main screen until the screens are in place.
#include "ui/screen.h"

#include "assets/tables.h"
#include "shell/console.h"

namespace vornakle {
void DrawMainScreen(bool) {
  SetWindow(1, 1, 80, 25);
  ClearWindow();
}
void ShowTuneTitle(int n) {
  SetWindow(1, 1, 80, 25);
  MoveCursor(16, 2);
  PutText(Tune(n).title);
}
}  // namespace vornakle
