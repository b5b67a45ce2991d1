// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The background flash seen from the bus: the triples DAC entry 0 receives, the interrupt mask
// around them, the timer standing still, and keys pressed meanwhile.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pc/machine.h"
#include "pc/ports.h"
#include "reader/program.h"
#include "reader_run.h"
#include "shell/console.h"
#include "video/flash.h"

namespace vornakle {
namespace {

// Records what the flash writes: each DAC triple, each mask write, in order, with the number
// of timer interrupts delivered so far.
class FlashRecorder : public pc::PortObserver {
 public:
  struct Event {
    enum Kind { kTriple, kMask } kind;
    std::array<std::uint8_t, 3> rgb{};
    std::uint8_t mask = 0;
    std::uint64_t timerInterrupts = 0;
  };

  explicit FlashRecorder(pc::Machine& machine) : machine_(machine) {}

  void OnOut(std::uint16_t port, std::uint8_t value) override {
    if (port == pc::kPortPicMask) {
      events.push_back({Event::kMask, {}, value, machine_.TimerInterrupts()});
    } else if (port == pc::kPortDacWriteIndex) {
      index_ = value;
      component_ = 0;
    } else if (port == pc::kPortDacData) {
      latch_[component_] = value;
      if (++component_ == 3) {
        component_ = 0;
        EXPECT_EQ(index_, 0) << "only DAC entry 0 is written";
        events.push_back({Event::kTriple, latch_, 0, machine_.TimerInterrupts()});
        ++index_;
      }
    }
  }
  void OnIn(std::uint16_t, std::uint8_t) override {}

  std::vector<std::array<std::uint8_t, 3>> Triples() const {
    std::vector<std::array<std::uint8_t, 3>> triples;
    for (const Event& e : events) {
      if (e.kind == Event::kTriple) triples.push_back(e.rgb);
    }
    return triples;
  }

  std::vector<Event> events;

 private:
  pc::Machine& machine_;
  std::uint8_t index_ = 0;
  int component_ = 0;
  std::array<std::uint8_t, 3> latch_{};
};

std::uint64_t ticksSeen = 0;
void CountingTimerHandler() {
  ++ticksSeen;
  pc::Out(pc::kPortPicCommand, pc::kEndOfInterrupt);
}

class FlashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vornakle::ResetProgram();
    InitConsole();
    SetStandardOutputEcho(false);
    machine.SetObserver(&recorder);
  }
  void TearDown() override {
    machine.SetObserver(nullptr);
  }

  pc::Machine machine;
  pc::CurrentMachine current{machine};
  FlashRecorder recorder{machine};
};

