// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Runs a built program as a user runs it from a shell, with what it writes captured.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

struct Command {
  std::string program{};           // the program's path (VRK_PATH, ...)
  std::string arguments{};         // as typed after it in sh: quote what holds spaces
  std::filesystem::path folder{};  // where it runs; empty: the current directory
  // Shell text put before the program: settings (NAME=value), commands ended by ";" (a ulimit,
  // a trap), a program it runs under (timeout 120), a job started with "&" beside it.
  std::string before{};
  // Where its standard output goes, as sh writes it after ">" ("/dev/full", "&-" to close it, a
  // file name); empty: captured in Ran::out.
  std::string outputTo{};
  bool errorsToOutput = false;     // standard error goes where standard output goes
};

struct Ran {
  int exitCode = -1;  // its exit status as sh gives it (128 + N when signal N ended it)
  std::string out;    // standard output (when captured)
  std::string err;    // standard error (unless errorsToOutput)
};

// Runs the command through /bin/sh and waits for it and for any job started in `before`.
Ran Run(const Command& command);

// text quoted for sh as one word.
std::string ShellQuote(const std::string& text);

}  // namespace testsupport
