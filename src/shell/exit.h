// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The two ways to end, the text edition's run-time error stop, and the exit procedure that the
// orderly and the fatal exit run first, as a DOS program's exit procedure is run.
#pragma once
#include <string_view>

namespace vornakle {

// Every ending throws this; the run catches it, so every host restores the terminal or closes
// its window on every path.
struct ProgramEnd {
  int exitCode;
};

// What the program leaves behind it in order before its last message: installed by the part of
// the program that holds the machine's state (the reader installs "stop the music, text mode").
// None until one is installed.
using ExitProcedure = void (*)();
extern ExitProcedure exitProc;

// The orderly exit: the exit procedure, "bye...", exit code 0.
[[noreturn]] void QuitProgram();
// The fatal exit: as QuitProgram, with message in place of "bye..." and exit code 1.
[[noreturn]] void FatalExit(std::string_view message);
// The run-time error stop of the text edition: a report naming the error, exit code errorNumber.
// It leaves the screen as it is (the text edition runs before the music or the reader screen).
[[noreturn]] void RunTimeError(int errorNumber);

}  // namespace vornakle
