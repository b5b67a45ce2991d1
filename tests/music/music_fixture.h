// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Small modules built in the test, a recording port observer, and a fixture that runs the player
// on a fresh emulated PC.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "music/effects.h"
#include "music/instruments.h"
#include "music/play/module_player.h"
#include "music/player.h"
#include "music/sequencer.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "reader/program.h"

namespace music_test {

using Bytes = std::vector<std::uint8_t>;

// One event item as the module stores it.
struct Event {
  std::uint8_t note = 0;
  std::uint8_t octave = 0;
  std::uint8_t instrument = 0;
  std::uint8_t command = 0;
  std::uint8_t param = 0;
};

inline Bytes EventBytes(const Event& e) {
  return {static_cast<std::uint8_t>(e.param & 0x7F),
          static_cast<std::uint8_t>((e.command & 0x0F) | (e.instrument & 0x0F) << 4),
          static_cast<std::uint8_t>((e.instrument >> 4 & 1) | (e.octave & 7) << 1 | e.note << 4)};
}

// A track's items from the events on its rows; the rows between become run items, and the last
// run reaches row 64.
inline Bytes TrackItems(const std::map<int, Event>& rows) {
  Bytes items;
  int next = 0;
  auto emptyRows = [&items](int n) {
    while (n > 0) {
      int part = n > 127 ? 127 : n;
      items.push_back(static_cast<std::uint8_t>(0x80 | part));
      n -= part;
    }
  };
  for (const auto& [row, event] : rows) {
    emptyRows(row - next);
    Bytes e = EventBytes(event);
    items.insert(items.end(), e.begin(), e.end());
    next = row + 1;
  }
  emptyRows(64 - next);
  return items;
}

// A module laid out field by field; every field has a plain default.
struct ModuleBuilder {
  struct Record {
    std::uint16_t number;
    Bytes items;
  };
  std::array<std::array<std::uint8_t, 11>, 26> instruments{};
  std::uint8_t songLength = 1;
  std::uint8_t lastPattern = 0;
  std::array<std::uint8_t, 128> orderList{};
  std::vector<std::array<std::uint16_t, 9>> patterns;  // missing patterns: track 0 everywhere
  std::vector<Record> records;
  std::optional<std::uint16_t> trackCount;  // default: the number of records

  // Pattern p uses tracks first*9 .. first*9+8, one per channel.
  void Pattern(int p, std::uint16_t firstTrack) {
    if (patterns.size() <= static_cast<std::size_t>(p)) patterns.resize(p + 1);
    for (int ch = 0; ch < 9; ++ch) patterns[p][ch] = static_cast<std::uint16_t>(firstTrack + ch);
  }
  void Track(std::uint16_t number, Bytes items) { records.push_back({number, std::move(items)}); }

  Bytes Build() const {
    Bytes m(1072, 0);
    for (int k = 0; k < 26; ++k) {
      for (int i = 0; i < 11; ++i) m[71 + 34 * k + i] = instruments[k][i];
    }
    m[932] = songLength;
    m[933] = lastPattern;
    for (int i = 0; i < 128; ++i) m[934 + i] = orderList[i];
    auto word = [&m](std::uint16_t w) {
      m.push_back(static_cast<std::uint8_t>(w & 0xFF));
      m.push_back(static_cast<std::uint8_t>(w >> 8));
    };
    for (int p = 0; p <= lastPattern; ++p) {
      for (int ch = 0; ch < 9; ++ch) {
        word(static_cast<std::size_t>(p) < patterns.size() ? patterns[p][ch] : 0);
      }
    }
    word(trackCount.value_or(static_cast<std::uint16_t>(records.size())));
    for (const Record& r : records) {
      word(r.number);
      m.insert(m.end(), r.items.begin(), r.items.end());
    }
    return m;
  }
};

// An instrument whose bytes are easy to tell apart in a register log: byte i is base + i, with
// byte 1 and byte 6 given (total levels), and byte 10 the connection.
inline std::array<std::uint8_t, 11> TestInstrument(std::uint8_t modLevelByte = 0x10,
                                                   std::uint8_t carLevelByte = 0x08,
                                                   std::uint8_t connection = 0x00) {
  return {0x21, modLevelByte, 0xF2, 0x43, 0x01, 0x31, carLevelByte, 0xF4, 0x45, 0x02,
          connection};
}

struct Access {
  bool out;
  std::uint16_t port;
  std::uint8_t value;
  bool interruptsEnabled;
  std::uint64_t timerInterrupts;
};

struct OplWrite {
  std::uint8_t reg;
  std::uint8_t value;
  bool operator==(const OplWrite&) const = default;
};

// Records every port access in order.
class Recorder : public pc::PortObserver {
 public:
  explicit Recorder(pc::Machine* machine = nullptr) : machine_(machine) {}
  void OnOut(std::uint16_t port, std::uint8_t value) override { Add(true, port, value); }
  void OnIn(std::uint16_t port, std::uint8_t value) override { Add(false, port, value); }
  void Clear() { log.clear(); }

