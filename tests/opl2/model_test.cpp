// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The fast chip against the direct model (simple_chip) on seeded random register streams that
// reach what the reference set leaves out: rhythm mode, CSM, the timers, WSE off, NTS, writes in
// the middle of a block and every chunk size of Generate.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "opl2/opl2.h"
#include "opl2/regstream.h"
#include "simple_chip.h"

namespace {

constexpr std::uint64_t kStreamSamples = 120000;

// Writes of every kind at random gaps, from bursts in one sample to long stretches.
std::vector<opl2::RegWrite> RandomWrites(unsigned seed) {
  std::mt19937 random(seed);
  const auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
  const unsigned gaps[] = {0, 0, 1, 2, 3, 7, 30, 64, 100, 500, 1000};
  const unsigned operatorOffsets[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0a,
                                      0x0b, 0x0c, 0x0d, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
  const unsigned operatorGroups[] = {0x20, 0x40, 0x60, 0x80, 0xe0};
  const unsigned timerControls[] = {0x80, 0x01, 0x02, 0x03, 0x43, 0x21, 0x60, 0x00};
  std::vector<opl2::RegWrite> writes;
  const auto write = [&writes](std::uint64_t sample, unsigned reg, unsigned value) {
    writes.push_back({sample, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)});
  };
  write(0, 0x01, 0x20);
  std::uint64_t t = 0;
  for (;;) {
    t += gaps[below(11)];
    if (t >= kStreamSamples) break;
    const unsigned kind = below(100);
    if (kind < 35) write(t, operatorGroups[below(5)] + operatorOffsets[below(18)], below(256));
    else if (kind < 55) write(t, 0xa0 + below(9), below(256));
    else if (kind < 75) write(t, 0xb0 + below(9), below(64));
    else if (kind < 82) write(t, 0xc0 + below(9), below(256));
    else if (kind < 90) write(t, 0xbd, below(256));
    else if (kind < 93) write(t, 0x01, below(3) ? 0x20 : 0x00);
    else if (kind < 95) write(t, 0x08, below(4) << 6);
    else if (kind < 97) write(t, 0x02 + below(2), below(256));
    else if (kind < 99) write(t, 0x04, timerControls[below(8)]);
    else write(t, below(256), below(256));
  }
  return writes;
}

// Plays the writes into a chip, n samples per Generate call; the status is read after each.
template <class ChipType>
void Play(ChipType& chip, const std::vector<opl2::RegWrite>& writes, std::size_t chunk,
          std::vector<std::int16_t>& samples, std::vector<std::uint8_t>& status) {
  samples.assign(kStreamSamples, 0);
  status.clear();
  std::size_t next = 0;
  std::uint64_t position = 0;
  while (position < kStreamSamples) {
    while (next < writes.size() && writes[next].sample <= position) {
      chip.Write(writes[next].reg, writes[next].value);
      ++next;
    }
    std::uint64_t until = std::min<std::uint64_t>(position + chunk, kStreamSamples);
    if (next < writes.size()) until = std::min(until, writes[next].sample);
    chip.Generate(samples.data() + position, static_cast<std::size_t>(until - position));
    position = until;
    status.push_back(chip.ReadStatus());
  }
}

struct ModelCase {
  unsigned seed;
  opl2::Convention convention;
  std::size_t chunk;
};

class FastChipAgainstModel : public testing::TestWithParam<ModelCase> {};

TEST_P(FastChipAgainstModel, SamplesAndStatusAreIdentical) {
  const ModelCase& c = GetParam();
  const std::vector<opl2::RegWrite> writes = RandomWrites(c.seed);
  opl2::Chip fast(c.convention);
  opl2test::SimpleChip model(c.convention);
  std::vector<std::int16_t> fastSamples, modelSamples;
  std::vector<std::uint8_t> fastStatus, modelStatus;
  Play(fast, writes, c.chunk, fastSamples, fastStatus);
  Play(model, writes, c.chunk, modelSamples, modelStatus);
  ASSERT_EQ(fastStatus, modelStatus);
  for (std::size_t i = 0; i < kStreamSamples; ++i)
    ASSERT_EQ(fastSamples[i], modelSamples[i]) << "first difference at sample " << i;
}

std::vector<ModelCase> ModelCases() {
  std::vector<ModelCase> cases;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    for (opl2::Convention convention : {opl2::Convention::kReference, opl2::Convention::kCard})
      cases.push_back({seed, convention, seed % 2 ? std::size_t{4096} : std::size_t{37}});
  }
  cases.push_back({7, opl2::Convention::kReference, 1});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Opl2, FastChipAgainstModel, testing::ValuesIn(ModelCases()),
                         [](const testing::TestParamInfo<ModelCase>& param) {
                           return "Seed" + std::to_string(param.param.seed) +
                                  (param.param.convention == opl2::Convention::kCard ? "Card" : "Reference") +
                                  "Chunk" + std::to_string(param.param.chunk);
                         });

