// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The tune compiler: the text tune format in, a packed module of an exact size out; and
// the dumper that prints a module in the same format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tune {

// Compiles source (named fileName in messages). exactSize > 0 pads the module to that size or
// refuses when it does not fit. On failure returns false with error as "file:line:column: what".
bool CompileTune(std::string_view source, const std::string& fileName, std::size_t exactSize,
                 std::vector<std::uint8_t>& module, std::string& error);

// Prints a module in the text tune format. For a module this compiler wrote, compiling the text
// gives the same bytes. Returns false with a reason for a module that cannot be read.
bool DumpTune(std::span<const std::uint8_t> module, std::string& text, std::string& error);

}  // namespace tune