  // The values written to 389h with the register last written to 388h.
  std::vector<OplWrite> OplWrites() const {
    std::vector<OplWrite> writes;
    std::uint8_t index = 0;
    for (const Access& a : log) {
      if (!a.out) continue;
      if (a.port == pc::kPortOplIndex) index = a.value;
      if (a.port == pc::kPortOplData) writes.push_back({index, a.value});
    }
    return writes;
  }
  std::vector<std::uint8_t> Writes(std::uint16_t port) const {
    std::vector<std::uint8_t> values;
    for (const Access& a : log) {
      if (a.out && a.port == port) values.push_back(a.value);
    }
    return values;
  }
  int Reads(std::uint16_t port) const {
    int n = 0;
    for (const Access& a : log) n += !a.out && a.port == port;
    return n;
  }

  std::vector<Access> log;

 private:
  void Add(bool out, std::uint16_t port, std::uint8_t value) {
    log.push_back({out, port, value, machine_ ? machine_->InterruptsEnabled() : true,
                   machine_ ? machine_->TimerInterrupts() : 0});
  }
  pc::Machine* machine_;
};

// A note's pitch position, from the twelve F-numbers written out here once more.
inline int NoteToPitchOf(int note, int octave) {
  static constexpr int kFnums[12] = {343, 363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647};
  return 344 * octave + kFnums[note - 1] - 342;
}

// The pitch position that a pair of A0h/B0h values stands for.
inline int PitchOf(std::uint8_t a0, std::uint8_t b0) {
  int fnum = a0 | (b0 & 0x03) << 8;
  int block = (b0 >> 2) & 0x07;
  return block * 344 + fnum - 342;
}

// The pitch positions written to channel ch, one per B0h write that keys on (each after its A0h).
inline std::vector<int> PitchesWritten(const std::vector<OplWrite>& writes, int ch) {
  std::vector<int> pitches;
  std::uint8_t a0 = 0;
  for (const OplWrite& w : writes) {
    if (w.reg == 0xA0 + ch) a0 = w.value;
    if (w.reg == 0xB0 + ch && (w.value & 0x20)) pitches.push_back(PitchOf(a0, w.value));
  }
  return pitches;
}

// The values written to one register, in order.
inline std::vector<std::uint8_t> ValuesOf(const std::vector<OplWrite>& writes, std::uint8_t reg) {
  std::vector<std::uint8_t> values;
  for (const OplWrite& w : writes) {
    if (w.reg == reg) values.push_back(w.value);
  }
  return values;
}

// A fresh PC with or without the chip, the program's variables as at power-on, and a recorder on
// the bus.
// The machine is a module player's (current for the test, its observer taken off at the end);
// the tests start the player themselves, so that they see PlayerStart's own work.
class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override { MakeMachine(true); }
  void TearDown() override { player.reset(); }

  void MakeMachine(bool oplPresent) {
    pc::MachineOptions options;
    options.oplPresent = oplPresent;
    player.reset();
    player = std::make_unique<play::ModulePlayer>(options);
    machine = &player->Machine();
    recorder = std::make_unique<Recorder>(machine);
    player->Observe(recorder.get());
    vornakle::ResetProgram();
  }

  // Starts the player on the module without the timer hook (ticks are called by the test), and
  // clears the record of the start.
  void Start(Bytes bytes, std::uint8_t noTimerMode = 1) {
    Load(std::move(bytes));
    vornakle::PlayerStart(View(), &state, noTimerMode);
    recorder->Clear();
  }
  // The module goes into a block of exactly its size, so that the address sanitizer sees any
  // read past its end.
  void Load(Bytes bytes) {
    module = std::move(bytes);
    block = std::make_unique<std::uint8_t[]>(module.size());
    std::copy(module.begin(), module.end(), block.get());
  }
  vornakle::Module View() const {
    return {block.get(), static_cast<std::uint16_t>(module.size())};
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) vornakle::PlayerTick(View(), state);
  }
  std::vector<OplWrite> Writes() const { return recorder->OplWrites(); }

  std::unique_ptr<play::ModulePlayer> player;
  pc::Machine* machine = nullptr;
  std::unique_ptr<Recorder> recorder;
  Bytes module;
  std::unique_ptr<std::uint8_t[]> block;
  vornakle::PlayerState state{};
};

}  // namespace music_test
