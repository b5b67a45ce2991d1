// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The machine's bus, 8259, 8253, vectors, keyboard buffer and clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/realtime_driver.h"

namespace pc {
namespace {

struct Recorder : PortObserver {
  std::vector<std::pair<std::uint16_t, std::uint8_t>> outs;
  void OnOut(std::uint16_t port, std::uint8_t value) override { outs.emplace_back(port, value); }
  void OnIn(std::uint16_t, std::uint8_t) override {}
};

// Counts interrupts and records the sample position of each.
std::vector<std::uint64_t> ticks;
void CountingHandler() {
  ticks.push_back(Current().Now() / kPitClocksPerSample);
  Out(kPortPicCommand, kEndOfInterrupt);
}
void ForgetfulHandler() { ticks.push_back(Current().Now()); }  // never acknowledges

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrent(&machine);
    ticks.clear();
  }
  void TearDown() override { SetCurrent(nullptr); }
  void SetCount(std::uint16_t count) {
    Out(kPortPitCounter0, static_cast<std::uint8_t>(count & 0xFF));
    Out(kPortPitCounter0, static_cast<std::uint8_t>(count >> 8));
  }
  Machine machine;
};

TEST_F(MachineTest, AnEmptyBusReadsFFAndIgnoresWrites) {
  for (int port : {0x00, 0x60, 0x201, 0x2F8, 0xFFFF}) {
    EXPECT_EQ(In(static_cast<std::uint16_t>(port)), 0xFF) << port;
  }
  Out(0x201, 0x12);
  Machine noCard(MachineOptions{.oplPresent = false});
  SetCurrent(&noCard);
  EXPECT_EQ(In(kPortOplIndex), 0xFF);
  SetCurrent(&machine);
  EXPECT_EQ(In(kPortOplIndex) & 0xE0, 0x00);  // an idle chip
}

// Each machine's VGA starts out of retrace, whatever another machine's reads left behind.
TEST_F(MachineTest, RetraceAlternatesFromPowerOnInEveryMachine) {
  const std::vector<std::uint8_t> expected{0x09, 0x00, 0x09};
  for (int run = 0; run < 2; ++run) {
    Machine fresh;
    SetCurrent(&fresh);
    std::vector<std::uint8_t> reads;
    for (int i = 0; i < 3; ++i) reads.push_back(In(kPortInputStatus1) & 0x09);
    EXPECT_EQ(reads, expected) << "machine " << run;
  }
  SetCurrent(&machine);
}

TEST_F(MachineTest, TimerTicksFallOnExactSamplesAtTheCount) {
  SetVector(kTimerVector, CountingHandler);
  SetCount(23863);  // loaded when the BIOS's 65536-clock period ends
  machine.Run(kSampleRate, nullptr);
  ASSERT_GE(ticks.size(), 40u);
  // The first at 65536 clocks, then every 23863 clocks, each on the first sample at or after it.
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const std::uint64_t clock = 65536 + 23863 * i;
    EXPECT_EQ(ticks[i], (clock + kPitClocksPerSample - 1) / kPitClocksPerSample) << i;
  }
  EXPECT_EQ(machine.TimerPeriod(), 23863u);
}

TEST_F(MachineTest, ACountOfZeroMeans65536) {
  SetCount(0);
  machine.Run(3000, nullptr);
  EXPECT_EQ(machine.TimerPeriod(), 65536u);
}

TEST_F(MachineTest, AMaskedTickWaitsAndIsDeliveredOnceWhenTheMaskOpens) {
  SetVector(kTimerVector, CountingHandler);
  SetCount(1000);
  machine.Run(6000, nullptr);
  const std::size_t before = ticks.size();
  Out(kPortPicMask, 0x01);
  machine.Run(5000, nullptr);  // several periods pass while masked
  EXPECT_EQ(ticks.size(), before);
  Out(kPortPicMask, 0x00);  // the one latched request comes through at once
  EXPECT_EQ(ticks.size(), before + 1);
}

TEST_F(MachineTest, NoNewTickUntilTheHandlerAcknowledges) {
  SetVector(kTimerVector, ForgetfulHandler);
  SetCount(1000);
  machine.Run(20000, nullptr);
  EXPECT_EQ(ticks.size(), 1u);
  Out(kPortPicCommand, kEndOfInterrupt);  // the pending request follows at once
  EXPECT_EQ(ticks.size(), 2u);
}

TEST_F(MachineTest, DisabledInterruptsHoldTicksBack) {
  SetVector(kTimerVector, CountingHandler);
  SetCount(1000);
  machine.Run(3000, nullptr);
  const std::size_t before = ticks.size();
  DisableInterrupts();
  machine.Run(3000, nullptr);  // the driver (here the same thread) cannot deliver
  EXPECT_EQ(ticks.size(), before);
  EnableInterrupts();
  EXPECT_EQ(ticks.size(), before + 1);
}

