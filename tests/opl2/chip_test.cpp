// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The chip's behaviour outside the reference set: timers and status, waveform select enable,
// unused addresses, rhythm, CSM, the card convention.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "opl2/opl2.h"

namespace {

struct RegValue {
  std::uint8_t reg, value;
};

class ChipTest : public testing::Test {
 protected:
  void Write(std::initializer_list<RegValue> writes) {
    for (const RegValue& w : writes) chip.Write(w.reg, w.value);
  }
  std::vector<std::int16_t> Run(std::size_t n) {
    std::vector<std::int16_t> out(n);
    chip.Generate(out.data(), n);
    return out;
  }
  // Channel 0: silent modulator, full-level sine carrier with instant attack, F 580 block 4.
  void SetUpTone(opl2::Chip& target) {
    for (const RegValue& w : std::initializer_list<RegValue>{
             {0x01, 0x20}, {0x20, 0x21}, {0x40, 0x3f}, {0x60, 0x00}, {0x80, 0xff}, {0x23, 0x21},
             {0x43, 0x00}, {0x63, 0xf0}, {0x83, 0x0f}, {0xc0, 0x00}, {0xa0, 0x44}})
      target.Write(w.reg, w.value);
  }
  // Silent operators still give 0 or -1 each, so "sounds" means more than a few units.
  static bool AnyNonZero(const std::vector<std::int16_t>& samples) {
    for (std::int16_t s : samples)
      if (std::abs(s) > 8) return true;
    return false;
  }