// CSM keys every channel on the sample after each timer 1 overflow, wherever that falls in a
// long Generate call: nine fast-releasing notes that only CSM keys, timer 1 at 16 counts.
TEST(FastChipAgainstModelCsm, KeyPulsesLandOnTheRightSample) {
  std::vector<opl2::RegWrite> writes = {{0, 0x01, 0x20}};
  const unsigned modulators[] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0a, 0x10, 0x11, 0x12};
  for (unsigned c = 0; c < 9; ++c) {
    const unsigned carrier = modulators[c] + 3;
    for (const auto& [reg, value] : {std::pair{0x20 + carrier, 0x01u}, {0x40 + carrier, 0x00u},
                                     {0x60 + carrier, 0xf0u}, {0x80 + carrier, 0x0fu},
                                     {0xa0 + c, 0x40u + 16 * c}, {0xb0 + c, 0x11u}})
      writes.push_back({0, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)});
  }
  for (const auto& [reg, value] : {std::pair{0x08u, 0x80u}, {0x02u, 0xf0u}, {0x04u, 0x01u}})
    writes.push_back({5, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)});
  for (opl2::Convention convention : {opl2::Convention::kReference, opl2::Convention::kCard}) {
    opl2::Chip fast(convention);
    opl2test::SimpleChip model(convention);
    std::vector<std::int16_t> fastSamples, modelSamples;
    std::vector<std::uint8_t> fastStatus, modelStatus;
    Play(fast, writes, 4096, fastSamples, fastStatus);
    Play(model, writes, 4096, modelSamples, modelStatus);
    ASSERT_EQ(fastStatus, modelStatus);
    for (std::size_t i = 0; i < kStreamSamples; ++i)
      ASSERT_EQ(fastSamples[i], modelSamples[i]) << "first difference at sample " << i;
  }
}

// Silent channels (both operators held where every output is 0 or -1) still pass their signs
// through feedback and modulation. Channels 0-3 fall silent at once from full level through the
// key-scale attenuation (KSL 3, TL 63 at the top pitch), with large outputs still in their
// feedback; channels 4-8 rest at phase 0 with no increment (F-number 0), a half's first step,
// with the strongest feedback, where a feedback of -1 reaches the other half.
TEST(FastChipAgainstModelSilence, SilentChannelsKeepTheirSignChains) {
  std::vector<opl2::RegWrite> writes = {{0, 0x01, 0x20}};
  const unsigned modulators[] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0a, 0x10, 0x11, 0x12};
  const auto write = [&writes](std::uint64_t sample, unsigned reg, unsigned value) {
    writes.push_back({sample, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)});
  };
  for (unsigned c = 0; c < 9; ++c) {
    for (unsigned slot : {modulators[c], modulators[c] + 3}) {
      write(0, 0x20 + slot, 0x21);  // EGT: held at the sustain level; MULT 1
      write(0, 0x60 + slot, 0xf4);
      write(0, 0x80 + slot, c < 4 ? 0x04 : 0xf4);  // SL 0 (full level) or 15 (496, silent at TL 63)
      write(0, 0x40 + slot, c < 4 ? 0x00 : 0x3f);
    }
    write(0, 0xc0 + c, 0x0e | (c % 2));  // feedback 7; FM and additive in turn
    if (c < 4) {
      write(0, 0xa0 + c, 0xff);
      write(0, 0xb0 + c, 0x3f);  // block 7, F-number 3FFh, key on
      for (unsigned slot : {modulators[c], modulators[c] + 3}) write(3000 + 11 * c, 0x40 + slot, 0xff);
    } else {
      write(0, 0xa0 + c, 0x00);
      write(0, 0xb0 + c, 0x20);  // F-number 0: the phase stays where the key-on put it
    }
  }
  for (opl2::Convention convention : {opl2::Convention::kReference, opl2::Convention::kCard}) {
    for (std::size_t chunk : {std::size_t{4096}, std::size_t{37}}) {
      opl2::Chip fast(convention);
      opl2test::SimpleChip model(convention);
      std::vector<std::int16_t> fastSamples, modelSamples;
      std::vector<std::uint8_t> fastStatus, modelStatus;
      Play(fast, writes, chunk, fastSamples, fastStatus);
      Play(model, writes, chunk, modelSamples, modelStatus);
      for (std::size_t i = 0; i < kStreamSamples; ++i)
        ASSERT_EQ(fastSamples[i], modelSamples[i]) << "first difference at sample " << i;
    }
  }
}

// The rhythm sounds and CSM are reached: a stream that never sets RHY or CSM would let the
// comparison above pass without looking at them.
TEST(FastChipAgainstModelStreams, ReachRhythmAndCsm) {
  bool rhythm = false, csm = false;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    for (const opl2::RegWrite& w : RandomWrites(seed)) {
      if (w.reg == 0xbd && (w.value & 0x20) && (w.value & 0x1f)) rhythm = true;
      if (w.reg == 0x08 && (w.value & 0x80)) csm = true;
    }
  }
  EXPECT_TRUE(rhythm);
  EXPECT_TRUE(csm);
}

}  // namespace