TEST_F(MachineTest, TheBiosHandlerOnlyAcknowledges) {
  Recorder recorder;
  machine.SetObserver(&recorder);
  machine.Run(3000, nullptr);  // the first BIOS tick at 65536 clocks = sample 2731
  machine.SetObserver(nullptr);
  ASSERT_EQ(recorder.outs.size(), 1u);
  EXPECT_EQ(recorder.outs[0], std::make_pair(kPortPicCommand, kEndOfInterrupt));
  EXPECT_EQ(GetVector(kTimerVector), &Machine::BiosTimerHandler);
}

TEST_F(MachineTest, TheKeyboardBufferHoldsFifteenKeys) {
  for (int i = 0; i < kKeyBufferSize; ++i) {
    EXPECT_TRUE(machine.PushKey(static_cast<std::uint8_t>('a' + i), 0x1E));
  }
  EXPECT_FALSE(machine.PushKey('z', 0x2C));  // full: the new key is dropped
  EXPECT_EQ(bios::ReadKey(), 0x1E00 | 'a');
  for (int i = 1; i < kKeyBufferSize; ++i) bios::ReadKey();
  EXPECT_FALSE(bios::KeyAvailable());
}

TEST_F(MachineTest, RunMsCarriesTheFractionOfASample) {
  const std::uint64_t start = machine.Now();
  for (int i = 0; i < 1000; ++i) machine.RunMs(1);
  EXPECT_EQ(machine.Now() - start, std::uint64_t{kSampleRate} * kPitClocksPerSample);
}

// The chip sees a key-off only when at least one sample passes before the key-on, as the
// status-read delays of a register write make sure on a real card.
std::vector<std::int16_t> RetriggerRender(int readsBetween, bool retrigger) {
  Machine m;
  SetCurrent(&m);
  auto write = [](std::uint8_t reg, std::uint8_t value, int reads) {
    Out(kPortOplIndex, reg);
    Out(kPortOplData, value);
    for (int i = 0; i < reads; ++i) In(kPortOplIndex);
  };
  const std::pair<std::uint8_t, std::uint8_t> setup[] = {
      {0x01, 0x20}, {0x20, 0x01}, {0x40, 0x3F}, {0x60, 0x00}, {0x80, 0xFF}, {0x23, 0x21},
      {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x0F}, {0xC0, 0x00}, {0xA0, 0x44}, {0xB0, 0x32}};
  for (auto [reg, value] : setup) write(reg, value, 30);
  std::vector<std::int16_t> out(4000);
  m.Run(2000, out.data());
  if (retrigger) {
    write(0xB0, 0x12, readsBetween);  // key off
    write(0xB0, 0x32, 0);             // key on again
  }
  m.Run(2000, out.data() + 2000);
  SetCurrent(nullptr);
  return out;
}

TEST(MachineBusTime, AKeyOffWithTheChipsDelayRetriggersTheNote) {
  const auto steady = RetriggerRender(0, false);
  EXPECT_EQ(RetriggerRender(0, true), steady);   // back to back: the chip never sees the key off
  EXPECT_NE(RetriggerRender(28, true), steady);  // with the delay reads: a new attack
}

// Every access in order, ins with their values.
struct SequenceRecorder : PortObserver {
  std::vector<std::tuple<char, std::uint16_t, std::uint8_t>> accesses;
  void OnOut(std::uint16_t port, std::uint8_t value) override {
    accesses.emplace_back('o', port, value);
  }
  void OnIn(std::uint16_t port, std::uint8_t value) override {
    accesses.emplace_back('i', port, value);
  }
};

