// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// User text repeated in a message (a file name, a key name, a token of a tune source, a title),
// made safe for a terminal: printable characters as they are (UTF-8 included), everything else
// escaped, so that no control byte of the text ever reaches the terminal.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// Always in double quotes: "a\x1B[31m", "tab\there", "\xFF" (a byte that is not UTF-8), with
// \" and \\ for the quote and the backslash.
std::string Quote(std::string_view text);

// A name as it is when it needs no quoting (printable, no blank, quote or backslash), else as
// Quote gives it: out.wav, "my song.wav", "\x1B[2J".
std::string QuoteName(std::string_view text);

}  // namespace platform
