// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The numeric option checks shared by vrk's commands.
#include "options.h"

#include <cmath>
#include <cstdlib>

namespace vrk {

bool ParseWholeNumber(const std::string& text, std::uint64_t high, std::uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (digit > high || n > (high - digit) / 10) return false;  // past high, never wrapped
    n = n * 10 + digit;
  }
  value = n;
  return true;
}

CLI::Validator WholeNumber(std::uint64_t low, std::uint64_t high) {
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  return CLI::Validator(
      [low, high, range](std::string& text) -> std::string {
        std::uint64_t value = 0;
        if (!ParseWholeNumber(text, high, value) || value < low) {
          return "must be a whole number from " + range + ", not \"" + text + "\"";
        }
        return {};
      },
      "INT in " + range);
}

CLI::Validator Seconds(double high) {
  char limit[32];
  std::snprintf(limit, sizeof limit, "%.0f", high);
  const std::string range = std::string("above 0 and at most ") + limit;
  return CLI::Validator(
      [high, range](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(value) || !(value > 0) || value > high) {
          return "must be a number of seconds " + range + ", not \"" + text + "\"";
        }
        return {};
      },
      "SECONDS " + range);
}

}  // namespace vrk
