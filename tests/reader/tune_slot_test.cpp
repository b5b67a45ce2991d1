// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The tune slot with issue files written by the test: what StartTune reads, what StopMusic and
// SwitchTune leave behind, and the fatal exit of every failed load.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "assets/tables.h"
#include "music_fixture.h"
#include "reader/program.h"
#include "reader/tune_slot.h"
#include "support/scratch.h"

namespace music_test {
namespace {

namespace fs = std::filesystem;
using vornakle::tuneSlot;

std::uint8_t IssueByte(std::uint32_t offset) {
  return static_cast<std::uint8_t>(offset * 7 + offset / 251);
}

std::string ScreenRow(int row) {
  std::string text;
  const std::uint8_t* cells = pc::TextMemory() + row * 160;
  for (int c = 0; c < 80; ++c) text += static_cast<char>(cells[2 * c]);
  return text;
}

// Keeps a copy of screen row 2 (0-based 1) each time a timer count goes out, so a test can see
// what stood on the screen when the fatal exit stopped the music.
class TitleAtTimerWrite : public Recorder {
 public:
  using Recorder::Recorder;
  void OnOut(std::uint16_t port, std::uint8_t value) override {
    Recorder::OnOut(port, value);
    if (port == pc::kPortPitCounter0) titles.push_back(ScreenRow(1));
  }
  std::vector<std::string> titles;
};

class TuneSlotTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    observer = std::make_unique<TitleAtTimerWrite>(machine);
    machine->SetObserver(observer.get());
    workDir.emplace();
    vornakle::musicOn = 0;
  }
  void TearDown() override {
    vornakle::FreeTuneSlot(tuneSlot);
    vornakle::musicOn = 0;
    workDir.reset();
    PlayerFixture::TearDown();
  }
  void WriteIssue(std::uint32_t size) {
    std::ofstream out("m-vrk00h.dat", std::ios::binary | std::ios::trunc);
    for (std::uint32_t i = 0; i < size; ++i) out.put(static_cast<char>(IssueByte(i)));
  }
  // Starts tune n as the program entry does.
  void StartUp(int n) {
    vornakle::currentTune = n;
    vornakle::StartTune(n);
    vornakle::musicOn = 1;
  }
  // Runs f, which must end the program; gives its exit code.
  template <typename F>
  int EndCode(F f) {
    try {
      f();
    } catch (const vornakle::ProgramEnd& end) {
      return end.exitCode;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
  void ExpectSlotHolds(int n) {
    ASSERT_EQ(tuneSlot.loaded, 1);
    ASSERT_EQ(tuneSlot.moduleSize, vornakle::Tune(n).size);
    ASSERT_NE(tuneSlot.workArea, nullptr);
    const std::uint32_t offset = vornakle::TuneOffset(n);
    for (std::uint32_t i = 0; i < tuneSlot.moduleSize; ++i) {
      ASSERT_EQ(tuneSlot.module[i], IssueByte(offset + i)) << "tune " << n << " byte " << i;
    }
  }
  std::string Title(int n) const { return std::string(vornakle::Tune(n).title); }

  std::unique_ptr<TitleAtTimerWrite> observer;
  std::optional<testsupport::WorkDir> workDir;  // the current directory while a test runs
};

const std::string kBadFile = "zly plik m-vrk00h.dat.... ";

TEST_F(TuneSlotTest, StartUpReadsTuneSixAndStartsThePlayer) {
  WriteIssue(vornakle::kIssueFileSize);
  StartUp(6);
  ExpectSlotHolds(6);
  EXPECT_EQ(vornakle::TuneOffset(6), 86480u);
  EXPECT_EQ(tuneSlot.moduleSize, 2829);
  EXPECT_EQ(machine->GetVector(8), &vornakle::TimerHandler);
  EXPECT_EQ(observer->Writes(pc::kPortPitCounter0), (std::vector<std::uint8_t>{0x37, 0x5D}));
  EXPECT_EQ(vornakle::oplPresent, 1);
  // The garbage that a tune of bytes f(offset) is to the player plays without harm.
  machine->Run(pc::kSampleRate * 5, nullptr);
  EXPECT_GT(machine->TimerInterrupts(), 200u);
}

TEST_F(TuneSlotTest, StopMusicStopsThePlayerThenEmptiesTheSlot) {
  WriteIssue(vornakle::kIssueFileSize);
  StartUp(6);
  observer->Clear();
  vornakle::StopMusic();
  EXPECT_EQ(tuneSlot.loaded, 0);
  EXPECT_EQ(tuneSlot.moduleSize, 0);
  EXPECT_EQ(tuneSlot.module, nullptr);
  EXPECT_EQ(tuneSlot.workArea, nullptr);
  EXPECT_EQ(machine->GetVector(8), &pc::Machine::BiosTimerHandler);
  EXPECT_EQ(observer->Writes(pc::kPortPitCounter0), (std::vector<std::uint8_t>{0xFF, 0xFF}));
  EXPECT_EQ(vornakle::musicOn, 1);
  // A second FreeTuneSlot releases nothing.
  vornakle::FreeTuneSlot(tuneSlot);
  EXPECT_EQ(tuneSlot.module, nullptr);
}

TEST_F(TuneSlotTest, WithoutMusicStopMusicTouchesNothing) {
  vornakle::StopMusic();
  EXPECT_TRUE(observer->log.empty());
  EXPECT_EQ(machine->GetVector(8), &pc::Machine::BiosTimerHandler);
}

TEST_F(TuneSlotTest, SwitchingStepsThroughEveryTuneWithItsTitle) {
  WriteIssue(vornakle::kIssueFileSize);
  StartUp(6);
  // F3 steps 6, 7, 1, 2, ...
  for (int n : {7, 1, 2, 3, 4, 5, 6}) {
    vornakle::SwitchTune(n);
    ExpectSlotHolds(n);
    EXPECT_EQ(ScreenRow(1).substr(15, 46), Title(n));
    EXPECT_EQ(machine->GetVector(8), &vornakle::TimerHandler);
  }
  machine->Run(pc::kSampleRate, nullptr);
}

TEST_F(TuneSlotTest, ShortFileLoadsTunesOneToSixAndEndsOnSeven) {
  WriteIssue(vornakle::kIssueFileSize - 1);  // tune 7 one byte short
  StartUp(6);
  for (int n = 1; n <= 6; ++n) {
    vornakle::SwitchTune(n);
    ExpectSlotHolds(n);
  }
  observer->Clear();
  observer->titles.clear();
  EXPECT_EQ(EndCode([] { vornakle::SwitchTune(7); }), 1);
  EXPECT_EQ(ScreenRow(0).substr(0, kBadFile.size()), kBadFile);
  EXPECT_EQ(ScreenRow(0).substr(kBadFile.size()), std::string(80 - kBadFile.size(), ' '));
  // The switch's stop, then the fatal exit's stop: by then tune 7's title was on the screen.
  ASSERT_EQ(observer->titles.size(), 4u);
  EXPECT_EQ(observer->titles[2].substr(15, 46), Title(7));
  EXPECT_EQ(observer->Writes(pc::kPortPitCounter0),
            (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(machine->GetVector(8), &pc::Machine::BiosTimerHandler);
  EXPECT_EQ(tuneSlot.module, nullptr);  // the failed load's blocks were released
  EXPECT_EQ(tuneSlot.loaded, 0);
}

TEST_F(TuneSlotTest, FileGoneBeforeASwitchEndsWithTheSameMessage) {
  WriteIssue(vornakle::kIssueFileSize);
  StartUp(6);
  fs::remove("m-vrk00h.dat");
  EXPECT_EQ(EndCode([] { vornakle::SwitchTune(7); }), 1);
  EXPECT_EQ(ScreenRow(0).substr(0, kBadFile.size()), kBadFile);
  EXPECT_EQ(machine->GetVector(8), &pc::Machine::BiosTimerHandler);
}

TEST_F(TuneSlotTest, DirectoryInPlaceOfTheFileCannotBeLoaded) {
  fs::create_directory("m-vrk00h.dat");
  vornakle::LoadTune(tuneSlot, 3);
  EXPECT_EQ(tuneSlot.loaded, 0);
  EXPECT_EQ(tuneSlot.module, nullptr);  // nothing allocated
  EXPECT_EQ(EndCode([] { vornakle::StartTune(3); }), 1);
  EXPECT_EQ(ScreenRow(0).substr(0, kBadFile.size()), kBadFile);
}

TEST_F(TuneSlotTest, FailedFirstLoadLeavesTimerAndVectorAlone) {
  WriteIssue(vornakle::TuneOffset(6) + 100);
  EXPECT_EQ(EndCode([] { vornakle::StartTune(6); }), 1);
  EXPECT_EQ(ScreenRow(0).substr(0, kBadFile.size()), kBadFile);
  EXPECT_TRUE(observer->Writes(pc::kPortPitCounter0).empty());
  EXPECT_TRUE(observer->OplWrites().empty());
  EXPECT_EQ(machine->GetVector(8), &pc::Machine::BiosTimerHandler);
}

}  // namespace
}  // namespace music_test
