// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Checks for vrk's numeric options, applied to the text as given, before it is converted: a
// sign, a fraction or a value past the range is refused with the allowed range in the message.
#pragma once
#include <CLI/CLI.hpp>

#include <cstdint>

namespace vrk {

// A whole number from low to high in decimal digits.
CLI::Validator WholeNumber(std::uint64_t low, std::uint64_t high);
// A number of seconds above 0 and at most high.
CLI::Validator Seconds(double high);
// Parses what WholeNumber accepts; false for anything else.
bool ParseWholeNumber(const std::string& text, std::uint64_t high, std::uint64_t& value);

}  // namespace vrk
