// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The hardware layer: WriteOpl's port sequence, the chip probe and reset, the timer and vector
// changes of PlayerStart and PlayerStop, and the timer handler's end-of-interrupt.
#include "music_fixture.h"

namespace music_test {
namespace {

using DriverTest = PlayerFixture;

TEST_F(DriverTest, WriteOplIsOneIndexSixReadsOneValueTwentyTwoReads) {
  vornakle::WriteOpl(0xB3, 0x2D);
  const auto& log = recorder->log;
  ASSERT_EQ(log.size(), 30u);
  EXPECT_TRUE(log[0].out);
  EXPECT_EQ(log[0].port, pc::kPortOplIndex);
  EXPECT_EQ(log[0].value, 0xB3);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_FALSE(log[i].out) << i;
    EXPECT_EQ(log[i].port, pc::kPortOplIndex) << i;
  }
  EXPECT_TRUE(log[7].out);
  EXPECT_EQ(log[7].port, pc::kPortOplData);
  EXPECT_EQ(log[7].value, 0x2D);
  for (int i = 8; i < 30; ++i) {
    EXPECT_FALSE(log[i].out) << i;
    EXPECT_EQ(log[i].port, pc::kPortOplIndex) << i;
  }
}

std::vector<OplWrite> ExpectedReset() {
  std::vector<OplWrite> writes = {{0x02, 0x01}};  // the probe
  for (int r = 1; r <= 0xFF; ++r) {
    writes.push_back({static_cast<std::uint8_t>(r),
                      static_cast<std::uint8_t>(r >= 0x40 && r <= 0x5F ? 0x3F : 0x00)});
  }
  writes.push_back({0x01, 0x20});
  return writes;
}

TEST_F(DriverTest, ResetWithChipProbesThenWritesEveryRegisterOnce) {
  vornakle::OplReset();
  EXPECT_EQ(vornakle::oplPresent, 1);
  EXPECT_EQ(Writes(), ExpectedReset());
  // The probe's two writes and its status read come back to back, without WriteOpl's delays.
  const auto& log = recorder->log;
  ASSERT_GE(log.size(), 4u);
  EXPECT_TRUE(log[0].out && log[0].port == pc::kPortOplIndex && log[0].value == 0x02);
  EXPECT_TRUE(log[1].out && log[1].port == pc::kPortOplData && log[1].value == 0x01);
  EXPECT_TRUE(!log[2].out && log[2].port == pc::kPortOplIndex);
  EXPECT_TRUE(log[3].out && log[3].port == pc::kPortOplIndex && log[3].value == 0x01);
  EXPECT_EQ(log.size(), 3u + 256u * 30u);
}

TEST_F(DriverTest, ResetWithoutChipIsOnlyTheProbe) {
  MakeMachine(false);
  vornakle::OplReset();
  EXPECT_EQ(vornakle::oplPresent, 0);
  ASSERT_EQ(recorder->log.size(), 3u);
  EXPECT_EQ(Writes(), (std::vector<OplWrite>{{0x02, 0x01}}));
  EXPECT_EQ(recorder->Reads(pc::kPortOplIndex), 1);
}

TEST_F(DriverTest, ChipOnceFoundStaysMarkedPresent) {
  vornakle::OplReset();
  ASSERT_EQ(vornakle::oplPresent, 1);
  MakeMachine(false);
  vornakle::oplPresent = 1;  // as left by the earlier reset
  vornakle::OplReset();
  EXPECT_EQ(vornakle::oplPresent, 1);
}

TEST_F(DriverTest, StartWritesCount5D37WithInterruptsOffAndInstallsTheHandler) {
  ModuleBuilder b;
  Load(b.Build());
  vornakle::PlayerStart(View(), &state, 0);
  EXPECT_EQ(recorder->Writes(pc::kPortPitCounter0), (std::vector<std::uint8_t>{0x37, 0x5D}));
  EXPECT_TRUE(recorder->Writes(pc::kPortPitControl).empty());
  for (const Access& a : recorder->log) {
    if (a.port == pc::kPortPitCounter0) {
      EXPECT_FALSE(a.interruptsEnabled);
    }
  }
  EXPECT_TRUE(machine->InterruptsEnabled());
  EXPECT_EQ(machine->GetVector(8), &vornakle::TimerHandler);
  EXPECT_EQ(vornakle::oldTimerVector, &pc::Machine::BiosTimerHandler);
  // The chip reset and the work area come before the timer: all OPL2 writes precede 40h.
  std::size_t lastOpl = 0, firstPit = 0;
  for (std::size_t i = 0; i < recorder->log.size(); ++i) {
    if (recorder->log[i].port == pc::kPortOplData) lastOpl = i;
    if (recorder->log[i].port == pc::kPortPitCounter0 && firstPit == 0) firstPit = i;
  }
  EXPECT_LT(lastOpl, firstPit);
  EXPECT_EQ(state.speed, 6);
}

TEST_F(DriverTest, StopWritesFFFFRestoresTheVectorThenResetsTheChip) {
  ModuleBuilder b;
  Load(b.Build());
  vornakle::PlayerStart(View(), &state, 0);
  recorder->Clear();
  vornakle::PlayerStop();
  EXPECT_EQ(recorder->Writes(pc::kPortPitCounter0), (std::vector<std::uint8_t>{0xFF, 0xFF}));
  for (const Access& a : recorder->log) {
    if (a.port == pc::kPortPitCounter0) {
      EXPECT_FALSE(a.interruptsEnabled);
    }
  }
  EXPECT_EQ(machine->GetVector(8), &pc::Machine::BiosTimerHandler);
  EXPECT_TRUE(machine->InterruptsEnabled());
  std::vector<OplWrite> writes = Writes();
  EXPECT_EQ(writes, ExpectedReset());
  EXPECT_EQ(recorder->log.front().port, pc::kPortPitCounter0);

  // A second stop repeats the same: the kept vector, the count and the reset.
  recorder->Clear();
  vornakle::PlayerStop();
  EXPECT_EQ(recorder->Writes(pc::kPortPitCounter0), (std::vector<std::uint8_t>{0xFF, 0xFF}));
  EXPECT_EQ(machine->GetVector(8), &pc::Machine::BiosTimerHandler);
  EXPECT_EQ(Writes(), ExpectedReset());
}

TEST_F(DriverTest, NoTimerModeLeavesTimerAndVectorAlone) {
  ModuleBuilder b;
  Load(b.Build());
  vornakle::PlayerStart(View(), &state, 1);
  vornakle::PlayerStop();
  EXPECT_TRUE(recorder->Writes(pc::kPortPitCounter0).empty());
  EXPECT_EQ(machine->GetVector(8), &pc::Machine::BiosTimerHandler);
  EXPECT_EQ(vornakle::oldTimerVector, nullptr);
  EXPECT_EQ(Writes().size(), 2 * ExpectedReset().size());
}

TEST_F(DriverTest, WithoutChipStartAndStopTouchTheChipOnlyWithTheProbe) {
  MakeMachine(false);
  ModuleBuilder b;
  b.Pattern(0, 0);
  b.Track(0, TrackItems({{0, {1, 4, 1, 0, 0}}}));
  Load(b.Build());
  vornakle::PlayerStart(View(), &state, 0);
  machine->Run(pc::kSampleRate, nullptr);  // about 50 ticks
  vornakle::PlayerStop();
  EXPECT_GT(machine->TimerInterrupts(), 40u);
  EXPECT_EQ(Writes(), (std::vector<OplWrite>{{0x02, 0x01}, {0x02, 0x01}}));
  EXPECT_EQ(recorder->Reads(pc::kPortOplIndex), 2);
  // The handler still acknowledges every tick; without a chip nothing advances.
  EXPECT_EQ(recorder->Writes(pc::kPortPicCommand).size(), machine->TimerInterrupts());
  EXPECT_EQ(state.tickCount, 6);
}

// A module whose first row starts a note on channel 0, so that tick 6 writes registers.
Bytes OneNoteModule() {
  ModuleBuilder b;
  b.instruments[0] = TestInstrument();
  b.Pattern(0, 0);
  b.Track(0, TrackItems({{0, {1, 4, 1, 0, 0}}}));
  return b.Build();
}

TEST_F(DriverTest, HandlerSendsEndOfInterruptAfterTheTicksWrites) {
  Load(OneNoteModule());
  vornakle::PlayerStart(View(), &state, 0);
  recorder->Clear();
  // The BIOS period under way when the count was written ends first, then 23863-clock periods.
  while (machine->TimerInterrupts() < 6) machine->Run(64, nullptr);
  EXPECT_EQ(machine->TimerPeriod(), 23863u);
  std::vector<Access> tick6;
  for (const Access& a : recorder->log) {
    if (a.timerInterrupts == 6) tick6.push_back(a);
  }
  ASSERT_FALSE(tick6.empty());
  EXPECT_EQ(tick6.back().port, pc::kPortPicCommand);
  EXPECT_EQ(tick6.back().value, pc::kEndOfInterrupt);
  int eoi = 0, oplWrites = 0;
  for (const Access& a : tick6) {
    eoi += a.out && a.port == pc::kPortPicCommand;
    oplWrites += a.out && a.port == pc::kPortOplData;
    EXPECT_FALSE(a.interruptsEnabled);  // the whole tick runs with interrupts disabled
  }
  EXPECT_EQ(eoi, 1);
  EXPECT_EQ(oplWrites, 16);  // one note start
  // Ticks 1..5 run only effects (nothing to write) and still each send one EOI.
  EXPECT_EQ(recorder->Writes(pc::kPortPicCommand).size(), 6u);
  vornakle::PlayerStop();
}

int biosTicks = 0;
void CountingBiosHandler() {
  ++biosTicks;
  pc::Out(pc::kPortPicCommand, pc::kEndOfInterrupt);
}

TEST_F(DriverTest, PreviousHandlerIsNeverEnteredWhileMusicPlaysAndIsBackAfter) {
  machine->SetVector(8, &CountingBiosHandler);
  biosTicks = 0;
  Load(OneNoteModule());
  vornakle::PlayerStart(View(), &state, 0);
  machine->Run(pc::kSampleRate * 2, nullptr);
  EXPECT_EQ(biosTicks, 0);
  EXPECT_GT(machine->TimerInterrupts(), 90u);
  vornakle::PlayerStop();
  EXPECT_EQ(machine->GetVector(8), &CountingBiosHandler);
  machine->Run(pc::kSampleRate, nullptr);
  EXPECT_GT(biosTicks, 0);
}

TEST_F(DriverTest, TicksArriveAtFiftyHertzWhilePlaying) {
  Load(OneNoteModule());
  vornakle::PlayerStart(View(), &state, 0);
  const std::uint64_t before = machine->TimerInterrupts();
  machine->Run(pc::kSampleRate * 10, nullptr);
  // 10 s at 1193182 / 23863 Hz, less the first BIOS period still running at the start.
  const std::uint64_t ticks = machine->TimerInterrupts() - before;
  EXPECT_GE(ticks, 498u);
  EXPECT_LE(ticks, 500u);
  vornakle::PlayerStop();
}

}  // namespace
}  // namespace music_test
