// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The card's output stage: a first-order high-pass that blocks DC and passes the music, and the
// card convention that puts it after the DAC while the reference convention stays linear.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "opl2/opl2.h"
#include "opl2/output_stage.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The gain of the stage for a steady sine, measured over whole periods after it has settled.
double GainDb(double hz) {
  const std::size_t settle = opl2::kSampleRate;  // a second: 125 time constants
  const auto period = static_cast<std::size_t>(std::lround(opl2::kSampleRate / hz));
  const std::size_t periods = std::max<std::size_t>(4, opl2::kSampleRate / 4 / period);
  std::vector<std::int16_t> x(settle + periods * period);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = static_cast<std::int16_t>(
        std::lround(8000 * std::sin(2 * kPi * double(i) / double(period))));
  std::vector<std::int16_t> y = x;
  opl2::OutputStage stage;
  stage.Process(y.data(), y.size());
  double in = 0, out = 0;
  for (std::size_t i = settle; i < x.size(); ++i) {
    in += double(x[i]) * x[i];
    out += double(y[i]) * y[i];
  }
  return 10 * std::log10(out / in);
}

TEST(OutputStage, PassesTheMusicAndTurnsAtItsCorner) {
  const double corner = 1 / (2 * kPi * opl2::OutputStage::kTimeConstant);
  EXPECT_NEAR(corner, 19.9, 0.05);
  struct Case {
    double hz, lowDb, highDb;
  } cases[] = {
      {corner, -3.3, -2.7},  // the corner: half the power
      {49.0, -1.0, -0.5},    // G-1, the tunes' lowest bass note
      {110.0, -0.2, 0.0},
      {1000.0, -0.02, 0.01},
      {8000.0, -0.02, 0.01},  // the sampled RC loses a hundredth of a dB up high
      {5.0, -13.0, -11.0},  // an octave and a half below the corner: about 6 dB an octave
  };
  for (const Case& c : cases) {
    const double gain = GainDb(c.hz);
    EXPECT_GE(gain, c.lowDb) << c.hz << " Hz";
    EXPECT_LE(gain, c.highDb) << c.hz << " Hz";
  }
}

// A constant input (the offset of a half-sine carrier) is heard as a step that dies away with the
// capacitor's time constant: down to a third after 8 ms, gone within 100 ms, and it stays gone.
TEST(OutputStage, BlocksDc) {
  std::vector<std::int16_t> y(opl2::kSampleRate, 4000);
  opl2::OutputStage stage;
  stage.Process(y.data(), y.size());
  EXPECT_EQ(y[0], 3990);  // the first sample passes, a times the step
  const auto at = [&y](double seconds) { return y[static_cast<std::size_t>(seconds * opl2::kSampleRate)]; };
  EXPECT_NEAR(at(0.008), 4000 / std::exp(1.0), 20);
  EXPECT_LE(std::abs(at(0.1)), 1);
  for (std::size_t i = opl2::kSampleRate / 10; i < y.size(); ++i) ASSERT_EQ(y[i], 0) << i;
}

// Full-scale steps swing the capacitor past the 16-bit range: the output saturates, and the
// stage goes on from its true state, in pieces of any length alike.
TEST(OutputStage, SaturatesAndKeepsItsStateAcrossCalls) {
  std::vector<std::int16_t> x(20000);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = (i / 3000) % 2 ? 32767 : -32768;
  std::vector<std::int16_t> whole = x;
  opl2::OutputStage one;
  one.Process(whole.data(), whole.size());
  EXPECT_EQ(whole[3000], 32767);  // -32768 settled near 0, then a step of 65535: clipped
  std::vector<std::int16_t> pieces = x;
  opl2::OutputStage other;
  for (std::size_t at = 0, n = 1; at < pieces.size(); at += n, n = n * 2 + 1)
    other.Process(pieces.data() + at, std::min(n, pieces.size() - at));
  EXPECT_EQ(whole, pieces);
  other.Reset();
  std::vector<std::int16_t> again = x;
  other.Process(again.data(), again.size());
  EXPECT_EQ(whole, again);
}

// A half-sine carrier, all of whose output lies on one side: its DC comes out of the card
// convention, while the reference convention keeps it, sample for sample as the die model.
TEST(OutputStage, TheCardConventionRemovesTheHalfSinesDcAndTheReferenceKeepsIt) {
  const auto play = [](opl2::Convention convention) {
    opl2::Chip chip(convention);
    for (const auto& [reg, value] : {std::pair{0x01, 0x20}, {0x20, 0x01}, {0x40, 0x3f}, {0x23, 0x21},
                                     {0x43, 0x00}, {0x63, 0xf0}, {0x83, 0x0f}, {0xe3, 0x01},
                                     {0xa0, 0x44}, {0xb0, 0x32}})
      chip.Write(static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
    std::vector<std::int16_t> out(opl2::kSampleRate);
    chip.Generate(out.data(), out.size());
    double sum = 0;
    for (std::size_t i = opl2::kSampleRate / 2; i < out.size(); ++i) sum += out[i];
    return sum / double(out.size() - opl2::kSampleRate / 2);
  };
  EXPECT_GT(play(opl2::Convention::kReference), 1000);
  EXPECT_LT(std::abs(play(opl2::Convention::kCard)), 2);
}

}  // namespace
