// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The one parser of vrk's numeric and date options, applied to the text as given, before it is
// converted: plain decimals only (no sign where none is allowed, no exponent, no hexadecimal,
// no blank, no infinity or NaN), a value past the range refused with the range in the message,
// and dates that exist.
#pragma once
#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

namespace vrk {

// A whole number from low to high in decimal digits.
CLI::Validator WholeNumber(std::uint64_t low, std::uint64_t high);
// Parses what WholeNumber accepts; false for anything else.
bool ParseWholeNumber(const std::string& text, std::uint64_t high, std::uint64_t& value);

// A decimal number from low to high (above low when aboveLow), written as digits with at most
// one point and a leading minus where low is below 0; unit names what it counts ("seconds").
CLI::Validator DecimalNumber(double low, double high, const std::string& unit, bool aboveLow = false);
// Parses a decimal number as DecimalNumber writes it; false for anything else.
bool ParseDecimal(const std::string& text, double& value);

// A number of seconds above 0 and at most high that lasts at least one sample at sampleRate.
CLI::Validator Seconds(double high, double sampleRate);

// A date as yyyy/mm/dd that is on the calendar, from 0001/01/01 to 9999/12/31.
CLI::Validator Date();
bool ValidDate(const std::string& text);

}  // namespace vrk
