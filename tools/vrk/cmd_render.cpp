// vrk render: a tune through our OPL2 with its ticks on exact samples, as a 16-bit mono WAV at
// the chip's own 49716 Hz, with peak and RMS levels printed at the end.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/tables.h"
#include "command.h"
#include "tune_source.h"
#include "music/player.h"
#include "pc/machine.h"

namespace {

using vrk::Bytes;
using vrk::ReadFile;
using vrk::TuneFromIssue;

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string header = "RIFF";
  PutLe(header, 36 + dataBytes, 4);
  header += "WAVEfmt ";
  PutLe(header, 16, 4);
  PutLe(header, 1, 2);  // PCM
  PutLe(header, 1, 2);  // mono
  PutLe(header, pc::kSampleRate, 4);
  PutLe(header, pc::kSampleRate * 2, 4);
  PutLe(header, 2, 2);
  PutLe(header, 16, 2);
  header += "data";
  PutLe(header, dataBytes, 4);
  std::string body;
  body.reserve(dataBytes);
  for (std::int16_t s : samples) PutLe(body, static_cast<std::uint16_t>(s), 2);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << header << body;
  out.close();
  if (!out) throw vrk::Failure{"cannot write " + path};
}

double Dbfs(double level) { return level > 0 ? 20.0 * std::log10(level / 32768.0) : -INFINITY; }

double Rms(const std::int16_t* samples, std::size_t n) {
  if (n == 0) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(n));
}

void PrintSummary(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
  const double rms = Rms(samples.data(), samples.size());
  std::printf("samples %zu at %u Hz (%.2f s)\n", samples.size(), pc::kSampleRate,
              static_cast<double>(samples.size()) / pc::kSampleRate);
  std::printf("peak %d (%.1f dBFS)\n", peak, Dbfs(peak));
  std::printf("rms %.1f (%.1f dBFS)\n", rms, Dbfs(rms));
  std::printf("rms per second (dBFS):");
  for (std::size_t start = 0; start < samples.size(); start += pc::kSampleRate) {
    const std::size_t n = std::min<std::size_t>(pc::kSampleRate, samples.size() - start);
    std::printf(" %.1f", Dbfs(Rms(samples.data() + start, n)));
  }
  std::printf("\n");
}

void Render(const Bytes& module, double seconds, const std::string& output) {
  if (module.size() > 0xFFFF) throw vrk::Failure{"a module holds at most 65535 bytes"};
  if (!(seconds > 0) || seconds > 24 * 3600) throw vrk::Failure{"--seconds must be above 0"};
  const auto total = static_cast<std::size_t>(std::llround(seconds * pc::kSampleRate));
  std::vector<std::int16_t> samples(total);
  pc::Machine machine;
  pc::SetCurrent(&machine);
  vornakle::PlayerState state;
  const vornakle::Module view{module.data(), static_cast<std::uint16_t>(module.size())};
  vornakle::PlayerStart(view, &state, 0);
  const bool progress = ::isatty(STDERR_FILENO) != 0;
  for (std::size_t done = 0; done < total;) {
    // One second at a time; the machine delivers each tick on its own sample inside it.
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(pc::kSampleRate, total - done));
    machine.Run(n, samples.data() + done);
    done += n;
    if (progress) {
      std::fprintf(stderr, "\rrendering %.0f / %.0f s", static_cast<double>(done) / pc::kSampleRate,
                   seconds);
    }
  }
  if (progress) std::fprintf(stderr, "\n");
  vornakle::PlayerStop();
  pc::SetCurrent(nullptr);
  WriteWav(output, samples);
  PrintSummary(samples);
}

struct Options {
  std::string issue;
  int tune = 0;
  std::string module;
  double seconds = 0;
  std::string output;
};

void Setup(CLI::App& app) {
  static Options options;
  CLI::App* command = app.add_subcommand("render", "Render a tune to a 49716 Hz mono WAV");
  command->add_option("ISSUE", options.issue, "the issue file (m-vrk00h.dat)");
  auto* tune = command->add_option("--tune", options.tune, "tune number 1..7")
                   ->check(CLI::Range(1, vornakle::kTuneCount));
  auto* module = command->add_option("--module", options.module,
                                     "a module file in place of ISSUE --tune K");
  module->excludes(tune);
  command->add_option("--seconds", options.seconds, "length of the render")->required();
  command->add_option("-o", options.output, "the WAV file to write")->required();
  command->callback([] {
    Bytes bytes;
    if (!options.module.empty()) {
      if (!options.issue.empty()) throw vrk::Failure{"give ISSUE --tune K or --module FILE"};
      bytes = ReadFile(options.module);
    } else {
      if (options.issue.empty() || options.tune == 0) {
        throw vrk::Failure{"give ISSUE --tune K or --module FILE"};
      }
      bytes = TuneFromIssue(options.issue, options.tune);
    }
    Render(bytes, options.seconds, options.output);
  });
}

}  // namespace

VRK_COMMAND(Setup);
