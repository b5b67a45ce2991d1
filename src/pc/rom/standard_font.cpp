// Placeholder standard character set (empty glyphs) until the real one is built.
#include "standard_font.h"

#include <array>

namespace pc {
const std::uint8_t* StandardFont() {
  static const std::array<std::uint8_t, kStandardFontBytes> glyphs{};
  return glyphs.data();
}
}  // namespace pc
