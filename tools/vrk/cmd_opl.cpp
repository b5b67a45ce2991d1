// vrk opl: renders an OPL2 register stream (.regs) through our chip to a 16-bit mono WAV at
// 49716 Hz, or to bare little-endian samples.
#include <cstdio>
#include <fstream>
#include <limits>
#include <vector>

#include "command.h"
#include "opl2/opl2.h"
#include "opl2/regstream.h"

namespace {

struct Options {
  std::string stream;
  std::string output;
  bool raw = false;
  bool card = false;
};

void PutLe16(std::vector<char>& bytes, unsigned v) {
  bytes.push_back(static_cast<char>(v & 0xff));
  bytes.push_back(static_cast<char>((v >> 8) & 0xff));
}

void PutLe32(std::vector<char>& bytes, std::uint32_t v) {
  PutLe16(bytes, v & 0xffff);
  PutLe16(bytes, v >> 16);
}

// The 44-byte RIFF/WAVE header of 16-bit mono PCM at the chip's rate.
std::vector<char> WavHeader(std::uint32_t dataBytes) {
  std::vector<char> h;
  for (char c : {'R', 'I', 'F', 'F'}) h.push_back(c);
  PutLe32(h, 36 + dataBytes);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) h.push_back(c);
  PutLe32(h, 16);
  PutLe16(h, 1);  // PCM
  PutLe16(h, 1);  // mono
  PutLe32(h, opl2::kSampleRate);
  PutLe32(h, opl2::kSampleRate * 2);
  PutLe16(h, 2);   // bytes per frame
  PutLe16(h, 16);  // bits per sample
  for (char c : {'d', 'a', 't', 'a'}) h.push_back(c);
  PutLe32(h, dataBytes);
  return h;
}

void Run(const Options& options) {
  opl2::RegStream stream;
  try {
    stream = opl2::LoadRegStream(options.stream);
  } catch (const opl2::RegStreamError& e) {
    throw vrk::Failure{options.stream + ": " + e.what()};
  }
  for (const std::string& warning : stream.warnings)
    std::fprintf(stderr, "vrk: warning: %s: %s\n", options.stream.c_str(), warning.c_str());

  constexpr std::uint64_t kMaxWavSamples = (std::numeric_limits<std::uint32_t>::max() - 36) / 2;
  if (!options.raw && stream.sampleCount > kMaxWavSamples)
    throw vrk::Failure{options.stream + ": " + std::to_string(stream.sampleCount) +
                       " samples do not fit in a WAV file (use --raw)"};

  std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
  if (!out) throw vrk::Failure{"cannot write " + options.output};
  if (!options.raw) {
    const std::vector<char> header = WavHeader(static_cast<std::uint32_t>(stream.sampleCount * 2));
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
  }

  opl2::Chip chip(options.card ? opl2::Convention::kCard : opl2::Convention::kReference);
  opl2::StreamPlayer player(stream, chip);
  std::vector<std::int16_t> samples(1 << 14);
  std::vector<char> bytes(samples.size() * 2);
  while (!player.Done() && out) {
    const std::size_t n = player.Render(samples.data(), samples.size());
    for (std::size_t i = 0; i < n; ++i) {
      const auto v = static_cast<std::uint16_t>(samples[i]);
      bytes[2 * i] = static_cast<char>(v & 0xff);
      bytes[2 * i + 1] = static_cast<char>(v >> 8);
    }
    out.write(bytes.data(), static_cast<std::streamsize>(2 * n));
  }
  out.close();
  if (!out) throw vrk::Failure{"cannot write " + options.output};
}

void Setup(CLI::App& app) {
  static Options options;
  CLI::App* command = app.add_subcommand(
      "opl", "Render an OPL2 register stream (.regs) to a WAV file at 49716 Hz");
  command->add_option("STREAM", options.stream, "the register stream")->required();
  command->add_option("-o", options.output, "the output file")->required();
  command->add_flag("--raw", options.raw, "write bare signed 16-bit little-endian samples, no header");
  command->add_flag("--card", options.card,
                    "sound as on an AdLib card (modulator one sample late, YM3014B DAC) instead of "
                    "the reference renders' convention");
  command->callback([] { Run(options); });
}

}  // namespace

VRK_COMMAND(Setup);
