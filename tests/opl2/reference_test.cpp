// Every stream of the shared reference set rendered and compared sample by sample with the
// reference render (.raw).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "opl2/compare.h"
#include "opl2/regstream.h"

namespace {

struct ReferenceCase {
  const char* name;
  // 100 = must be bit-identical. Below that, a floor the identical share must never fall under.
  double minIdenticalPercent;
};

const ReferenceCase kReferenceCases[] = {
    {"01-sine", 100},           {"02-waveforms", 100},  {"03-multiplier", 100},
    {"04-block-fnum", 100},     {"05-attack", 100},     {"06-decay-release", 100},
    {"07-tl-ksl", 100},         {"08-feedback", 100},   {"09-connection", 100},
    {"10-tremolo", 100},        {"11-vibrato", 100},    {"12-nine-channels", 100},
    {"13-busy", 100},
};

class ReferenceStream : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceStream, MatchesTheReferenceRender) {
  const std::filesystem::path dir = OPL2_REFERENCE_DIR;
  const std::string name = GetParam().name;
  const std::filesystem::path regs = dir / (name + ".regs");
  const std::filesystem::path raw = dir / (name + ".raw");
  if (!std::filesystem::exists(regs) || !std::filesystem::exists(raw))
    GTEST_SKIP() << "reference set not found: " << regs << " / " << raw;

  const opl2::RegStream stream = opl2::LoadRegStream(regs.string());
  const auto ref = opl2::ReadRawSamples(raw.string());
  ASSERT_TRUE(ref.has_value()) << "cannot read " << raw;
  const std::vector<std::int16_t> out = opl2::RenderStream(stream);
  const opl2::CompareStats stats = opl2::CompareSamples(out, *ref);

  std::string where = "-";
  if (stats.firstDiff) {
    where = std::to_string(*stats.firstDiff);
    if (const opl2::SegmentMark* mark = opl2::SegmentAt(stream, *stats.firstDiff))
      where += " (segment @" + std::to_string(mark->sample) + ": " + mark->text + ")";
  }
  char figures[200];
  std::snprintf(figures, sizeof figures, "identical %.4f%%, max |diff| %d at %zu, diff/signal %.1f dB",
                stats.IdenticalPercent(), stats.maxAbsDiff, stats.maxAbsDiffIndex,
                stats.DiffToSignalDb());
  RecordProperty("figures", figures);

  ASSERT_FALSE(stats.lengthsDiffer) << out.size() << " samples rendered, " << ref->size() << " in the reference";
  if (GetParam().minIdenticalPercent >= 100) {
    EXPECT_TRUE(stats.BitIdentical()) << figures << "; first difference at " << where;
  } else {
    EXPECT_GE(stats.IdenticalPercent(), GetParam().minIdenticalPercent)
        << figures << "; first difference at " << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Opl2, ReferenceStream, testing::ValuesIn(kReferenceCases),
                         [](const testing::TestParamInfo<ReferenceCase>& param) {
                           std::string name = param.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return "Stream" + name;
                         });

// The render must not depend on how the samples are asked for: the busy stream played in odd
// pieces (one sample, a few, a large buffer) equals the one-call render.
TEST(ReferenceStreamPieces, RenderDoesNotDependOnBufferSize) {
  const std::filesystem::path regs = std::filesystem::path(OPL2_REFERENCE_DIR) / "13-busy.regs";
  if (!std::filesystem::exists(regs)) GTEST_SKIP() << "reference set not found: " << regs;
  const opl2::RegStream stream = opl2::LoadRegStream(regs.string());
  const std::vector<std::int16_t> whole = opl2::RenderStream(stream);

  opl2::Chip chip;
  opl2::StreamPlayer player(stream, chip);
  std::vector<std::int16_t> pieces(whole.size());
  const std::size_t sizes[] = {1, 7, 64, 1000, 4093};
  std::size_t done = 0;
  for (std::size_t i = 0; !player.Done(); ++i) done += player.Render(pieces.data() + done, std::min(sizes[i % 5], pieces.size() - done));
  ASSERT_EQ(done, whole.size());
  EXPECT_EQ(pieces, whole);
}

}  // namespace
