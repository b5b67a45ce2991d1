// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk opl: renders an OPL2 register stream (.regs) through our chip to a 16-bit mono WAV at
// 49716 Hz, or to bare little-endian samples.
#include <cstdio>
#include <string_view>
#include <vector>

#include "command.h"
#include "platform/quote.h"
#include "files.h"
#include "opl2/opl2.h"
#include "opl2/regstream.h"
#include "wav.h"

namespace {

// Turns a register stream into sound in fixed-size blocks, so a long render is never held in
// memory whole. Setup fills one static Options, which its callback hands to Run. Run reads and
// parses the stream and checks its length, then lets a player drive the chip and passes each block
// to the WAV writer.
struct Options {
  std::string stream;
  std::string output;
  bool raw = false;
  bool card = false;
};

void Run(const Options& options) {
  const std::vector<std::uint8_t> bytes =
      vrk_io::ReadInput(options.stream, vrk_io::kMaxRegStreamBytes, "a register stream");
  opl2::RegStream stream;
  try {
    stream = opl2::ParseRegStream(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const opl2::RegStreamError& e) {
    throw vrk::Failure{platform::QuoteName(options.stream) + ": " + e.what()};
  }
  // Warnings go to standard error because the samples themselves may be going to standard output.
  for (const std::string& warning : stream.warnings)
    std::fprintf(stderr, "vrk: warning: %s: %s\n", platform::QuoteName(options.stream).c_str(), warning.c_str());
  // Checked before the output is opened, so a stream that is too long fails without touching it.
  // Raw output has no header to hold a length, so the limit does not apply there.
  if (!options.raw && stream.sampleCount > vrk::kMaxWavSamples)
    throw vrk::Failure{platform::QuoteName(options.stream) + ": " + std::to_string(stream.sampleCount) +
                       " samples do not fit in a WAV file (use --raw)"};

  vrk_io::OutputFile out(options.output);
  vrk::WavWriter wav(out, opl2::kSampleRate, stream.sampleCount, options.raw);
  opl2::Chip chip(options.card ? opl2::Convention::kCard : opl2::Convention::kReference);
  opl2::StreamPlayer player(stream, chip);
  std::vector<std::int16_t> samples(1 << 14);
  // The buffer holds 16384 samples and is reused. Only the n samples just rendered are passed on,
  // since anything after them is left over from an earlier block.
  while (!player.Done()) {
    const std::size_t n = player.Render(samples.data(), samples.size());
    wav.Add(samples.data(), n);
  }
  wav.Finish();
}

void Setup(CLI::App& app) {
  static Options options;
  CLI::App* command = app.add_subcommand(
      "opl", "Render an OPL2 register stream (.regs) to a WAV file at 49716 Hz");
  command->add_option("STREAM", options.stream, "the register stream")->required();
  command->add_option("-o", options.output, "the output file (- for standard output)")->required();
  command->add_flag("--raw", options.raw, "write bare signed 16-bit little-endian samples, no header");
  command->add_flag("--card", options.card,
                    "sound as on an AdLib card (modulator one sample late, YM3014B DAC) instead of "
                    "the reference renders' convention");
  command->callback([] { Run(options); });
}

}  // namespace

VRK_COMMAND(Setup);
