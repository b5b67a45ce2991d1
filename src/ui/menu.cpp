// Placeholder menu until the screens are in place: the reader ends at once.
#include "ui/menu.h"

#include "shell/program.h"

namespace vornakle {
MenuState savedMenu{1, 1, 6};
void RunMenu(MenuState state) {
  savedMenu = state;
  QuitProgram();
}
}  // namespace vornakle
