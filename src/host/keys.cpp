// BIOS character and scan codes of the keys the reader knows.
#include "host/keys.h"

#include <array>
#include <sstream>

namespace host {
namespace {
struct NamedKey {
  std::string_view name;
  BiosKey key;
};
// Space needs a name because ParseKeyScript splits its text at blanks and KeyByName refuses a bare
// one. Keys with character 0 are told apart by scan code alone.
constexpr std::array<NamedKey, 14> kKeys = {{
    {"Enter", {13, 0x1C}}, {"Esc", {27, 0x01}},  {"Up", {0, 72}},   {"Down", {0, 80}},
    {"Left", {0, 75}},     {"Right", {0, 77}},   {"PgUp", {0, 73}}, {"PgDn", {0, 81}},
    {"Home", {0, 71}},     {"End", {0, 79}},     {"F1", {0, 59}},   {"F2", {0, 60}},
    {"F3", {0, 61}},       {"Space", {32, 0x39}},
}};
}  // namespace

std::optional<BiosKey> KeyByName(std::string_view name) {
  for (const NamedKey& k : kKeys) {
    if (k.name == name) return k.key;
  }
  // Printable ASCII except the blank, with scan code 0: "a" gives {97, 0}. Names match by exact
  // case, so "enter" ends as nullopt.
  if (name.size() == 1 && name[0] > 32 && name[0] < 127) {
    return BiosKey{static_cast<std::uint8_t>(name[0]), 0};
  }
  return std::nullopt;
}

bool ParseKeyScript(std::string_view text, std::vector<BiosKey>& keys, std::string& error) {
  std::istringstream words{std::string(text)};
  std::string word;
  while (words >> word) {
    auto key = KeyByName(word);
    if (!key) {
      error = "unknown key name '" + word + "'";
      return false;
    }
    // Appends to whatever keys already holds; if a later word is unknown, the keys before it stay
    // there.
    keys.push_back(*key);
  }
  return true;
}

}  // namespace host
