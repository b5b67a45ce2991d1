// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The orderly and fatal exits and the run-time error stop: the last words on standard output.
#include "shell/exit.h"

#include <cstring>
#include <string>

#include "assets/tables.h"
#include "shell/console.h"

namespace vornakle {

ExitProcedure exitProc = nullptr;

namespace {

[[noreturn]] void EndWith(std::string_view message, int exitCode) {
  SetWindow(1, 1, 80, 25);
  if (exitProc) exitProc();
  // What stands on the cleared screen now is also what the user's shell shows afterwards.
  SetStandardOutputEcho(true);
  PutText(message);
  EndLine();
  throw ProgramEnd{exitCode};
}

}  // namespace

void QuitProgram() { EndWith("bye...", 0); }

void FatalExit(std::string_view message) { EndWith(message, 1); }

void RunTimeError(int errorNumber) {
  std::string report = "Runtime error " + std::to_string(errorNumber) + ": ";
  report += errorNumber == 101 ? "disk write error (disk full)" : std::strerror(errorNumber);
  report += " (";
  report += kTextEditionName;
  report += ")";
  SetStandardOutputEcho(true);
  PutText(report);
  EndLine();
  throw ProgramEnd{errorNumber & 0xFF};
}

}  // namespace vornakle
