// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// A stand-in program for the host tests: it draws a known screen through the emulated PC, shows
// the BIOS code of every key, and ends on Escape, as the reader does, through whatever host the
// environment picks. Arguments: "tone" plays a changing tone from the timer interrupt, "flash"
// runs a palette flash first, "cursor" shows the hardware cursor, "crash" dies of SIGSEGV at the
// first key, "stall" stops waiting for keys after the first one (the end must come by signal),
// "slow" takes 0.4 s over each key (as the reader's F1 and F2 do with their flash) and says at
// the end how many it took.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "host/common/host.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/ports.h"

namespace {

constexpr std::uint8_t kTitleAttribute = 0x1E;  // yellow on blue
constexpr int kKeyRow = 7;
constexpr int kShownKeys = 8;

void Put(int column, int row, std::string_view text, std::uint8_t attribute) {
  std::uint8_t* cell = pc::TextMemory() + 2 * (row * 80 + column);
  for (char c : text) {
    *cell++ = static_cast<std::uint8_t>(c);
    *cell++ = attribute;
  }
}

void DrawScreen() {
  std::uint8_t* text = pc::TextMemory();
  for (int i = 0; i < 2000; ++i) {
    text[2 * i] = ' ';
    text[2 * i + 1] = 0x07;
  }
  Put(0, 0, "HOST DEMO", kTitleAttribute);
  // Rows 2-5: the 256 codes of the PC code page, 64 a row, light grey on black.
  for (int code = 0; code < 256; ++code) {
    std::uint8_t* cell = text + 2 * ((2 + code / 64) * 80 + code % 64);
    cell[0] = static_cast<std::uint8_t>(code);
    cell[1] = 0x07;
  }
  Put(0, kKeyRow, "KEYS", 0x0F);
  Put(0, 9, "BLINK", 0x8C);  // light red, blinking
  Put(77, 24, "END", 0x4F);  // white on red in the last cells: the picture's far corner
}

std::string keysShown;
int keyCount = 0;

void ShowKey(std::uint16_t key) {
  char word[16];
  std::snprintf(word, sizeof word, " %04X", key);
  keysShown += word;
  if (keysShown.size() > kShownKeys * 5) keysShown.erase(0, 5);
  Put(5, kKeyRow, keysShown + "     ", 0x0F);
  ++keyCount;
  std::snprintf(word, sizeof word, "%5d", keyCount);
  Put(50, kKeyRow, word, 0x0F);
}

// ---- the tone: the timer interrupt at 50 Hz steps a melody on channel 0 ----

constexpr std::uint16_t kFnumbers[] = {343, 385, 432, 458, 514, 577, 647, 458};
int ticks = 0;

void WriteOpl(std::uint8_t reg, std::uint8_t value) {
  pc::Out(pc::kPortOplIndex, reg);
  pc::Out(pc::kPortOplData, value);
}

void NoteOn(int step) {
  const std::uint16_t f = kFnumbers[step % 8];
  const int block = 4 + (step / 8) % 2;
  WriteOpl(0xA0, static_cast<std::uint8_t>(f & 0xFF));
  WriteOpl(0xB0, static_cast<std::uint8_t>(0x20 | block << 2 | f >> 8));
  // Louder and softer notes in turn: the level changes as well as the pitch.
  WriteOpl(0x43, static_cast<std::uint8_t>(step % 2 == 0 ? 0x00 : 0x10));
}

void TimerHandler() {
  // A note every half second, keyed off a few ticks before the next so its attack starts anew.
  if (ticks % 25 == 0) NoteOn(ticks / 25);
  if (ticks % 25 == 20) WriteOpl(0xB0, 0);
  ++ticks;
  pc::Out(pc::kPortPicCommand, pc::kEndOfInterrupt);
}

void SetTimer(std::uint16_t count) {
  pc::Out(pc::kPortPitControl, 0x36);
  pc::Out(pc::kPortPitCounter0, static_cast<std::uint8_t>(count & 0xFF));
  pc::Out(pc::kPortPitCounter0, static_cast<std::uint8_t>(count >> 8));
}

void StartTone() {
  WriteOpl(0x20, 0x01);  // modulator: multiple 1
  WriteOpl(0x40, 0x20);
  WriteOpl(0x60, 0xF4);
  WriteOpl(0x80, 0x44);
  WriteOpl(0x23, 0x01);  // carrier
  WriteOpl(0x43, 0x00);
  WriteOpl(0x63, 0xF4);
  WriteOpl(0x83, 0x44);
  WriteOpl(0xC0, 0x06);
  pc::DisableInterrupts();
  pc::SetVector(pc::kTimerVector, &TimerHandler);
  SetTimer(23864);
  pc::EnableInterrupts();
}

void StopTone() {
  pc::DisableInterrupts();
  pc::SetVector(pc::kTimerVector, &pc::Machine::BiosTimerHandler);
  SetTimer(0);
  pc::EnableInterrupts();
  WriteOpl(0xB0, 0);
}

void Flash() {
  pc::Out(pc::kPortPicMask, 0x01);
  for (int step = 0; step < 400; ++step) {
    const auto level = static_cast<std::uint8_t>(step < 200 ? step * 63 / 200 : (400 - step) * 63 / 200);
    pc::Out(pc::kPortDacWriteIndex, 0);
    for (int i = 0; i < 3; ++i) pc::Out(pc::kPortDacData, level);
    pc::PauseMs(1);
  }
  pc::Out(pc::kPortDacWriteIndex, 0);
  for (int i = 0; i < 3; ++i) pc::Out(pc::kPortDacData, 0);
  pc::Out(pc::kPortPicMask, 0x00);
}

void Say(std::string_view text) {
  pc::StandardOutput(text.data(), static_cast<std::uint32_t>(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  bool tone = false, flash = false, cursor = false, crash = false, stall = false, slow = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    tone |= arg == "tone";
    flash |= arg == "flash";
    cursor |= arg == "cursor";
    crash |= arg == "crash";
    stall |= arg == "stall";
    slow |= arg == "slow";
  }
  pc::Machine machine;
  const pc::CurrentMachine current(machine);
  host::HostOptions options;
  options.sound = tone;
  std::unique_ptr<host::HostBase> host = host::ChooseHost(machine, options);
  machine.SetHost(host.get());

  Say("host demo\n");
  DrawScreen();
  if (cursor) {
    pc::bios::SetCursorPosition(4, 7);
  } else {
    pc::bios::SetCursorShape(0x20, 0x00);
  }
  if (tone) StartTone();
  if (flash) Flash();
  for (;;) {
    const std::uint16_t key = pc::bios::ReadKey();
    if (crash) std::raise(SIGSEGV);
    if (key == 0x011B) break;
    ShowKey(key);
    if (slow) pc::PauseMs(400);
    if (stall) {
      for (;;) pc::PauseMs(1000);
    }
  }
  if (tone) StopTone();
  if (slow) Say("demo took " + std::to_string(keyCount) + " keys\n");
  pc::bios::SetMode3();
  Say("demo bye\n");
  host->Finish();
  machine.SetHost(nullptr);
  return 0;
}