// InRepeated(port, n) is n In(port) calls: the same accesses seen, the same bus time (the chip
// hears the writes on the same samples), whether the caller holds the machine or not.
TEST(MachineBusTime, RepeatedReadsAreThatManyReads) {
  for (bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "not held");
    using Accesses = std::vector<std::tuple<char, std::uint16_t, std::uint8_t>>;
    auto render = [held](bool repeated, Accesses& seen) {
      Machine m;
      SetCurrent(&m);  // the BIOS timer handler acknowledges through it
      SequenceRecorder recorder;
      m.SetObserver(&recorder);
      std::vector<std::int16_t> out(3000);
      auto reads = [&](std::uint32_t n) {
        if (repeated) {
          m.InRepeated(kPortOplIndex, n);
        } else {
          for (std::uint32_t i = 0; i < n; ++i) m.In(kPortOplIndex);
        }
      };
      auto write = [&](std::uint8_t reg, std::uint8_t value) {
        std::unique_lock hold(m.Lock(), std::defer_lock);
        if (held) hold.lock();
        m.Out(kPortOplIndex, reg);
        reads(6);
        m.Out(kPortOplData, value);
        reads(22);
      };
      for (auto [reg, value] : {std::pair{0x20, 0x01}, {0x23, 0x01}, {0x43, 0x00}, {0x63, 0xF0},
                                {0xA0, 0x44}, {0xB0, 0x32}, {0xB0, 0x12}, {0xB0, 0x32}}) {
        write(static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
      }
      m.Run(3000, out.data());
      m.SetObserver(nullptr);
      SetCurrent(nullptr);
      seen = recorder.accesses;
      return out;
    };
    Accesses one, each;
    const auto repeated = render(true, one);
    const auto single = render(false, each);
    EXPECT_EQ(one, each);
    EXPECT_GE(one.size(), 8u * 30u);  // and the BIOS tick's acknowledgement
    EXPECT_TRUE(repeated == single);
  }
}

TEST(MachineLock, OnlyTheHoldingThreadSeesItsHold) {
  MachineLock lock;
  EXPECT_FALSE(lock.HeldByThisThread());
  lock.lock();
  lock.lock();  // taken again by its holder
  EXPECT_TRUE(lock.HeldByThisThread());
  bool otherSeesHold = true;
  bool otherTook = true;
  std::thread([&] {
    otherSeesHold = lock.HeldByThisThread();
    otherTook = lock.try_lock();
  }).join();
  EXPECT_FALSE(otherSeesHold);
  EXPECT_FALSE(otherTook);
  lock.unlock();
  EXPECT_TRUE(lock.HeldByThisThread());  // one hold is left
  lock.unlock();
  EXPECT_FALSE(lock.HeldByThisThread());
  std::thread([&] {
    otherTook = lock.try_lock();
    otherSeesHold = lock.HeldByThisThread();
    if (otherTook) lock.unlock();
  }).join();
  EXPECT_TRUE(otherTook);
  EXPECT_TRUE(otherSeesHold);
}

// Counts every access; called inside the machine's lock from whichever thread makes it.
struct AccessCounter : PortObserver {
  std::uint64_t accesses = 0;
  void OnOut(std::uint16_t, std::uint8_t) override { ++accesses; }
  void OnIn(std::uint16_t, std::uint8_t) override { ++accesses; }
};

std::atomic<int> handlerTicks{0};
// A player's tick in small: one register write with its status-read delays, then the
// acknowledgement; every access made inside the driver's hold.
void WritingHandler() {
  Out(kPortOplIndex, 0xA0);
  for (int i = 0; i < 6; ++i) In(kPortOplIndex);
  Out(kPortOplData, 0x44);
  for (int i = 0; i < 22; ++i) In(kPortOplIndex);
  handlerTicks.fetch_add(1, std::memory_order_relaxed);
  Out(kPortPicCommand, kEndOfInterrupt);
}

// The clock driver on a thread of its own, as the audio device's callback is, while the program
// thread makes accesses of its own, some inside disabled interrupts: no tick falls inside a
// disabled section, and no access is lost.
TEST(MachineThreads, TheDriversTicksAndTheProgramsAccessesDoNotMix) {
  Machine machine;
  SetCurrent(&machine);
  AccessCounter counter;
  machine.SetObserver(&counter);
  handlerTicks = 0;
  SetVector(kTimerVector, WritingHandler);
  Out(kPortPitCounter0, 0x00);  // a tick every 256 PIT clocks, about 11 samples
  Out(kPortPitCounter0, 0x01);
  std::atomic<bool> stop{false};
  std::thread driver([&] {
    while (!stop.load()) machine.Run(64, nullptr);
  });
  constexpr int kSections = 2000;
  int ticksInsideSections = 0;
  for (int i = 0; i < kSections; ++i) {
    DisableInterrupts();
    const int before = handlerTicks.load();
    Out(kPortOplIndex, 0xB0);
    for (int r = 0; r < 6; ++r) In(kPortOplIndex);
    Out(kPortOplData, 0x12);
    ticksInsideSections += handlerTicks.load() - before;
    EnableInterrupts();
    In(kPortPicMask);
  }
  // Let the driver deliver a few more ticks after the last section.
  for (const int seen = handlerTicks.load(); handlerTicks.load() < seen + 3;) std::this_thread::yield();
  stop = true;
  driver.join();
  machine.SetObserver(nullptr);
  SetCurrent(nullptr);
  EXPECT_EQ(ticksInsideSections, 0);
  EXPECT_GT(handlerTicks.load(), 3);
  // The program: the two count bytes, then 9 accesses a section; the handler: 31 a tick.
  const std::uint64_t programAccesses = 2 + std::uint64_t{kSections} * 9;
  EXPECT_EQ(counter.accesses, programAccesses + static_cast<std::uint64_t>(handlerTicks.load()) * 31);
}

