// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Program entry, the three runs chosen by the first argument, and the two ways to end.
#pragma once
#include <string_view>

namespace vornakle {

// Both endings throw this; main catches it, so every host restores the terminal or closes its
// window on every path.
struct ProgramEnd {
  int exitCode;
};

inline constexpr std::string_view kNoIssueFileMessage = "brak pliku m-vrk00h.dat.... ";
inline constexpr std::string_view kBadIssueFileMessage = "zly plik m-vrk00h.dat.... ";

// Returns every variable of the program to its value at power-on, as a freshly loaded program
// finds them: console, article lines and key, text edition, saved menu, flash ramp, player,
// tune slot (its blocks released) and music flags. Whoever runs the program more than once in
// one process calls it before each run; the machine must not hold the player's timer handler
// then (a new machine, or the music stopped).
void ResetProgram();

// Runs the program with its command line; ends only by throwing ProgramEnd.
[[noreturn]] void ProgramMain(int argc, const char* const* argv);

// The orderly exit: music stopped, text mode 3, "bye...", exit code 0.
[[noreturn]] void QuitProgram();
// The fatal exit: as QuitProgram, with message in place of "bye..." and exit code 1.
[[noreturn]] void FatalExit(std::string_view message);
// The run-time error stop of the text edition: a report naming the error, exit code errorNumber.
[[noreturn]] void RunTimeError(int errorNumber);

}  // namespace vornakle
