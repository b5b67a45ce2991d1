// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Where vrk's music commands take a tune from: a module file, or tune k of an issue file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vrk {

using Bytes = std::vector<std::uint8_t>;

// What every command takes for a module: a regular file of 1 to 65535 bytes. For an issue file:
// a regular file of at most the issue's size that holds the tune asked for (one cut short still
// holds the tunes in front of the cut); taken as a whole, one of exactly the issue's size.
// vrk::Failure, with what the file is and what it should be, for anything else.
//
// A module file's bytes: a regular file of 1 to 65535 bytes, else vrk::Failure. A module that
// the player plays but the format does not allow is kept, with a warning on standard error
// that says what is wrong with it.
Bytes ReadModule(const std::string& path);
// Tune k's bytes from an issue file, read by path at the offset the built-in table gives;
// vrk::Failure when the file is not regular, empty, longer than an issue file or too short
// for it.
Bytes TuneFromIssue(const std::string& path, int k);
// Whether the regular file at path is an issue file by its size (false: take it for a module).
bool IsIssueFile(const std::string& path);

}  // namespace vrk