TEST_F(FlashTest, Entry0Receives401TriplesRisingToWhiteThenBackAndBlack) {
  BackgroundFlash();
  const auto triples = recorder.Triples();
  ASSERT_EQ(triples.size(), 401u);
  for (const auto& rgb : triples) {
    ASSERT_EQ(rgb[0], rgb[1]);
    ASSERT_EQ(rgb[1], rgb[2]);
  }
  struct Span {
    int first;  // triple numbers from 1
    int last;
    std::uint8_t level;
  };
  for (const Span& span : {Span{1, 6, 1}, Span{7, 11, 2}, Span{12, 16, 3}, Span{312, 316, 63},
                           Span{317, 321, 62}, Span{392, 396, 47}, Span{397, 400, 46},
                           Span{401, 401, 0}}) {
    for (int i = span.first; i <= span.last; ++i) {
      EXPECT_EQ(triples[static_cast<std::size_t>(i - 1)][0], span.level) << "triple " << i;
    }
  }
  // Between the listed spans the level moves by at most one from triple to triple.
  for (std::size_t i = 1; i < 400; ++i) {
    const int step = triples[i][0] - triples[i - 1][0];
    ASSERT_LE(step * step, 1) << "triple " << i + 1;
  }
  EXPECT_EQ(rampIndex, 80) << "entries beyond 80 are never reached";
  EXPECT_EQ(machine.vga().dac[0], (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST_F(FlashTest, MaskBlocksTheTimerBeforeTheFirstTripleAndOpensAllAfterTheLast) {
  machine.Out(pc::kPortPicMask, 0xBC);  // whatever was there before is not put back
  recorder.events.clear();
  BackgroundFlash();
  const auto& events = recorder.events;
  ASSERT_GE(events.size(), 403u);
  EXPECT_EQ(events.front().kind, FlashRecorder::Event::kMask);
  EXPECT_EQ(events.front().mask, 0x01);
  EXPECT_EQ(events.back().kind, FlashRecorder::Event::kMask);
  EXPECT_EQ(events.back().mask, 0x00);
  EXPECT_EQ(events.size(), 403u) << "one mask write on each side, nothing in between";
  EXPECT_EQ(machine.InterruptMask(), 0x00);
}

TEST_F(FlashTest, TimerStandsStillAndItsWaitingTickComesAtTheEnd) {
  pc::SetVector(pc::kTimerVector, &CountingTimerHandler);
  machine.Out(pc::kPortPitControl, 0x36);
  machine.Out(pc::kPortPitCounter0, 23863 & 0xFF);
  machine.Out(pc::kPortPitCounter0, 23863 >> 8);
  machine.RunMs(100);
  ASSERT_GT(ticksSeen, 0u);
  const std::uint64_t before = ticksSeen;
  BackgroundFlash();
  const auto& events = recorder.events;
  // No tick reaches the handler while the mask is set, though the flash takes 400 ms.
  EXPECT_EQ(events.front().timerInterrupts, events[events.size() - 2].timerInterrupts);
  // The ticks that arrived meanwhile collapse into one, delivered as the mask opens.
  EXPECT_EQ(ticksSeen, before + 1);
  machine.RunMs(100);
  EXPECT_GE(ticksSeen, before + 5) << "the timer runs again";
}

TEST_F(FlashTest, ClearsTheScreenAndLeavesTheCursorAtTheTopLeft) {
  SetWindow(1, 1, 80, 25);
  MoveCursor(30, 12);
  machine.vga().text[2 * 500] = 'X';
  BackgroundFlash();
  EXPECT_EQ(machine.vga().text[2 * 500], ' ');
  EXPECT_EQ(console.cursorX, 1);
  EXPECT_EQ(console.cursorY, 1);
  EXPECT_EQ(machine.vga().CursorOffset(), 0);
}

TEST_F(FlashTest, EveryFlashStartsFromTheFirstEntry) {
  BackgroundFlash();
  rampTable[1] = {9, 9, 9};  // a leftover must not survive into the next flash
  recorder.events.clear();
  BackgroundFlash();
  const auto triples = recorder.Triples();
  ASSERT_EQ(triples.size(), 401u);
  EXPECT_EQ(triples[0][0], 1);
  EXPECT_EQ(triples[399][0], 46);
}

// The same through the whole reader: the start-up flash, with and without music, and the
// flashes of F1 and F2.
struct ReaderFlashCase {
  const char* name;
  std::vector<std::string> args;
  std::string keys;
  std::size_t flashes;
};

void PrintTo(const ReaderFlashCase& c, std::ostream* out) { *out << c.name; }

class ReaderFlash : public ::testing::TestWithParam<ReaderFlashCase> {};

TEST_P(ReaderFlash, MasksTheTimerAroundEachFlash) {
  const ReaderFlashCase& c = GetParam();
  std::unique_ptr<FlashRecorder> recorder;
  testing::ReaderOptions options;
  options.args = c.args;
  options.keys = c.keys;
  options.beforeStart = [&recorder](pc::Machine& machine) {
    recorder = std::make_unique<FlashRecorder>(machine);
    machine.SetObserver(recorder.get());
  };
  const testing::ReaderResult result = testing::RunReader(options);
  ASSERT_TRUE(result.scriptEnded);
  // Split the recording into flashes: each is a mask 01h, 401 triples, a mask 00h.
  const auto& events = recorder->events;
  std::size_t flashes = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind != FlashRecorder::Event::kMask || events[i].mask != 0x01) continue;
    ASSERT_LT(i + 402, events.size()) << "flash " << flashes + 1 << " is cut short";
    for (std::size_t t = 1; t <= 401; ++t) {
      ASSERT_EQ(events[i + t].kind, FlashRecorder::Event::kTriple) << "flash " << flashes + 1;
    }
    ASSERT_EQ(events[i + 402].kind, FlashRecorder::Event::kMask);
    EXPECT_EQ(events[i + 402].mask, 0x00);
    EXPECT_EQ(events[i + 1].timerInterrupts, events[i + 401].timerInterrupts)
        << "the timer is still during flash " << flashes + 1;
    ++flashes;
    i += 402;
  }
  EXPECT_EQ(flashes, c.flashes);
}

INSTANTIATE_TEST_SUITE_P(
    Flash, ReaderFlash,
    ::testing::Values(ReaderFlashCase{"StartUpWithMusic", {}, "", 1},
                      ReaderFlashCase{"StartUpWithoutMusic", {"-n"}, "", 1},
                      ReaderFlashCase{"F1AndF2", {"-n"}, "F1 F2", 3},
                      ReaderFlashCase{"NoneBackFromTheViewer", {"-n"}, "Enter Esc", 1}),
    [](const ::testing::TestParamInfo<ReaderFlashCase>& param) {
      return std::string(param.param.name);
    });

// A key pressed while the flash runs waits in the BIOS buffer and reaches the menu afterwards.
TEST(ReaderFlashKeys, KeyPressedDuringTheFlashIsNotLost) {
  class PressDuringFlash : public pc::PortObserver {
   public:
    explicit PressDuringFlash(pc::Machine& machine) : machine_(machine) {}
    void OnOut(std::uint16_t port, std::uint8_t) override {
      if (port == pc::kPortDacData && ++dataWrites_ == 600) machine_.PushKey(0, 80);  // Down
    }
    void OnIn(std::uint16_t, std::uint8_t) override {}

   private:
    pc::Machine& machine_;
    int dataWrites_ = 0;
  };
  std::unique_ptr<PressDuringFlash> presser;
  testing::ReaderOptions options;
  options.args = {"-n"};
  options.beforeStart = [&presser](pc::Machine& machine) {
    presser = std::make_unique<PressDuringFlash>(machine);
    machine.SetObserver(presser.get());
  };
  const testing::ReaderResult result = testing::RunReader(options);
  ASSERT_TRUE(result.scriptEnded);
  EXPECT_EQ(result.savedMenu.cursor, 2);
  EXPECT_EQ(result.Attr(23, 11), 0x28);
}

}  // namespace
}  // namespace vornakle
