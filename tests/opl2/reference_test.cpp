// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Every stream of the reference set rendered and checked against the reference render: by the
// SHA-256 digest kept beside the streams always, and sample by sample, naming the first
// difference and its segment, when the full renders are found.
#include <gtest/gtest.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "opl2/compare.h"
#include "opl2/regstream.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

const fs::path kStreamDir = OPL2_STREAM_DIR;
const fs::path kRenderDir = OPL2_RENDER_DIR;

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  char pair[3];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    text += pair;
  }
  return text;
}

std::string Sha256(const std::vector<std::uint8_t>& bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), bytes.data());
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  return Hex(digest, sizeof digest);
}

// A render as the .raw file holds it: signed 16-bit little-endian samples.
std::vector<std::uint8_t> RawBytes(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(2 * samples.size());
  for (const std::int16_t sample : samples) {
    const auto word = static_cast<std::uint16_t>(sample);
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  return bytes;
}

// File name -> digest, from the SHA256SUMS list beside the streams.
const std::map<std::string, std::string>& Digests() {
  static const std::map<std::string, std::string> digests = [] {
    std::map<std::string, std::string> list;
    std::ifstream in(kStreamDir / "SHA256SUMS");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string digest, name;
      if (fields >> digest >> name) list[name] = digest;
    }
    return list;
  }();
  return digests;
}

std::string ListedDigest(const std::string& file) {
  const auto found = Digests().find(file);
  return found == Digests().end() ? "(not listed in SHA256SUMS)" : found->second;
}

const char* const kStreams[] = {
    "01-sine",      "02-waveforms", "03-multiplier", "04-block-fnum",    "05-attack",
    "06-decay-release", "07-tl-ksl", "08-feedback",  "09-connection",    "10-tremolo",
    "11-vibrato",   "12-nine-channels", "13-busy",
};

class ReferenceStream : public testing::TestWithParam<const char*> {};

TEST_P(ReferenceStream, MatchesTheReferenceRender) {
  const std::string name = GetParam();
  const fs::path regs = kStreamDir / (name + ".regs");
  ASSERT_TRUE(fs::exists(regs)) << "the register stream is missing: " << regs;
  // The stream is the reference set's own, not an edited copy.
  ASSERT_EQ(Sha256(testsupport::ReadBytes(regs)), ListedDigest(name + ".regs")) << regs;

  const opl2::RegStream stream = opl2::LoadRegStream(regs.string());
  const std::vector<std::int16_t> out = opl2::RenderStream(stream);
  ASSERT_EQ(out.size(), static_cast<std::size_t>(stream.sampleCount));
  const std::string expected = ListedDigest(name + ".raw");
  const std::string rendered = Sha256(RawBytes(out));

  const fs::path raw = kRenderDir / (name + ".raw");
  if (!fs::exists(raw)) {
    EXPECT_EQ(rendered, expected) << "the render differs from the reference render; put the "
                                  << "reference renders in " << kRenderDir
                                  << " to see the first sample that differs";
    return;
  }

  // The full render is at hand: it must be the listed one, and it shows where a render differs.
  const auto ref = opl2::ReadRawSamples(raw.string());
  ASSERT_TRUE(ref.has_value()) << "cannot read " << raw;
  ASSERT_EQ(Sha256(RawBytes(*ref)), expected) << raw << " is not the reference render";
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
  EXPECT_TRUE(stats.BitIdentical()) << figures << "; first difference at " << where;
  EXPECT_EQ(rendered, expected);
}

INSTANTIATE_TEST_SUITE_P(Opl2, ReferenceStream, testing::ValuesIn(kStreams),
                         [](const testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return "Stream" + name;
                         });

// The render must not depend on how the samples are asked for: the busy stream played in odd
// pieces (one sample, a few, a large buffer) equals the one-call render.
TEST(ReferenceStreamPieces, RenderDoesNotDependOnBufferSize) {
  const fs::path regs = kStreamDir / "13-busy.regs";
  ASSERT_TRUE(fs::exists(regs)) << "the register stream is missing: " << regs;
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
