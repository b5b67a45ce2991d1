// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The program's top: what the command line means, the run it chooses, the power-on reset and
// the reader's exit procedure.
#pragma once

#include "shell/exit.h"

namespace vornakle {

// The three runs the first argument chooses.
enum class ProgramRun {
  kReaderWithMusic,     // no argument, or any other
  kReaderWithoutMusic,  // "-n": the sound card is never touched
  kTextEdition,         // "-a": the plain-text edition is written, no screen, no sound
};

// Only the first argument counts, compared whole and case-sensitively. The program and every
// main (which builds the machine and the host to suit) ask this one function.
ProgramRun ChooseRun(int argc, const char* const* argv);

// Returns every variable of the program to its value at power-on, as a freshly loaded program
// finds them: console, article lines and key, text edition, saved menu, flash ramp, player,
// tune slot (its blocks released), music flags, and the exit procedure as the reader installs
// it ("stop the music, text mode"). Whoever runs the program more than once in one process
// calls it before each run; the machine must not hold the player's timer handler then (a new
// machine, or the music stopped).
void ResetProgram();

// Runs the program with its command line; ends only by throwing ProgramEnd.
[[noreturn]] void ProgramMain(int argc, const char* const* argv);

}  // namespace vornakle
