// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// How a tune is checked: one run of the player on the emulated PC gives the mix (as the reader
// sounds) and a log of every chip write with the sample it lands on; that log is played again
// into a fresh chip once per channel with the other channels' key-ons taken out, which gives each
// channel alone. Levels are kept as 1 ms mean squares, loudness comes from libebur128.
#include "tune_check.h"

#include <ebur128.h>
#include <kissfft/kissfft.hh>

#include <algorithm>
#include <cmath>
#include <complex>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>

#include "music/player.h"
#include "opl2/opl2.h"
#include "pc/machine.h"
#include "pc/ports.h"

namespace tunecheck {
namespace {

constexpr std::uint32_t kRate = pc::kSampleRate;
constexpr std::size_t kFrame = 50;  // samples in a level frame, about 1 ms
constexpr std::uint8_t kKeyOn = 0x20;

double FrameSeconds(std::size_t frame) { return double(frame * kFrame) / kRate; }
double SampleSeconds(std::uint64_t sample) { return double(sample) / kRate; }
double Db(double meanSquare) {
  return meanSquare > 0 ? 10 * std::log10(meanSquare / (32768.0 * 32768.0)) : -INFINITY;
}

struct TimedWrite {
  std::uint64_t sample;  // the write reaches the chip before this sample
  std::uint8_t reg;
  std::uint8_t value;
};

// Logs the chip writes on the samples where the machine applies them: every port access takes
// one bus slot, and a write reaches the chip on the first sample that starts at or after its slot.
class WriteLog : public pc::PortObserver {
 public:
  explicit WriteLog(const pc::Machine& machine) : machine_(machine) {}
  void OnOut(std::uint16_t port, std::uint8_t value) override {
    Advance();
    if (port == pc::kPortOplIndex) index_ = value;
    if (port == pc::kPortOplData) {
      writes.push_back({(bus_ + pc::kPitClocksPerSample - 1) / pc::kPitClocksPerSample, index_, value});
    }
  }
  void OnIn(std::uint16_t, std::uint8_t) override { Advance(); }
  std::vector<TimedWrite> writes;

