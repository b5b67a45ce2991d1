// The seven tunes held to what a careful listen asks of them, measured as vrk check-tune
// measures: no clip, a loop of at least a minute, every note ended within 20 s, no cut at the
// loop seam, all within 1.5 LU of the theme (tune 6), hats that are heard, and a lead (channel
// 5) that stands clear of the accompaniment and above the snare.
#include <gtest/gtest.h>

#include <array>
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

// One test for all seven: each check needs the same renders, and a test process makes them once.
TEST(TuneLimits, TheSevenTunesKeepTheLimits) {
  issue::IssueSources sources;
  std::string error;
  ASSERT_TRUE(issue::LoadSources(VORNAKLE_CONTENT_DIR, sources, error)) << error;
  ASSERT_EQ(sources.modules.size(), static_cast<std::size_t>(vornakle::kTuneCount));
  // Two minutes reach past every tune's loop seam (the latest comes at 84 s) by more than the
  // 20 s limit, at half the work of check-tune's default of 240 s.
  tunecheck::CheckOptions options;  // the 20 s limit, cuts of 20 dB
  options.seconds = 120;
  options.leadChannel = kLead;
  std::array<Report, vornakle::kTuneCount> reports;
  for (int k = 1; k <= vornakle::kTuneCount; ++k) {
    reports[static_cast<std::size_t>(k - 1)] =
        tunecheck::CheckModule(sources.modules[static_cast<std::size_t>(k - 1)], options);
  }
  const double theme = reports[kTheme - 1].loudness;
  ASSERT_TRUE(std::isfinite(theme));

  for (int k = 1; k <= vornakle::kTuneCount; ++k) {
    SCOPED_TRACE("tune " + std::to_string(k));
    const Report& r = reports[static_cast<std::size_t>(k - 1)];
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
  }
}

}  // namespace
