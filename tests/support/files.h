// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Whole files in and out, for fixtures and for looking at what a program wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The file's bytes; empty when it is missing or cannot be read (a test that needs it there
// says so with its own expectation).
std::string ReadFile(const std::filesystem::path& path);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// Makes or replaces the file with these bytes; throws std::runtime_error naming the file when
// it cannot, so a fixture that was not written fails the test instead of passing it on.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace testsupport
