// Key names as scripts and tests write them (Enter Esc Up Down Left Right PgUp PgDn Home End F1
// F2 F3, or one character), and the BIOS codes they stand for.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct BiosKey {
  std::uint8_t character;
  std::uint8_t scan;
};

std::optional<BiosKey> KeyByName(std::string_view name);
// A blank-separated list of key names; false with error naming the first unknown one.
bool ParseKeyScript(std::string_view text, std::vector<BiosKey>& keys, std::string& error);

}  // namespace host
