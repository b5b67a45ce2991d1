// The main menu: ten article titles, six at a time, one highlighted.
#pragma once
#include <cstdint>

namespace vornakle {

struct MenuState {
  std::uint8_t cursor;
  std::uint8_t top;
  std::uint8_t bottom;
};

extern MenuState savedMenu;

// Runs the reader from the menu; ends only through QuitProgram or FatalExit.
[[noreturn]] void RunMenu(MenuState state);

}  // namespace vornakle
