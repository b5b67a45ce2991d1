// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The seven tunes held to what a careful listen asks of them, measured as vrk check-tune
// measures: no clip, a loop of at least a minute, every note ended within 20 s, no cut at the
// loop seam, no dropout, every channel heard, all within 1.5 LU of the theme (tune 6), hats
// that are heard, a lead (channel 5) that stands clear of the accompaniment and above the
// snare, and four minutes that do not go round the same few bars.
#include <gtest/gtest.h>

#include <cmath>

#include "assets/tables.h"
#include "builder.h"
#include "tune_check.h"

namespace {

using tunecheck::Report;

constexpr int kTheme = 6;
constexpr int kLead = 5;
constexpr int kSnare = 8;
constexpr int kHats = 9;
constexpr int kSlapback = 3;  // with the theme, the tune a reader hears longest

// The theme's loudness, which every tune is held to: the mix alone is enough for it.
double ThemeLoudness(const issue::IssueSources& sources, double seconds) {
  tunecheck::CheckOptions options;
  options.seconds = seconds;
  options.channels = false;
  return tunecheck::CheckModule(sources.modules[kTheme - 1], options).loudness;
}

// One test a tune, so that the renders spread over the test run.
class TuneLimits : public ::testing::TestWithParam<int> {};

TEST_P(TuneLimits, KeepsTheLimits) {
  const int k = GetParam();
  issue::IssueSources sources;
  std::string error;
  ASSERT_TRUE(issue::LoadSources(VORNAKLE_CONTENT_DIR, sources, error)) << error;
  ASSERT_EQ(sources.modules.size(), static_cast<std::size_t>(vornakle::kTuneCount));
  // Two minutes reach past every tune's loop seam (the latest comes at 98 s, tune 7's) by more
  // than the 20 s limit, at half the work of check-tune's default of 240 s.
  tunecheck::CheckOptions options;  // the 20 s limit, cuts of 20 dB
  options.seconds = 120;
  options.leadChannel = kLead;
  const Report r = tunecheck::CheckModule(sources.modules[static_cast<std::size_t>(k - 1)], options);
  const double theme = k == kTheme ? r.loudness : ThemeLoudness(sources, options.seconds);
  ASSERT_TRUE(std::isfinite(theme));
  auto channel = [&r](int ch) { return r.channels[static_cast<std::size_t>(ch - 1)].loudness; };

  EXPECT_LT(r.samplePeak, 32767) << "it clips";
  EXPECT_NEAR(r.loudness, theme, 1.5) << "against the theme";
  ASSERT_TRUE(r.looped);
  EXPECT_GE(r.LoopLength(), 60.0);
  for (const tunecheck::SeamCut& cut : r.cuts) {
    ADD_FAILURE() << "channel " << cut.channel << " (0: the mix) falls from " << cut.beforeDb
                  << " to " << cut.afterDb << " dBFS across the jump";
  }
  for (const tunecheck::Note& n : r.longNotes) {
    ADD_FAILURE() << "channel " << n.channel << " at " << n.start << " s: " << n.first.note
                  << " heard " << n.heardFor << " s";
  }
  // Hats between 8 and 18 LU under the mix: heard, and still hats.
  EXPECT_GT(channel(kHats) - r.loudness, -18.0);
  EXPECT_LT(channel(kHats) - r.loudness, -8.0);
  EXPECT_GT(channel(kLead), channel(kSnare)) << "the snare is louder than the lead";
  EXPECT_LE(r.leadMasked, 0.15) << "the others cover the lead";
  // The mix never falls 20 LU under its loudness for more than a second, and every channel that
  // plays has at least a tenth of its notes within 15 LU of the mix (check-tune's defaults).
  EXPECT_LE(r.dropout.seconds, 1.0) << "the mix drops out at " << r.dropout.start << " s";
  for (int ch = 1; ch <= tunecheck::kChannels; ++ch) {
    EXPECT_GE(r.channels[static_cast<std::size_t>(ch - 1)].HeardShare(), 0.1)
        << "channel " << ch << " plays and is not heard";
  }
}

// Four minutes, check-tune's default: at least 20 distinct bars and no pattern more than six
// times; the theme and tune 3, which a reader hears longest, at least 28 distinct bars.
TEST_P(TuneLimits, FourMinutesAreNotTheSameFewBars) {
  const int k = GetParam();
  issue::IssueSources sources;
  std::string error;
  ASSERT_TRUE(issue::LoadSources(VORNAKLE_CONTENT_DIR, sources, error)) << error;
  tunecheck::CheckOptions options;
  options.seconds = 240;
  options.channels = false;  // the rows played are enough
  const tunecheck::Repetition rep =
      tunecheck::CheckModule(sources.modules[static_cast<std::size_t>(k - 1)], options).repetition;
  EXPECT_GE(rep.distinctBars, k == kTheme || k == kSlapback ? 28 : 20);
  EXPECT_LE(rep.mostPatternPlays, 6) << "pattern " << rep.mostPlayedPattern;
}

INSTANTIATE_TEST_SUITE_P(SevenTunes, TuneLimits, ::testing::Range(1, vornakle::kTuneCount + 1),
                         [](const ::testing::TestParamInfo<int>& tune) {
                           return "Tune" + std::to_string(tune.param);
                         });

}  // namespace
