// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Start-up, the choice of run, and the orderly and fatal exits.
#include "shell/program.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "issue/article.h"
#include "issue/issue_file.h"
#include "issue/text_edition.h"
#include "music/player.h"
#include "music/tune_slot.h"
#include "shell/console.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "video/flash.h"
#include "video/font.h"

namespace vornakle {
namespace {

[[noreturn]] void EndWith(std::string_view message, int exitCode) {
  SetWindow(1, 1, 80, 25);
  StopMusic();
  SetTextMode();
  // What stands on the cleared screen now is also what the user's shell shows afterwards.
  SetStandardOutputEcho(true);
  PutText(message);
  EndLine();
  throw ProgramEnd{exitCode};
}

}  // namespace

void ResetProgram() {
  ResetConsole();
  lineBuffer = {};
  keyText = {};
  lineKey = 0;
  ResetTextEdition();
  ResetIssueFile();
  savedMenu = kStartMenu;
  rampTable = {};
  rampIndex = 1;
  holdCount = 1;
  flashColour = {};
  oplPresent = 0;
  oldTimerVector = nullptr;
  moduleRef = {};
  stateRef = nullptr;
  noTimer = 0;
  jumpPending = 0;
  jumpRow = 0;
  jumpOrder = 0;
  depthFlags = 0;
  FreeTuneSlot(tuneSlot);
  musicOn = 0;
  currentTune = kStartTune;
}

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

void ProgramMain(int argc, const char* const* argv) {
  InitConsole();
  console.breakCheck = false;
  PutText("Vornakle 00h");
  EndLine();

  // The issue file must open (here or installed); nothing is read yet.
  if (std::FILE* issue = FindIssueFile()) {
    std::fclose(issue);
  } else {
    FatalExit(kNoIssueFileMessage);
  }

  // Only the first argument counts, compared whole and case-sensitively.
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "-a") RunTextEdition();

  if (first != "-n") {
    currentTune = kStartTune;
    StartTune(kStartTune);
    musicOn = 1;
  } else {
    musicOn = 0;
  }
  // From here on the reader owns the screen; only the final message reaches standard output.
  SetStandardOutputEcho(false);
  LoadFont();
  DrawMainScreen(true);
  RunMenu(kStartMenu);
}

}  // namespace vornakle