 private:
  void Advance() { bus_ = std::max(bus_, machine_.Now()) + pc::kPitClocksPerBusAccess; }
  const pc::Machine& machine_;
  std::uint64_t bus_ = 0;
  std::uint8_t index_ = 0;
};

// The rows the player reads, each with the sample of its tick: the timer vector points here
// while the tune plays, and the player's own handler runs inside.
struct RowLog {
  struct Row {
    std::uint64_t sample;
    std::uint8_t position;
    std::uint8_t row;
  };
  const pc::Machine* machine = nullptr;
  const vornakle::PlayerState* state = nullptr;
  pc::InterruptHandler player = nullptr;
  std::vector<Row> rows;
};
RowLog* rowLog = nullptr;

void WatchedTimerHandler() {
  RowLog& log = *rowLog;
  const bool rowTick = log.state->tickCount == 1;  // this tick reads the next row
  const RowLog::Row row{log.machine->Now() / pc::kPitClocksPerSample, log.state->orderPos,
                        log.state->row};
  log.player();
  if (rowTick) log.rows.push_back(row);
}

// What a sound is made of for the checks: 1 ms mean squares, the loudness and the peaks.
struct Measured {
  std::vector<float> frames;
  double loudness = -INFINITY;
  double truePeak = -INFINITY;
  int samplePeak = 0;
  double meanSquare = 0;
};

Measured Measure(const std::vector<std::int16_t>& sound, bool truePeak) {
  Measured m;
  m.frames.resize((sound.size() + kFrame - 1) / kFrame);
  double total = 0;
  for (std::size_t f = 0; f < m.frames.size(); ++f) {
    const std::size_t end = std::min(sound.size(), (f + 1) * kFrame);
    double sum = 0;
    for (std::size_t i = f * kFrame; i < end; ++i) {
      const double s = sound[i];
      sum += s * s;
      m.samplePeak = std::max(m.samplePeak, std::abs(int{sound[i]}));
    }
    total += sum;
    m.frames[f] = static_cast<float>(sum / double(end - f * kFrame));
  }
  m.meanSquare = sound.empty() ? 0 : total / double(sound.size());
  const int mode = EBUR128_MODE_I | (truePeak ? EBUR128_MODE_TRUE_PEAK : 0);
  std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> meter(
      ebur128_init(1, kRate, mode), [](ebur128_state* s) { ebur128_destroy(&s); });
  if (!meter) throw std::runtime_error("the loudness meter cannot start");
  ebur128_add_frames_short(meter.get(), sound.data(), sound.size());
  double value = 0;
  if (ebur128_loudness_global(meter.get(), &value) == EBUR128_SUCCESS) m.loudness = value;
  if (truePeak && ebur128_true_peak(meter.get(), 0, &value) == EBUR128_SUCCESS) {
    m.truePeak = value > 0 ? 20 * std::log10(value) : -INFINITY;
  }
  return m;
}

// The writes again into a fresh chip, as a card would sound them, with the key-on bit taken out
// of every write to a muted channel's B0h register, so that those channels never sound.
std::vector<std::int16_t> Replay(const std::vector<TimedWrite>& writes, std::size_t samples,
                                 std::uint16_t mutedChannels) {
  opl2::Chip chip(opl2::Convention::kCard);
  std::vector<std::int16_t> out(samples);
  std::size_t done = 0;
  for (const TimedWrite& w : writes) {
    // No more than samples, so it fits a size_t on every target.
    const auto at = static_cast<std::size_t>(std::min<std::uint64_t>(w.sample, samples));
    if (at > done) {
      chip.Generate(out.data() + done, at - done);
      done = at;
    }
    std::uint8_t value = w.value;
    if (w.reg >= 0xB0 && w.reg <= 0xB8 && (mutedChannels >> (w.reg - 0xB0) & 1)) {
      value = static_cast<std::uint8_t>(value & ~kKeyOn);
    }
    chip.Write(w.reg, value);
  }
  if (samples > done) chip.Generate(out.data() + done, samples - done);
  return out;
}

double MeanDb(const std::vector<float>& frames, std::size_t from, std::size_t to) {
  to = std::min(to, frames.size());
  if (from >= to) return -INFINITY;
  double sum = 0;
  for (std::size_t f = from; f < to; ++f) sum += frames[f];
  return Db(sum / double(to - from));
}

std::size_t FrameAt(double seconds) {
  return seconds <= 0 ? 0 : static_cast<std::size_t>(seconds * kRate / kFrame);
}

// Every key-on of channel ch and how long it is heard before the next key-on or key-off.
void FindLongNotes(const std::vector<TimedWrite>& writes, int ch, const Measured& alone,
                   const Measured& mix, double silentDb, double limit, std::vector<Note>& notes) {
  std::uint16_t fnum = 0;
  std::uint8_t block = 0;
  bool keyed = false;
  std::uint64_t start = 0;
  Pitch first;
  Pitch last;
  auto close = [&](std::uint64_t end) {
    if (!keyed) return;
    // The next note's instrument load gives the old note its full level again for the few
    // writes before the key-off: the last 10 ms of a note do not count as hearing it.
    const std::size_t from = FrameAt(SampleSeconds(start));
    const std::size_t end10 = FrameAt(SampleSeconds(end));
    const std::size_t to = std::min(alone.frames.size(), end10 - std::min(end10, FrameAt(0.010)));
    std::size_t lastHeard = from;
    double heard = 0;
    double mixHeard = 0;
    for (std::size_t f = from; f < to; ++f) {
      if (Db(alone.frames[f]) > silentDb) {
        lastHeard = f + 1;
        heard += alone.frames[f];
        mixHeard += mix.frames[f];
      }
    }
    const double heardFor = FrameSeconds(lastHeard) - SampleSeconds(start);
    if (heardFor > limit) {
      notes.push_back({ch + 1, SampleSeconds(start), heardFor, Db(mixHeard) - Db(heard), first,
                       last});
    }
  };
  for (const TimedWrite& w : writes) {
    if (w.reg == 0xA0 + ch) {
      fnum = static_cast<std::uint16_t>((fnum & 0x300) | w.value);
    } else if (w.reg == 0xB0 + ch) {
      fnum = static_cast<std::uint16_t>((fnum & 0xFF) | (w.value & 0x03) << 8);
      block = static_cast<std::uint8_t>(w.value >> 2 & 0x07);
      const bool on = (w.value & kKeyOn) != 0;
      if (on && !keyed) {
        start = w.sample;
        first = last = PitchOf(fnum, block);
      } else if (!on && keyed) {
        close(w.sample);
      } else if (on) {
        last = PitchOf(fnum, block);
      }
      keyed = on;
    }
  }
  close(std::uint64_t(alone.frames.size()) * kFrame);
}

// Share of the frames in which the lead is heard where the others are louder than the lead in
// the third-octave bands that carry most of its energy: there it is covered, not heard out.
double MaskedShare(const std::vector<std::int16_t>& lead, const std::vector<std::int16_t>& rest,
                   double silentDb) {
  constexpr int kSize = 4096;  // about 82 ms
  std::vector<double> window(kSize);
  for (int i = 0; i < kSize; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * M_PI * i / kSize);
  // A real transform of kSize samples: a complex one of half the size, unpacked. Bin 0 holds
  // DC and Nyquist together; the bands below use bins 1 to kSize / 2 - 1 only.
  const kissfft<double> fft(kSize / 2, false);
  std::vector<double> in(kSize);
  std::vector<std::complex<double>> out(kSize / 2);
  // Third-octave bands from 63 Hz to 16 kHz, as FFT bin ranges.
  std::vector<std::pair<int, int>> bands;
  for (double centre = 63; centre < 16000; centre *= std::pow(2.0, 1.0 / 3)) {
    const int lo = std::max(1, int(centre / std::pow(2.0, 1.0 / 6) * kSize / kRate));
    const int hi = std::min(kSize / 2, int(centre * std::pow(2.0, 1.0 / 6) * kSize / kRate) + 1);
    if (hi > lo) bands.emplace_back(lo, hi);
  }
  auto spectrum = [&](const std::vector<std::int16_t>& sound, std::size_t at,
                      std::vector<double>& energy) {
    for (int i = 0; i < kSize; ++i) in[i] = sound[at + i] * window[i];
    fft.transform_real(in.data(), out.data());
    energy.assign(bands.size(), 0);
    for (std::size_t b = 0; b < bands.size(); ++b) {
      for (int k = bands[b].first; k < bands[b].second; ++k) {
        energy[b] += std::norm(out[k]);
      }
    }
  };
  std::size_t heard = 0;
  std::size_t masked = 0;
  std::vector<double> leadEnergy;
  std::vector<double> restEnergy;
  for (std::size_t at = 0; at + kSize <= lead.size(); at += kSize) {
    double sum = 0;
    for (int i = 0; i < kSize; ++i) sum += double(lead[at + i]) * lead[at + i];
    if (Db(sum / kSize) <= silentDb) continue;
    ++heard;
    spectrum(lead, at, leadEnergy);
    spectrum(rest, at, restEnergy);
    double leadTotal = 0;
    double leadOwn = 0;
    for (std::size_t b = 0; b < bands.size(); ++b) {
      leadTotal += leadEnergy[b];
      if (leadEnergy[b] > restEnergy[b]) leadOwn += leadEnergy[b];
    }
    if (leadOwn < 0.5 * leadTotal) ++masked;
  }
  return heard == 0 ? 0 : double(masked) / double(heard);
}

}  // namespace

Pitch PitchOf(std::uint16_t fnum, std::uint8_t block) {
  Pitch p;
  p.fnum = fnum;
  p.block = block;
  p.hz = fnum * double(kRate) / std::pow(2.0, 20 - block);
  if (p.hz <= 0) {
    p.note = "---";
    return p;
  }
  const double midi = 69 + 12 * std::log2(p.hz / 440);
  const long nearest = std::lround(midi);
  p.cents = (midi - double(nearest)) * 100;
  static const char* const kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                         "F#", "G-", "G#", "A-", "A#", "B-"};
  p.note = std::string(kNames[(nearest % 12 + 12) % 12]) + std::to_string(nearest / 12 - 1);
  return p;
}

