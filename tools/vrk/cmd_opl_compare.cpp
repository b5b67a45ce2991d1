// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk opl-compare: renders register streams and compares each, sample by sample, with the
// reference render (.raw) beside it; prints the figures of every stream.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "platform/quote.h"
#include "opl2/compare.h"
#include "opl2/regstream.h"

namespace {

// Checks the chip emulation against stored renders and reports through both a table and the exit
// code. Run expands the paths into a list of streams, then CompareOne renders each one, prints its
// row and tells whether it matched. A mismatch is only counted, so the remaining streams are still
// compared. A file that cannot be read or parsed throws instead, which ends the run without a
// summary.
struct Options {
  std::vector<std::string> paths;
  bool card = false;
};

// The .regs files named, a folder standing for all the .regs inside it, in name order.
std::vector<std::filesystem::path> StreamFiles(const std::vector<std::string>& paths) {
  std::vector<std::filesystem::path> files;
  for (const std::string& path : paths) {
    std::error_code error;
    // With the error_code form a missing path gives false instead of throwing, so it is kept as a
    // file name and left for CompareOne to load.
    if (std::filesystem::is_directory(path, error)) {
      std::vector<std::filesystem::path> inside;
      for (const auto& entry : std::filesystem::directory_iterator(path, error))
        if (entry.path().extension() == ".regs") inside.push_back(entry.path());
      // If the folder cannot be opened the loop has no entries, so this test must come before the
      // one for an empty list, or the user would be told that the folder holds no .regs files.
      if (error) throw vrk::Failure{"cannot list " + platform::QuoteName(path)};
      // Directory order is unspecified, so each folder is sorted by itself. The paths keep their
      // command-line order, and one given twice is compared twice.
      std::sort(inside.begin(), inside.end());
      if (inside.empty()) throw vrk::Failure{"no .regs files in " + platform::QuoteName(path)};
      files.insert(files.end(), inside.begin(), inside.end());
    } else {
      files.emplace_back(path);
    }
  }
  return files;
}

// Returns true when the render is bit-identical.
bool CompareOne(const std::filesystem::path& regs, opl2::Convention convention) {
  const std::string name = platform::QuoteName(regs.stem().string());
  opl2::RegStream stream;
  try {
    stream = opl2::LoadRegStream(regs.string());
  } catch (const opl2::RegStreamError& e) {
    throw vrk::Failure{platform::QuoteName(regs.string()) + ": " + e.what()};
  }
  std::filesystem::path raw = regs;
  // The reference is found by name alone: a/song.regs is compared with a/song.raw.
  raw.replace_extension(".raw");
  const auto ref = opl2::ReadRawSamples(raw.string());
  if (!ref) throw vrk::Failure{"cannot read the reference render " + platform::QuoteName(raw.string())};

  if (stream.sampleCount != ref->size()) {
    // Not rendered: a length mismatch fails the comparison by itself (and a hostile count must
    // not size a buffer).
    std::printf("%-20s length differs: the stream has %llu samples, %s %zu\n", name.c_str(),
                static_cast<unsigned long long>(stream.sampleCount), platform::QuoteName(raw.filename().string()).c_str(),
                ref->size());
    return false;
  }
  const std::vector<std::int16_t> out = opl2::RenderStream(stream, convention);
  const opl2::CompareStats stats = opl2::CompareSamples(out, *ref);
  std::string first = "-";
  if (stats.firstDiff) {
    first = std::to_string(*stats.firstDiff);
    // The mark, when there is one, shows which part of the stream the first difference falls in.
    if (const opl2::SegmentMark* mark = opl2::SegmentAt(stream, *stats.firstDiff))
      first += "  (@" + std::to_string(mark->sample) + ": " + mark->text + ")";
  }
  std::string maxDiff = std::to_string(stats.maxAbsDiff);
  // With a largest difference of 0 there is no position worth showing, so the index is left out.
  if (stats.maxAbsDiff > 0) maxDiff += " at " + std::to_string(stats.maxAbsDiffIndex);
  const double db = stats.DiffToSignalDb();
  char dbText[32];
  // Infinity is spelled out because %.1f would print the positive one as "inf", without its sign.
  if (std::isinf(db)) std::snprintf(dbText, sizeof dbText, "%s", db < 0 ? "-inf" : "+inf");
  else std::snprintf(dbText, sizeof dbText, "%.1f", db);
  std::printf("%-20s %9.4f%%  %-18s %8s dB   %s\n", name.c_str(), stats.IdenticalPercent(),
              maxDiff.c_str(), dbText, first.c_str());
  return stats.BitIdentical();
}

void Run(const Options& options) {
  const std::vector<std::filesystem::path> files = StreamFiles(options.paths);
  // The widths follow the rows of CompareOne: 9 digits and a percent sign make 10, and 8
  // characters and " dB" make 11. Change both together.
  std::printf("%-20s %10s  %-18s %11s   %s\n", "stream", "identical", "max |diff|", "diff/signal",
              "first difference");
  int differing = 0;
  for (const auto& regs : files) {
    if (!CompareOne(regs, options.card ? opl2::Convention::kCard : opl2::Convention::kReference))
      ++differing;
  }
  // One differing stream is enough for exit code 1, so a script can rely on the result without
  // reading the table.
  if (differing > 0) {
    std::printf("%d of %zu streams differ\n", differing, files.size());
    vrk::SetExitCode(1);
  } else {
    std::printf("all %zu streams bit-identical\n", files.size());
  }
}

void Setup(CLI::App& app) {
  static Options options;
  CLI::App* command = app.add_subcommand(
      "opl-compare",
      "Render .regs streams and compare them sample by sample with the .raw renders beside them");
  command->add_option("PATH", options.paths, "a .regs file, or a folder of them")->required();
  command->add_flag("--card", options.card, "render with the AdLib card convention instead");
  command->callback([] { Run(options); });
}

}  // namespace

VRK_COMMAND(Setup);
