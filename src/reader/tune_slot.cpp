// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The tune slot: the tune read from the issue file into two fresh blocks and handed to the
// player, and released again only after the player has stopped.
#include "reader/tune_slot.h"

#include <cstdio>
#include <new>

#include "assets/tables.h"
#include "issue/issue_file.h"
#include "music/player.h"
#include "shell/exit.h"
#include "ui/screen.h"

namespace vornakle {

std::uint8_t musicOn = 0;
int currentTune = kStartTune;
TuneSlot tuneSlot{};

namespace {

// Ends the program as a failed tune read does. The file is closed first only because the exit
// here returns to the host instead of ending the process, which would have closed it.
[[noreturn]] void BadIssueFile(std::FILE* file) {
  if (file) std::fclose(file);
  FatalExit(kBadIssueFileMessage);
}

}  // namespace

void LoadTune(TuneSlot& slot, int n) {
  std::FILE* file = OpenIssueFile();
  if (!file) {
    slot.loaded = 0;
    return;
  }
  slot.moduleSize = Tune(n).size;
  // Running out of memory ends the program as a tune that cannot be read does. No timer handler
  // is installed at this point: none yet at start-up, and StopMusic removed it on a switch.
  slot.module = new (std::nothrow) std::uint8_t[slot.moduleSize];
  if (!slot.module) BadIssueFile(file);
  slot.workArea = new (std::nothrow) PlayerState;
  if (!slot.workArea) BadIssueFile(file);
  const std::uint32_t offset = TuneOffset(n);
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) BadIssueFile(file);
  // An issue file too short for the tune gives fewer bytes than asked for.
  if (std::fread(slot.module, 1, slot.moduleSize, file) != slot.moduleSize) BadIssueFile(file);
  slot.loaded = 1;
  std::fclose(file);
}

void StartTune(int n) {
  LoadTune(tuneSlot, n);
  if (tuneSlot.loaded == 0) FatalExit(kBadIssueFileMessage);
  PlayerStart(Module{tuneSlot.module, tuneSlot.moduleSize}, tuneSlot.workArea, 0);
}

void FreeTuneSlot(TuneSlot& slot) {
  slot.loaded = 0;
  delete[] slot.module;
  slot.module = nullptr;
  delete slot.workArea;
  slot.workArea = nullptr;
  slot.moduleSize = 0;
}

void StopMusic() {
  if (musicOn != 1) return;
  PlayerStop();  // the handler is out before its memory goes
  FreeTuneSlot(tuneSlot);
}

void SwitchTune(int n) {
  StopMusic();
  ShowTuneTitle(n);  // written while the music is stopped; on screen even if the load fails
  StartTune(n);
}

}  // namespace vornakle
