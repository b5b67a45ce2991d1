// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The numeric option checks shared by vrk's commands.
#include "options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/quote.h"

namespace vrk {
namespace {

// "1", "1.5", "43195": as short as it is exact.
std::string NumberText(double value) {
  char text[64];
  // Up to 15 significant digits with trailing zeros dropped, so 43195.0 prints as 43195 and 1.50
  // as 1.5.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string Refusal(const std::string& what, const std::string& text) {
  return "must be " + what + ", not " + platform::Quote(text);
}

}  // namespace

bool ParseWholeNumber(const std::string& text, std::uint64_t high, std::uint64_t& value) {
  // Twenty digits are the length of the largest 64-bit value, 18446744073709551615. Leading zeros
  // count towards that length, and value is left untouched on each refusal.
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // The digit is compared first because high - digit is unsigned and would wrap. With high 255
    // and n 25, a 6 gives (255 - 6) / 10 = 24 and is refused, while a 5 gives 25 and passes.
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
        // ParseWholeNumber checks the upper bound only, so low is tested here. To CLI11 an empty
        // string means accepted and any other is the error shown.
        if (!ParseWholeNumber(text, high, value) || value < low) {
          return Refusal("a whole number from " + range, text);
        }
        return {};
      },
      "INT in " + range);
}

bool ParseDecimal(const std::string& text, double& value) {
  // Digits, then optionally a point and more digits; a minus in front. A hundred characters are
  // more than any range here needs.
  std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
  // Moves the shared position past a run of digits and tells whether there was at least one, so
  // "-", ".5" and "5." are all refused.
  auto digits = [&text, &at] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > from;
  };
  if (text.size() > 100 || !digits()) return false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (!digits()) return false;
  }
  // Anything left over, such as the e3 of "1e3", is refused here, before strtod, which would
  // accept an exponent.
  if (at != text.size()) return false;
  value = std::strtod(text.c_str(), nullptr);
  return std::isfinite(value);
}

CLI::Validator DecimalNumber(double low, double high, const std::string& unit, bool aboveLow) {
  const std::string range = (aboveLow ? "above " + NumberText(low) + " and at most "
                                      : "from " + NumberText(low) + " to ") +
                            NumberText(high);
  const std::string what = "a number" + (unit.empty() ? "" : " of " + unit) + " " + range;
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        double value = 0;
        // With aboveLow the bound itself is out. For a low of 0 that also refuses "-0", since
        // negative zero compares equal to 0.
        if (!ParseDecimal(text, value) || value < low || (aboveLow && value == low) || value > high) {
          return Refusal(what, text);
        }
        return {};
      },
      "NUMBER " + range);
}

CLI::Validator Seconds(double high, double sampleRate) {
  const CLI::Validator range = DecimalNumber(0, high, "seconds", true);
  return CLI::Validator(
      [range, sampleRate](std::string& text) -> std::string {
        // The range check comes first, so the sample count below is worked out only for a value
        // already within bounds.
        std::string error = range(text);
        double value = 0;
        // Rounded to whole samples: at a rate of 44100, 0.00001 s is 0.441 samples and is refused,
        // while 0.00002 s is 0.882, rounds to 1 and passes.
        if (error.empty() && ParseDecimal(text, value) && std::llround(value * sampleRate) < 1) {
          error = "must last at least one sample (1/" + NumberText(sampleRate) + " s), not " +
                  platform::Quote(text);
        }
        return error;
      },
      range.get_description());
}

bool ValidDate(const std::string& text) {
  std::uint64_t year = 0, month = 0, day = 0;
  // The length is tested first, so the fixed positions below exist. ParseWholeNumber refuses signs
  // and blanks within each field but lets zero through, hence the tests against 1.
  if (text.size() != 10 || text[4] != '/' || text[7] != '/' ||
      !ParseWholeNumber(text.substr(0, 4), 9999, year) ||
      !ParseWholeNumber(text.substr(5, 2), 12, month) ||
      !ParseWholeNumber(text.substr(8, 2), 31, day) || year < 1 || month < 1 || day < 1) {
    return false;
  }
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month is known to be 1 to 12 by now, so the index stays in the table. February gets 29
  // days in 2024 and 2000, but 28 in 1900.
  const std::uint64_t last = static_cast<std::uint64_t>(kDays[month - 1]) + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

CLI::Validator Date() {
  return CLI::Validator(
      [](std::string& text) {
        return ValidDate(text) ? std::string() : Refusal("a date on the calendar as yyyy/mm/dd", text);
      },
      "yyyy/mm/dd");
}

}  // namespace vrk