  opl2::Chip chip;
};

// ---------------------------------------------------------------------------------------------
// Timers and status

TEST_F(ChipTest, StatusIsIdleAfterReset) {
  EXPECT_EQ(chip.ReadStatus(), 0x06);
  Run(5000);
  EXPECT_EQ(chip.ReadStatus(), 0x06);
}

// The player's presence probe: the preset alone, without ST1, must not raise FT1.
TEST_F(ChipTest, PresetWithoutStartLeavesTimerFlagClear) {
  Write({{0x02, 0x01}});
  EXPECT_EQ(chip.ReadStatus(), 0x06);
  Run(20000);
  EXPECT_EQ(chip.ReadStatus() & 0x40, 0);
  EXPECT_EQ(chip.ReadStatus(), 0x06);
}

TEST_F(ChipTest, DetectionProbeReadsIdleThenBothFlagsThenIdle) {
  Write({{0x04, 0x60}, {0x04, 0x80}});
  EXPECT_EQ(chip.ReadStatus(), 0x06);
  Write({{0x02, 0xff}, {0x04, 0x21}});
  Run(4);  // 80.5 us
  EXPECT_EQ(chip.ReadStatus(), 0xc6);
  Write({{0x04, 0x60}, {0x04, 0x80}});
  EXPECT_EQ(chip.ReadStatus(), 0x06);
}

struct TimerCase {
  const char* name;
  std::uint8_t presetReg, preset, start, flag;
  std::size_t samplesPerCount;
};

class TimerPeriod : public ChipTest, public testing::WithParamInterface<TimerCase> {};

// Period = (256 - preset) counts; the flag must rise on the last sample, not before, and again
// one period later after an IRQ reset while the timer keeps running.
TEST_P(TimerPeriod, FlagRisesAfterWholePeriod) {
  const TimerCase& c = GetParam();
  Write({{c.presetReg, c.preset}, {0x04, c.start}});
  const std::size_t period = (256u - c.preset) * c.samplesPerCount;
  Run(period - 1);
  EXPECT_EQ(chip.ReadStatus(), 0x06);
  Run(1);
  EXPECT_EQ(chip.ReadStatus(), 0x86 | c.flag);
  Write({{0x04, 0x80}});
  EXPECT_EQ(chip.ReadStatus(), 0x06);
  Run(period - 1);
  EXPECT_EQ(chip.ReadStatus(), 0x06);
  Run(1);
  EXPECT_EQ(chip.ReadStatus(), 0x86 | c.flag);
}

INSTANTIATE_TEST_SUITE_P(Opl2, TimerPeriod,
                         testing::Values(TimerCase{"Timer1Preset255", 0x02, 0xff, 0x01, 0x40, 4},
                                         TimerCase{"Timer1Preset0", 0x02, 0x00, 0x01, 0x40, 4},
                                         TimerCase{"Timer1Preset200", 0x02, 200, 0x01, 0x40, 4},
                                         TimerCase{"Timer2Preset255", 0x03, 0xff, 0x02, 0x20, 16},
                                         TimerCase{"Timer2Preset0", 0x03, 0x00, 0x02, 0x20, 16}),
                         [](const testing::TestParamInfo<TimerCase>& param) { return param.param.name; });

TEST_F(ChipTest, MaskedTimerRaisesNoFlagWhileTheOtherStillDoes) {
  Write({{0x02, 0xff}, {0x03, 0xff}, {0x04, 0x43}});  // mask T1, start both
  Run(64);
  EXPECT_EQ(chip.ReadStatus(), 0xa6);  // IRQ and FT2 only
}

TEST_F(ChipTest, IrqResetIgnoresTheOtherBitsOfItsWrite) {
  Write({{0x02, 0xff}, {0x04, 0x81}});  // bit 7 set: ST1 in the same write is not taken
  Run(64);
  EXPECT_EQ(chip.ReadStatus(), 0x06);
}

TEST_F(ChipTest, StoppedTimerRaisesNothing) {
  Write({{0x02, 0xff}, {0x04, 0x01}, {0x04, 0x00}});
  Run(64);
  EXPECT_EQ(chip.ReadStatus(), 0x06);
}

TEST_F(ChipTest, ResetClearsFlagsAndStopsTimers) {
  Write({{0x02, 0xff}, {0x04, 0x01}});
  Run(8);
  ASSERT_EQ(chip.ReadStatus(), 0xc6);
  chip.Reset();
  EXPECT_EQ(chip.ReadStatus(), 0x06);
  Run(64);
  EXPECT_EQ(chip.ReadStatus(), 0x06);
}

// ---------------------------------------------------------------------------------------------
// Waveform select enable (01h bit 5)

class WaveformSelect : public ChipTest, public testing::WithParamInterface<int> {};

TEST_P(WaveformSelect, WithWseOffEveryWaveformPlaysTheSine) {
  const auto render = [this](bool wse, std::uint8_t waveform) {
    opl2::Chip c;
    SetUpTone(c);
    c.Write(0x01, wse ? 0x20 : 0x00);
    c.Write(0xe3, waveform);
    c.Write(0xb0, 0x32);
    std::vector<std::int16_t> out(3000);
    c.Generate(out.data(), out.size());
    return out;
  };
  const auto sine = render(true, 0);
  EXPECT_EQ(render(false, static_cast<std::uint8_t>(GetParam())), sine);
  EXPECT_NE(render(true, static_cast<std::uint8_t>(GetParam())), sine);
}

INSTANTIATE_TEST_SUITE_P(Opl2, WaveformSelect, testing::Values(1, 2, 3));

// E0h is stored while WSE is off and used again when WSE comes back.
TEST_F(ChipTest, WaveformWrittenWhileWseOffActsWhenWseReturns) {
  opl2::Chip direct;
  SetUpTone(direct);
  direct.Write(0xe3, 0x01);
  direct.Write(0xb0, 0x32);
  SetUpTone(chip);
  Write({{0x01, 0x00}, {0xe3, 0x01}, {0x01, 0x20}, {0xb0, 0x32}});
  std::vector<std::int16_t> expected(3000);
  direct.Generate(expected.data(), expected.size());
  EXPECT_EQ(Run(3000), expected);
}

// ---------------------------------------------------------------------------------------------
// Unused register addresses

bool Decoded(unsigned reg) {
  const auto operatorOffset = [](unsigned offset) { return offset < 0x16 && (offset & 7) < 6; };
  if (reg == 0x01 || reg == 0x02 || reg == 0x03 || reg == 0x04 || reg == 0x08 || reg == 0xbd) return true;
  if (reg >= 0x20 && reg < 0xa0) return operatorOffset(reg & 0x1f);
  if (reg >= 0xe0) return operatorOffset(reg - 0xe0);
  if ((reg >= 0xa0 && reg <= 0xa8) || (reg >= 0xb0 && reg <= 0xb8) || (reg >= 0xc0 && reg <= 0xc8)) return true;
  return false;
}

TEST_F(ChipTest, UnusedAddressesAreIgnored) {
  opl2::Chip plain;
  SetUpTone(plain);
  plain.Write(0xb0, 0x32);
  SetUpTone(chip);
  Write({{0xb0, 0x32}});
  std::vector<std::int16_t> expected(2000);
  plain.Generate(expected.data(), 1000);
  Run(1000);
  int unused = 0;
  for (unsigned reg = 0; reg < 256; ++reg) {
    if (Decoded(reg)) continue;
    chip.Write(static_cast<std::uint8_t>(reg), 0xff);
    ++unused;
  }
  EXPECT_EQ(unused, 256 - 6 - 4 * 18 - 18 - 27);
  plain.Generate(expected.data() + 1000, 1000);
  const auto rest = Run(1000);
  EXPECT_EQ(std::vector<std::int16_t>(expected.begin() + 1000, expected.end()), rest);
  EXPECT_EQ(chip.ReadStatus(), 0x06);
}

// ---------------------------------------------------------------------------------------------
// Rhythm mode and CSM

// The bass drum is channel 6's voice keyed by BDh bit 4, its output doubled.
TEST_F(ChipTest, BassDrumIsChannelSixDoubled) {
  const auto voice = [](opl2::Chip& c) {
    for (const RegValue& w : std::initializer_list<RegValue>{
             {0x01, 0x20}, {0x30, 0x21}, {0x50, 0x10}, {0x70, 0xf4}, {0x90, 0x44}, {0x33, 0x21},
             {0x53, 0x00}, {0x73, 0xf4}, {0x93, 0x44}, {0xc6, 0x04}, {0xa6, 0x44}, {0xb6, 0x12}})
      c.Write(w.reg, w.value);
  };
  opl2::Chip melodic;
  voice(melodic);
  melodic.Write(0xb6, 0x32);
  voice(chip);
  Write({{0xbd, 0x30}});
  std::vector<std::int16_t> expected(4000);
  melodic.Generate(expected.data(), expected.size());
  const auto drum = Run(4000);
  ASSERT_TRUE(AnyNonZero(expected));
  for (std::size_t i = 0; i < drum.size(); ++i) ASSERT_EQ(drum[i], 2 * expected[i]) << "sample " << i;
}

TEST_F(ChipTest, DrumKeysSoundOnlyInRhythmMode) {
  const auto drums = [](opl2::Chip& c, std::uint8_t bd) {
    c.Write(0x01, 0x20);
    for (int offset : {0x11, 0x12, 0x14, 0x15}) {  // HH, TOM, SD, TC
      c.Write(static_cast<std::uint8_t>(0x20 + offset), 0x01);
      c.Write(static_cast<std::uint8_t>(0x40 + offset), 0x00);
      c.Write(static_cast<std::uint8_t>(0x60 + offset), 0xf8);
      c.Write(static_cast<std::uint8_t>(0x80 + offset), 0x08);
    }
    c.Write(0xa7, 0x00);
    c.Write(0xb7, 0x0a);
    c.Write(0xa8, 0x80);
    c.Write(0xb8, 0x09);
    c.Write(0xbd, bd);
    std::vector<std::int16_t> out(4000);
    c.Generate(out.data(), out.size());
    return out;
  };
  opl2::Chip off, hiHat, snare, tom, cymbal;
  EXPECT_FALSE(AnyNonZero(drums(off, 0x0f)));  // drum keys without RHY
  const auto hh = drums(hiHat, 0x21), sd = drums(snare, 0x28), tt = drums(tom, 0x24),
             tc = drums(cymbal, 0x22);
  for (const auto* sound : {&hh, &sd, &tt, &tc}) EXPECT_TRUE(AnyNonZero(*sound));
  EXPECT_NE(hh, sd);
  EXPECT_NE(tt, tc);
}

// Timer 1's overflow in CSM mode keys every channel on for one sample, then off again.
TEST_F(ChipTest, CsmKeysChannelsOnTimerOverflow) {
  SetUpTone(chip);
  Write({{0x83, 0x05}, {0xb0, 0x12}});  // key off, slower release
  Run(100);
  Write({{0x08, 0x80}, {0x02, 0xf0}, {0x04, 0x01}});
  const auto before = Run(60);
  EXPECT_FALSE(AnyNonZero(before));
  EXPECT_TRUE(AnyNonZero(Run(200)));

  opl2::Chip noCsm;
  SetUpTone(noCsm);
  for (const RegValue& w : std::initializer_list<RegValue>{{0x83, 0x05}, {0xb0, 0x12}, {0x02, 0xf0}, {0x04, 0x01}})
    noCsm.Write(w.reg, w.value);
  std::vector<std::int16_t> out(400);
  noCsm.Generate(out.data(), out.size());
  EXPECT_FALSE(AnyNonZero(out));
}

// Samples nobody hears: Skip runs the timers exactly as Generate does, so every status read and
// the sample count agree step for step with a chip that renders, whatever the timers do between
// them (runs that end mid-period and across overflows, masks, IRQ resets, stops and restarts,
// CSM). A write reaches both chips between two runs, as the machine delivers them.
TEST_F(ChipTest, SkippedSamplesRunTheTimersAsRenderedOnesDo) {
  struct Step {
    std::uint8_t reg, value;  // written before the run
    std::size_t samples;      // then this many samples rendered or skipped
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } const cases[] = {
      {"timer 1 overflows, flag held, IRQ reset",
       {{0x02, 0xfe, 3}, {0x04, 0x01, 5}, {0x01, 0x00, 1}, {0x01, 0x00, 7}, {0x04, 0x80, 1},
        {0x01, 0x00, 8}, {0x01, 0x00, 1000}}},
      {"timer 2 across periods of 16",
       {{0x03, 0xfd, 15}, {0x04, 0x02, 17}, {0x01, 0x00, 31}, {0x01, 0x00, 1}, {0x04, 0x80, 64},
        {0x01, 0x00, 100000}}},
      {"both, then masks, then a stop and a restart",
       {{0x02, 0x80, 2}, {0x03, 0x40, 2}, {0x04, 0x03, 700}, {0x04, 0x80, 1}, {0x04, 0x43, 2000},
        {0x04, 0x63, 5000}, {0x04, 0x80, 3}, {0x04, 0x01, 900}, {0x04, 0x00, 6000},
        {0x04, 0x80, 1}, {0x04, 0x02, 1}, {0x04, 0x02, 65}}},
      {"CSM with timer 1, a preset changed while running",
       {{0x08, 0x80, 0}, {0x02, 0xf0, 1}, {0x04, 0x01, 63}, {0x02, 0x10, 64}, {0x04, 0x80, 6000}}},
      {"stopped timers, nothing rises", {{0x02, 0xff, 1}, {0x03, 0xff, 100000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opl2::Chip rendered(opl2::Convention::kCard), skipped(opl2::Convention::kCard);
    SetUpTone(rendered);
    SetUpTone(skipped);
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      rendered.Write(step.reg, step.value);
      skipped.Write(step.reg, step.value);
      out.resize(step.samples);
      rendered.Generate(out.data(), out.size());
      skipped.Skip(step.samples);
      ASSERT_EQ(skipped.ReadStatus(), rendered.ReadStatus()) << "after step " << i;
      ASSERT_EQ(skipped.SampleCount(), rendered.SampleCount()) << "after step " << i;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Conventions

// A single full-level tone: the reference convention is linear, the card's DAC drops low bits
// of every sample past 512 in magnitude, and its output stage follows the DAC.
TEST_F(ChipTest, CardConventionQuantisesLikeTheDac) {
  opl2::Chip card(opl2::Convention::kCard);
  SetUpTone(card);
  card.Write(0xe0, 0x02);  // the silent modulator outputs a steady 0, so the delay does not show
  card.Write(0xb0, 0x32);
  SetUpTone(chip);
  Write({{0xe0, 0x02}, {0xb0, 0x32}});
  std::vector<std::int16_t> heard(2000);
  card.Generate(heard.data(), heard.size());
  const auto linear = Run(2000);
  std::vector<std::int16_t> quantised(linear.size());
  bool lowBitsSeen = false;
  for (std::size_t i = 0; i < linear.size(); ++i) {
    int shift = 0;
    while (shift < 6 && ((linear[i] >> shift) < -512 || (linear[i] >> shift) > 511)) ++shift;
    quantised[i] = static_cast<std::int16_t>((linear[i] >> shift) * (1 << shift));
    if (linear[i] % 8 != 0 && std::abs(linear[i]) > 2048) lowBitsSeen = true;
  }
  EXPECT_TRUE(lowBitsSeen);
  opl2::OutputStage stage;
  stage.Process(quantised.data(), quantised.size());
  for (std::size_t i = 0; i < linear.size(); ++i) ASSERT_EQ(heard[i], quantised[i]) << "sample " << i;
}

// In the card convention the carrier and the additive mix see the modulator one sample late:
// an additive channel whose carrier is silent then outputs the modulator's previous sample
// (through the card's output stage).
TEST_F(ChipTest, CardConventionDelaysTheModulatorBySample) {
  const auto voice = [](opl2::Chip& c) {
    for (const RegValue& w : std::initializer_list<RegValue>{
             {0x01, 0x20}, {0x20, 0x21}, {0x40, 0x1a}, {0x60, 0xf0}, {0x80, 0x0f}, {0xe0, 0x00},
             {0x23, 0x21}, {0x43, 0x3f}, {0x63, 0x00}, {0x83, 0x0f}, {0xe3, 0x02},
             {0xc0, 0x01}, {0xa0, 0x44}, {0xb0, 0x32}})
      c.Write(w.reg, w.value);
  };
  opl2::Chip card(opl2::Convention::kCard);
  voice(card);
  voice(chip);
  std::vector<std::int16_t> delayed(3000);
  card.Generate(delayed.data(), delayed.size());
  const auto now = Run(3000);
  ASSERT_TRUE(AnyNonZero(now));
  std::vector<std::int16_t> expected(now.size(), 0);
  for (std::size_t i = 1; i < now.size(); ++i) {
    ASSERT_LT(std::abs(now[i - 1]), 512) << "the tone must stay in the DAC's exact range";
    expected[i] = now[i - 1];
  }
  opl2::OutputStage stage;  // after the DAC, as on the card
  stage.Process(expected.data(), expected.size());
  for (std::size_t i = 0; i < now.size(); ++i) ASSERT_EQ(delayed[i], expected[i]) << "sample " << i;
}

}  // namespace