// A handler that plays on the chip and watches its timers: every tick writes a note with the
// player's status-read delays, restarts timer 1 from a preset that changes with the tick, and
// every fourth tick clears the flags.
int chipTicks = 0;
void ChipHandler() {
  const auto write = [](std::uint8_t reg, std::uint8_t value) {
    Out(kPortOplIndex, reg);
    InRepeated(kPortOplIndex, 6);
    Out(kPortOplData, value);
    InRepeated(kPortOplIndex, 22);
  };
  ++chipTicks;
  write(0x02, static_cast<std::uint8_t>(0x80 + chipTicks * 7));
  write(0x04, (chipTicks & 3) == 0 ? 0x80 : 0x01);
  write(0x04, 0x01);
  write(0xA0, static_cast<std::uint8_t>(chipTicks * 13));
  write(0xB0, static_cast<std::uint8_t>(chipTicks & 1 ? 0x31 : 0x11));
  In(kPortOplIndex);
  Out(kPortPicCommand, kEndOfInterrupt);
}

// Nobody hears the chip: its samples are not computed, and nothing else changes. Every access
// the handler and the program make, with every status the chip's running timer gives, the
// clock and the ticks are those of a machine whose chip renders; the device, if one asks,
// gets silence.
TEST(MachineUnheardChip, EverythingButTheSamplesRunsAsBefore) {
  struct Run {
    std::vector<std::tuple<char, std::uint16_t, std::uint8_t>> accesses;
    std::uint64_t now = 0, ticks = 0;
  };
  const auto play = [](bool unheard) {
    Machine m;
    SetCurrent(&m);
    SequenceRecorder recorder;
    m.SetObserver(&recorder);
    if (unheard) m.SetChipUnheard();
    chipTicks = 0;
    SetVector(kTimerVector, ChipHandler);
    Out(kPortPitCounter0, 0x00);  // a tick every 4096 PIT clocks, about 171 samples
    Out(kPortPitCounter0, 0x10);
    for (int i = 0; i < 300; ++i) {
      m.Run(static_cast<std::uint32_t>(37 + i % 200), nullptr);
      In(kPortOplIndex);  // the program's own look at the status between runs
    }
    m.SetObserver(nullptr);
    SetCurrent(nullptr);
    return Run{recorder.accesses, m.Now(), m.TimerInterrupts()};
  };
  const Run rendered = play(false), unheard = play(true);
  ASSERT_GT(rendered.ticks, 100u);
  EXPECT_EQ(unheard.now, rendered.now);
  EXPECT_EQ(unheard.ticks, rendered.ticks);
  ASSERT_EQ(unheard.accesses.size(), rendered.accesses.size());
  bool flagSeen = false;
  for (std::size_t i = 0; i < rendered.accesses.size(); ++i) {
    ASSERT_EQ(unheard.accesses[i], rendered.accesses[i]) << "access " << i;
    flagSeen = flagSeen || (std::get<0>(rendered.accesses[i]) == 'i' && (std::get<2>(rendered.accesses[i]) & 0x40));
  }
  EXPECT_TRUE(flagSeen);  // the timer's flag was there to be read

  Machine m;
  SetCurrent(&m);
  Out(kPortOplIndex, 0x23);
  Out(kPortOplData, 0x21);
  Out(kPortOplIndex, 0x63);
  Out(kPortOplData, 0xF0);
  Out(kPortOplIndex, 0xA0);
  Out(kPortOplData, 0x44);
  Out(kPortOplIndex, 0xB0);
  Out(kPortOplData, 0x31);
  std::vector<std::int16_t> out(2000, 0x55);
  m.Run(1000, out.data());
  EXPECT_NE(std::count(out.begin(), out.begin() + 1000, std::int16_t{0}), 1000);
  m.SetChipUnheard();
  EXPECT_TRUE(m.ChipUnheard());
  m.Run(1000, out.data() + 1000);
  EXPECT_EQ(std::count(out.begin() + 1000, out.end(), std::int16_t{0}), 1000);
  SetCurrent(nullptr);
}

// The silent driver runs when no sound device does, and none will open: it stops the chip's
// rendering for good.
TEST(MachineUnheardChip, TheSilentDriverMarksTheChipUnheard) {
  Machine m;
  EXPECT_FALSE(m.ChipUnheard());
  { RealTimeDriver driver(m); }
  EXPECT_TRUE(m.ChipUnheard());
}

}  // namespace
}  // namespace pc
