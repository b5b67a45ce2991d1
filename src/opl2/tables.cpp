// The log-sine and exponent ROMs, computed from the formulas that reproduce the die's contents.
#include "opl2/tables.h"

#include <cmath>
#include <numbers>

namespace opl2 {
namespace {
RomTables BuildRoms() {
  RomTables roms{};
  for (int i = 0; i < 256; ++i) {
    const double angle = (i + 0.5) * std::numbers::pi / 512.0;
    roms.logSine[i] = static_cast<std::uint16_t>(std::lround(-std::log2(std::sin(angle)) * 256.0));
    roms.exponent[i] = static_cast<std::uint16_t>(std::lround(1024.0 * std::exp2((255 - i) / 256.0)));
  }
  return roms;
}
}  // namespace

const RomTables& Roms() {
  static const RomTables roms = BuildRoms();
  return roms;
}

}  // namespace opl2