Report CheckModule(std::span<const std::uint8_t> module, const CheckOptions& options) {
  if (module.size() > 0xFFFF) throw std::invalid_argument("a module holds at most 65535 bytes");
  if (!(options.seconds > 0) || options.seconds > 3600) {
    throw std::invalid_argument("the render lasts more than 0 and at most 3600 seconds");
  }
  const auto total = static_cast<std::size_t>(std::llround(options.seconds * kRate));
  std::vector<std::int16_t> mix(total);

  pc::Machine machine;
  pc::SetCurrent(&machine);
  WriteLog writes(machine);
  machine.SetObserver(&writes);
  vornakle::PlayerState state;
  const vornakle::Module view{module.data(), static_cast<std::uint16_t>(module.size())};
  vornakle::PlayerStart(view, &state, 0);
  RowLog rows;
  rows.machine = &machine;
  rows.state = &state;
  rows.player = pc::GetVector(pc::kTimerVector);
  rowLog = &rows;
  pc::SetVector(pc::kTimerVector, &WatchedTimerHandler);
  for (std::size_t done = 0; done < total;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(kRate, total - done));
    machine.Run(n, mix.data() + done);
    done += n;
  }
  pc::SetVector(pc::kTimerVector, rows.player);
  vornakle::PlayerStop();
  rowLog = nullptr;
  machine.SetObserver(nullptr);
  pc::SetCurrent(nullptr);

  Report report;
  report.seconds = options.seconds;
  const Measured mixLevel = Measure(mix, true);
  report.loudness = mixLevel.loudness;
  report.truePeak = mixLevel.truePeak;
  report.samplePeak = mixLevel.samplePeak;
  report.rms = Db(mixLevel.meanSquare);
  // Quiet stretches lower the mix's RMS but not its gated loudness: the bar for being heard stands
  // below the loudness, which is close to the RMS of the tune where it plays.
  const double silentDb =
      (std::isfinite(report.loudness) ? report.loudness : report.rms) - options.audibleBelowMix;

  // The loop: the first row the song reads a second time.
  std::map<std::uint16_t, std::uint64_t> firstPlayed;
  std::uint64_t seam = 0;
  for (const RowLog::Row& row : rows.rows) {
    const auto key = static_cast<std::uint16_t>(row.position << 8 | row.row);
    const auto [it, fresh] = firstPlayed.emplace(key, row.sample);
    if (!fresh) {
      report.looped = true;
      report.loopFrom = SampleSeconds(it->second);
      report.loopAt = SampleSeconds(row.sample);
      report.loopPosition = row.position;
      report.loopRow = row.row;
      seam = row.sample;
      break;
    }
  }

  if (!options.channels) return report;

  // Each channel alone, rendered side by side.
  std::vector<std::future<Measured>> alone;
  for (int ch = 0; ch < kChannels; ++ch) {
    alone.push_back(std::async(std::launch::async, [&writes, total, ch] {
      const auto others = static_cast<std::uint16_t>(0x1FF & ~(1u << ch));
      return Measure(Replay(writes.writes, total, others), false);
    }));
  }
  std::future<double> masking;
  if (options.leadChannel >= 1 && options.leadChannel <= kChannels) {
    masking = std::async(std::launch::async, [&writes, total, &options, silentDb] {
      const int lead = options.leadChannel - 1;
      const auto others = static_cast<std::uint16_t>(0x1FF & ~(1u << lead));
      const auto leadAlone = Replay(writes.writes, total, others);
      const auto rest = Replay(writes.writes, total, static_cast<std::uint16_t>(1u << lead));
      return MaskedShare(leadAlone, rest, silentDb);
    });
  }

  const std::size_t seamFrame = FrameAt(SampleSeconds(seam));
  auto checkSeam = [&](int ch, const Measured& m) {
    if (!report.looped) return;
    const double before = MeanDb(m.frames, seamFrame - std::min(seamFrame, FrameAt(0.015)), seamFrame);
    const double after = MeanDb(m.frames, seamFrame + FrameAt(0.005), seamFrame + FrameAt(0.020));
    if (before > silentDb && before - after > options.cutDrop) {
      report.cuts.push_back({ch, before, after});
    }
  };
  checkSeam(0, mixLevel);
  for (int ch = 0; ch < kChannels; ++ch) {
    const Measured m = alone[static_cast<std::size_t>(ch)].get();
    report.channels[static_cast<std::size_t>(ch)] = {
        m.loudness, m.samplePeak > 0 ? 20 * std::log10(m.samplePeak / 32768.0) : -INFINITY};
    checkSeam(ch + 1, m);
    FindLongNotes(writes.writes, ch, m, mixLevel, silentDb, options.longNoteLimit,
                  report.longNotes);
  }
  std::sort(report.longNotes.begin(), report.longNotes.end(),
            [](const Note& a, const Note& b) { return a.start < b.start; });
  if (masking.valid()) report.leadMasked = masking.get();
  return report;
}

}  // namespace tunecheck
