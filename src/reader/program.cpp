// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Start-up, the choice of run, the power-on reset and the reader's exit procedure.
#include "reader/program.h"

#include <cstdio>
#include <string_view>

#include "issue/article.h"
#include "issue/issue_file.h"
#include "issue/text_edition.h"
#include "music/player.h"
#include "reader/menu.h"
#include "reader/tune_slot.h"
#include "shell/console.h"
#include "video/flash.h"
#include "video/font.h"

namespace vornakle {
namespace {

// Run by the orderly and the fatal exit before their message: the tune stopped and its memory
// released, and the screen back in text mode 3.
void ReaderExit() {
  StopMusic();
  SetTextMode();
}

}  // namespace

ProgramRun ChooseRun(int argc, const char* const* argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "-a") return ProgramRun::kTextEdition;
  if (first == "-n") return ProgramRun::kReaderWithoutMusic;
  return ProgramRun::kReaderWithMusic;
}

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
  exitProc = ReaderExit;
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

  const ProgramRun run = ChooseRun(argc, argv);
  if (run == ProgramRun::kTextEdition) RunTextEdition();

  if (run == ProgramRun::kReaderWithMusic) {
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
