// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk render: a tune through our OPL2 with its ticks on exact samples, as a 16-bit mono WAV at
// the chip's own 49716 Hz, with peak and RMS levels printed at the end.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/tables.h"
#include "command.h"
#include "files.h"
#include "options.h"
#include "tune_source.h"
#include "music/play/module_player.h"
#include "pc/machine.h"
#include "wav.h"

namespace {

using vrk::Bytes;
using vrk::TuneFromIssue;

double Dbfs(double level) { return level > 0 ? 20.0 * std::log10(level / 32768.0) : -INFINITY; }

// Peak and RMS levels gathered second by second as the samples go by.
class Levels {
 public:
  void Add(const std::int16_t* samples, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const double s = samples[i];
      peak_ = std::max(peak_, std::abs(int{samples[i]}));
      sum_ += s * s;
      secondSum_ += s * s;
      if (++secondCount_ == pc::kSampleRate) EndSecond();
    }
    count_ += n;
  }
  void Print(std::FILE* to) {
    if (secondCount_ > 0) EndSecond();
    const double rms = count_ > 0 ? std::sqrt(sum_ / static_cast<double>(count_)) : 0;
    std::fprintf(to, "samples %llu at %u Hz (%.2f s)\n", static_cast<unsigned long long>(count_),
                 pc::kSampleRate, static_cast<double>(count_) / pc::kSampleRate);
    std::fprintf(to, "peak %d (%.1f dBFS)\n", peak_, Dbfs(peak_));
    std::fprintf(to, "rms %.1f (%.1f dBFS)\n", rms, Dbfs(rms));
    std::fprintf(to, "rms per second (dBFS):");
    for (double second : perSecond_) std::fprintf(to, " %.1f", Dbfs(second));
    std::fprintf(to, "\n");
  }

 private:
  void EndSecond() {
    perSecond_.push_back(std::sqrt(secondSum_ / static_cast<double>(secondCount_)));
    secondSum_ = 0;
    secondCount_ = 0;
  }
  int peak_ = 0;
  double sum_ = 0;
  std::uint64_t count_ = 0;
  double secondSum_ = 0;
  std::uint32_t secondCount_ = 0;
  std::vector<double> perSecond_;  // eight bytes a second: 28 KB for an hour
};

// The longest render whose length a WAV header can hold.
constexpr double kMaxSeconds = static_cast<double>(vrk::kMaxWavSamples / pc::kSampleRate);

void Render(const Bytes& module, double seconds, const std::string& output) {
  const auto total = static_cast<std::uint64_t>(std::llround(seconds * pc::kSampleRate));
  vrk_io::OutputFile out(output);
  vrk::WavWriter wav(out, pc::kSampleRate, total);
  Levels levels;
  std::vector<std::int16_t> samples(pc::kSampleRate);
  play::ModulePlayer player(module, 0);
  const bool progress = ::isatty(STDERR_FILENO) != 0;
  for (std::uint64_t done = 0; done < total;) {
    // One second at a time; the machine delivers each tick on its own sample inside it.
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(pc::kSampleRate, total - done));
    player.Run(n, samples.data());
    wav.Add(samples.data(), n);
    levels.Add(samples.data(), n);
    done += n;
    if (progress) {
      std::fprintf(stderr, "\rrendering %.0f / %.0f s", static_cast<double>(done) / pc::kSampleRate,
                   seconds);
    }
  }
  if (progress) std::fprintf(stderr, "\n");
  player.Stop();
  wav.Finish();
  // The levels go where they cannot mix with a WAV on standard output.
  levels.Print(out.IsStandardOutput() ? stderr : stdout);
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
                   ->check(vrk::WholeNumber(1, vornakle::kTuneCount));
  auto* module = command->add_option("--module", options.module,
                                     "a module file in place of ISSUE --tune K");
  module->excludes(tune);
  command->add_option("--seconds", options.seconds, "length of the render")
      ->required()
      ->check(vrk::Seconds(kMaxSeconds, pc::kSampleRate));
  command->add_option("-o", options.output, "the WAV file to write (- for standard output)")
      ->required();
  command->callback([] {
    Bytes bytes;
    if (!options.module.empty()) {
      if (!options.issue.empty()) throw vrk::Failure{"give ISSUE --tune K or --module FILE"};
      bytes = vrk::ReadModule(options.module);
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
