// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// How a tune is checked: one run of the player on the emulated PC gives the mix (as the reader
// sounds) and a log of every chip write with the sample it lands on; that log is played again
// into a fresh chip once per channel with the other channels' key-ons taken out, which gives each
// channel alone. Every sound is measured as it is rendered, a hop at a time: the mix keeps its
// 1 ms mean squares (plain and K-weighted) for the channels to be set against, each channel
// only what its notes and the seam need. Loudness comes from libebur128.
#include "tune_check.h"

#include <ebur128.h>
#include <kissfft/kissfft.hh>

#include <algorithm>
#include <cmath>
#include <complex>
#include <future>
#include <map>
#include <unordered_map>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "model.h"
#include "music/module_layout.h"
#include "music/play/module_player.h"
#include "music/player.h"
#include "opl2/opl2.h"
#include "pc/machine.h"
#include "pc/ports.h"

namespace tunecheck {
namespace {

constexpr std::uint32_t kRate = pc::kSampleRate;
constexpr std::size_t kFrame = 50;   // samples in a level frame, about 1 ms
constexpr std::size_t kHop = 4972;   // samples a render step, 100 ms: the momentary loudness's step
constexpr std::uint8_t kKeyOn = 0x20;
// A note is set against the mix over its first 400 ms (or all of it when shorter): the span of
// the momentary loudness, long enough to hold a drum's hit and its ring.
constexpr std::size_t kNoteWindowFrames = 400 * kRate / 1000 / kFrame;
// A note makes a sound when a frame of it rises over this: well above the chip's floor, where a
// silent channel still toggles its lowest bit.
constexpr double kSoundFloorDb = -80;

double FrameSeconds(std::size_t frame) { return double(frame * kFrame) / kRate; }
double SampleSeconds(std::uint64_t sample) { return double(sample) / kRate; }
double Db(double meanSquare) {
  return meanSquare > 0 ? 10 * std::log10(meanSquare / (32768.0 * 32768.0)) : -INFINITY;
}
std::size_t FrameAt(double seconds) {
  return seconds <= 0 ? 0 : static_cast<std::size_t>(seconds * kRate / kFrame);
}

struct TimedWrite {
  std::uint32_t sample;  // the write reaches the chip before this sample (at most 3600 s in)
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
      const std::uint64_t sample = (bus_ + pc::kPitClocksPerSample - 1) / pc::kPitClocksPerSample;
      writes.push_back({static_cast<std::uint32_t>(sample), index_, value});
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

// A biquad section in direct form I.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// BS.1770's K-weighting at the chip's rate: the head's high shelf, then the RLB high-pass, both
// from the standard's analogue prototypes through the bilinear transform.
struct KWeighting {
  Biquad shelf{}, highPass{};
  KWeighting() {
    double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(M_PI * f0 / kRate);
    const double vh = std::pow(10.0, gain / 20), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    shelf = {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(M_PI * f0 / kRate);
    a0 = 1 + k / q + k * k;
    highPass = {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  }
  double operator()(double x) { return highPass(shelf(x)); }
};

// The output capacitor's share of a measurement: a first-order high-pass at 5 Hz, well under the
// lowest note and the loudness weighting's own corner, so that a DC offset counts for nothing.
struct DcBlocker {
  const double kPole = std::exp(-2 * M_PI * 5 / kRate);
  double x1 = 0, y1 = 0;
  double operator()(double x) {
    const double y = x - x1 + kPole * y1;
    x1 = x;
    y1 = y;
    return y;
  }
};

using MeterPtr = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;
MeterPtr NewMeter(int mode) {
  // The histogram keeps the meter's memory fixed, however long the render: the list of blocks
  // that it replaces grows with the length (and libebur128 does not survive a failed growth).
  MeterPtr meter(ebur128_init(1, kRate, mode | EBUR128_MODE_HISTOGRAM),
                 [](ebur128_state* s) { ebur128_destroy(&s); });
  if (!meter) throw std::bad_alloc();  // its only way to fail
  return meter;
}

// One sound measured as it comes: peaks, the DC offset and the RMS without it, loudness, and
// 1 ms frames of mean square, plain and K-weighted, handed on as each one completes.
class Measurer {
 public:
  struct Frame {
    std::size_t index;
    float meanSquare;   // DC taken out
    float kMeanSquare;  // K-weighted
  };
  explicit Measurer(int meterMode) : meter_(NewMeter(meterMode)) {}

  template <class OnFrame>
  void Add(const std::int16_t* sound, std::size_t n, OnFrame&& onFrame) {
    buffer_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double raw = sound[i];
      samplePeak_ = std::max(samplePeak_, std::abs(int{sound[i]}));
      sum_ += raw;
      const double s = dc_(raw);
      buffer_[i] = s / 32768;  // the meter takes full scale as 1
      squares_ += s * s;
      const double k = kWeight_(s);
      frameSum_ += s * s;
      frameK_ += k * k;
      if (++inFrame_ == kFrame) EndFrame(onFrame);
    }
    count_ += n;
    if (ebur128_add_frames_double(meter_.get(), buffer_.data(), n) != EBUR128_SUCCESS) throw std::bad_alloc();
  }
  template <class OnFrame>
  void Finish(OnFrame&& onFrame) {
    if (inFrame_ > 0) EndFrame(onFrame);
  }

  double Momentary() const {
    double value = -INFINITY;
    if (ebur128_loudness_momentary(meter_.get(), &value) != EBUR128_SUCCESS) return -INFINITY;
    return value;
  }
  double Loudness() const {
    double value = 0;
    return ebur128_loudness_global(meter_.get(), &value) == EBUR128_SUCCESS ? value : -INFINITY;
  }
  double TruePeak() const {
    double value = 0;
    if (ebur128_true_peak(meter_.get(), 0, &value) != EBUR128_SUCCESS) return -INFINITY;
    return value > 0 ? 20 * std::log10(value) : -INFINITY;
  }
  int SamplePeak() const { return samplePeak_; }
  double MeanSquare() const { return count_ ? squares_ / double(count_) : 0; }
  double Mean() const { return count_ ? sum_ / double(count_) : 0; }

 private:
  template <class OnFrame>
  void EndFrame(OnFrame& onFrame) {
    onFrame(Frame{frames_++, static_cast<float>(frameSum_ / double(inFrame_)),
                  static_cast<float>(frameK_ / double(inFrame_))});
    frameSum_ = frameK_ = 0;
    inFrame_ = 0;
  }
  MeterPtr meter_;
  DcBlocker dc_;
  KWeighting kWeight_;
  std::vector<double> buffer_;
  int samplePeak_ = 0;
  double sum_ = 0, squares_ = 0;
  std::uint64_t count_ = 0;
  double frameSum_ = 0, frameK_ = 0;
  std::size_t inFrame_ = 0, frames_ = 0;
};

// The writes again into a fresh chip, as a card would sound them, with the key-on bit taken out
// of every write to a muted channel's B0h register, so that those channels never sound; rendered
// a piece at a time.
class Replay {
 public:
  Replay(const std::vector<TimedWrite>& writes, std::uint16_t mutedChannels)
      : writes_(writes), muted_(mutedChannels), chip_(opl2::Convention::kCard) {}
  void Render(std::int16_t* out, std::size_t n) {
    const std::uint64_t end = done_ + n;
    const std::uint64_t first = done_;
    for (; next_ < writes_.size() && writes_[next_].sample < end; ++next_) {
      const TimedWrite& w = writes_[next_];
      if (w.sample > done_) {
        chip_.Generate(out + (done_ - first), static_cast<std::size_t>(w.sample - done_));
        done_ = w.sample;
      }
      std::uint8_t value = w.value;
      if (w.reg >= 0xB0 && w.reg <= 0xB8 && (muted_ >> (w.reg - 0xB0) & 1)) {
        value = static_cast<std::uint8_t>(value & ~kKeyOn);
      }
      chip_.Write(w.reg, value);
    }
    if (end > done_) chip_.Generate(out + (done_ - first), static_cast<std::size_t>(end - done_));
    done_ = end;
  }

 private:
  const std::vector<TimedWrite>& writes_;
  std::uint16_t muted_;
  opl2::Chip chip_;
  std::size_t next_ = 0;
  std::uint64_t done_ = 0;
};

// What the mix leaves for the channels to be set against: its frames, plain and K-weighted.
struct MixFrames {
  std::vector<float> plain, k;
};

double MeanDb(const std::vector<float>& frames, std::size_t from, std::size_t to) {
  to = std::min(to, frames.size());
  if (from >= to) return -INFINITY;
  double sum = 0;
  for (std::size_t f = from; f < to; ++f) sum += frames[f];
  return Db(sum / double(to - from));
}

// One key-on of a channel, up to its next key-on or key-off, before it is measured.
struct NoteSpan {
  std::uint64_t start, end;
  Pitch first, last;
};

std::vector<NoteSpan> NotesOf(const std::vector<TimedWrite>& writes, int ch, std::uint64_t total) {
  std::vector<NoteSpan> notes;
  std::uint16_t fnum = 0;
  std::uint8_t block = 0;
  bool keyed = false;
  for (const TimedWrite& w : writes) {
    if (w.reg == 0xA0 + ch) {
      fnum = static_cast<std::uint16_t>((fnum & 0x300) | w.value);
    } else if (w.reg == 0xB0 + ch) {
      fnum = static_cast<std::uint16_t>((fnum & 0xFF) | (w.value & 0x03) << 8);
      block = static_cast<std::uint8_t>(w.value >> 2 & 0x07);
      const bool on = (w.value & kKeyOn) != 0;
      if (on && !keyed) {
        const Pitch p = PitchOf(fnum, block);
        notes.push_back({w.sample, total, p, p});
      } else if (!on && keyed) {
        notes.back().end = w.sample;
      } else if (on) {
        notes.back().last = PitchOf(fnum, block);
      }
      keyed = on;
    }
  }
  return notes;
}

// One channel alone, measured against the mix: its loudness and peak, its long notes, how many
// of its notes are heard, and its level across the seam.
struct ChannelResult {
  ChannelLevel level;
  std::vector<Note> longNotes;
  double seamBefore = -INFINITY, seamAfter = -INFINITY;
};

ChannelResult MeasureChannel(const std::vector<TimedWrite>& writes, int ch, std::uint64_t total,
                             const MixFrames& mix, double silentDb, const CheckOptions& options,
                             std::size_t seamFrame, bool looped) {
  ChannelResult result;
  const std::vector<NoteSpan> spans = NotesOf(writes, ch, total);
  // Per note, the frames it is measured on: from its key-on up to 10 ms before its end (the next
  // note's instrument load gives the old note its full level again for the few writes before
  // the key-off: the last 10 ms of a note do not count as hearing it).
  struct Open {
    std::size_t from = 0, to = 0, lastHeard = 0;
    double heard = 0, mixHeard = 0, k = 0, mixK = 0;
    bool sounds = false;
  };
  auto closeNote = [&](std::size_t i, const Open& o) {
    const NoteSpan& span = spans[i];
    if (!o.sounds) return;
    ++result.level.notes;
    if (o.mixK > 0 && 10 * std::log10(o.k / o.mixK) >= -options.heardWithin) ++result.level.heardNotes;
    const double heardFor = FrameSeconds(o.lastHeard) - SampleSeconds(span.start);
    if (heardFor > options.longNoteLimit) {
      result.longNotes.push_back({ch + 1, SampleSeconds(span.start), heardFor, Db(o.mixHeard) - Db(o.heard),
                                  span.first, span.last});
    }
  };
  auto spanFrames = [&](std::size_t i) {
    Open o;
    o.from = FrameAt(SampleSeconds(spans[i].start));
    const std::size_t end = FrameAt(SampleSeconds(spans[i].end));
    o.to = end - std::min(end, FrameAt(0.010));
    o.lastHeard = o.from;
    return o;
  };
  // Notes do not overlap in one channel: one is open at a time.
  std::size_t current = 0;
  Open o;
  bool haveOpen = false;
  auto openNext = [&]() {
    haveOpen = current < spans.size();
    if (haveOpen) o = spanFrames(current);
  };
  openNext();

  const std::size_t beforeFrom = seamFrame - std::min(seamFrame, FrameAt(0.015));
  const std::size_t afterFrom = seamFrame + FrameAt(0.005), afterTo = seamFrame + FrameAt(0.020);
  double beforeSum = 0, afterSum = 0;
  std::size_t beforeCount = 0, afterCount = 0;

  Measurer m(EBUR128_MODE_I);
  auto onFrame = [&](const Measurer::Frame& frame) {
    const std::size_t f = frame.index;
    if (looped) {
      if (f >= beforeFrom && f < seamFrame) beforeSum += frame.meanSquare, ++beforeCount;
      if (f >= afterFrom && f < afterTo) afterSum += frame.meanSquare, ++afterCount;
    }
    while (haveOpen && f >= o.to && f >= o.from) {
      closeNote(current++, o);
      openNext();
    }
    if (!haveOpen || f < o.from) return;
    const double mixPlain = f < mix.plain.size() ? mix.plain[f] : 0;
    const double mixK = f < mix.k.size() ? mix.k[f] : 0;
    if (f < o.from + kNoteWindowFrames) {
      o.k += frame.kMeanSquare;
      o.mixK += mixK;
    }
    if (Db(frame.meanSquare) > kSoundFloorDb) o.sounds = true;
    if (Db(frame.meanSquare) > silentDb) {
      o.lastHeard = f + 1;
      o.heard += frame.meanSquare;
      o.mixHeard += mixPlain;
    }
  };
  Replay replay(writes, static_cast<std::uint16_t>(0x1FF & ~(1u << ch)));
  std::vector<std::int16_t> piece(kHop);
  for (std::uint64_t done = 0; done < total;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kHop, total - done));
    replay.Render(piece.data(), n);
    m.Add(piece.data(), n, onFrame);
    done += n;
  }
  m.Finish(onFrame);
  for (; haveOpen; openNext()) closeNote(current++, o);
  result.level.loudness = m.Loudness();
  result.level.peak = m.SamplePeak() > 0 ? 20 * std::log10(m.SamplePeak() / 32768.0) : -INFINITY;
  if (beforeCount) result.seamBefore = Db(beforeSum / double(beforeCount));
  if (afterCount) result.seamAfter = Db(afterSum / double(afterCount));
  return result;
}

// Share of the frames in which the lead is heard where the others are louder than the lead in
// the third-octave bands that carry most of its energy: there it is covered, not heard out.
double MaskedShare(const std::vector<TimedWrite>& writes, int lead, std::uint64_t total,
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
  auto spectrum = [&](const std::vector<std::int16_t>& sound, std::vector<double>& energy) {
    for (int i = 0; i < kSize; ++i) in[i] = sound[i] * window[i];
    fft.transform_real(in.data(), out.data());
    energy.assign(bands.size(), 0);
    for (std::size_t b = 0; b < bands.size(); ++b) {
      for (int k = bands[b].first; k < bands[b].second; ++k) {
        energy[b] += std::norm(out[k]);
      }
    }
  };
  Replay leadAlone(writes, static_cast<std::uint16_t>(0x1FF & ~(1u << lead)));
  Replay rest(writes, static_cast<std::uint16_t>(1u << lead));
  std::vector<std::int16_t> leadPiece(kSize), restPiece(kSize);
  std::size_t heard = 0;
  std::size_t masked = 0;
  std::vector<double> leadEnergy;
  std::vector<double> restEnergy;
  for (std::uint64_t at = 0; at + kSize <= total; at += kSize) {
    leadAlone.Render(leadPiece.data(), kSize);
    rest.Render(restPiece.data(), kSize);
    double sum = 0;
    for (int i = 0; i < kSize; ++i) sum += double(leadPiece[i]) * leadPiece[i];
    if (Db(sum / kSize) <= silentDb) continue;
    ++heard;
    spectrum(leadPiece, leadEnergy);
    spectrum(restPiece, restEnergy);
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

// The longest run of momentary readings (one every hop, each over the last 400 ms) under the bar.
Dropout FindDropout(const std::vector<double>& momentary, double loudness, double below) {
  Dropout worst;
  if (!std::isfinite(loudness)) return worst;
  const double bar = loudness - below;
  const double hopSeconds = double(kHop) / kRate;
  constexpr std::size_t kFirstFull = 3;  // the readings before 400 ms span less than a window
  std::size_t runStart = 0, run = 0;
  double lowest = 0;
  for (std::size_t i = kFirstFull; i <= momentary.size(); ++i) {
    const bool under = i < momentary.size() && !(momentary[i] >= bar);
    if (under) {
      if (run == 0) runStart = i, lowest = 0;
      ++run;
      lowest = std::max(lowest, std::isfinite(momentary[i]) ? loudness - momentary[i] : INFINITY);
      continue;
    }
    if (run > 0 && double(run) * hopSeconds > worst.seconds) {
      worst = {double(runStart + 1) * hopSeconds, double(run) * hopSeconds, lowest};
    }
    run = 0;
  }
  return worst;
}

// Bars of 16 rows as they are played (a pattern's rows 0-15, 16-31, ...; shorter where a jump
// cuts one), told apart by their cells in all nine tracks; and the plays of each pattern.
Repetition FindRepetition(const std::vector<RowLog::Row>& rows, std::span<const std::uint8_t> module) {
  Repetition rep;
  tune::Tune song;
  std::string error;
  if (!tune::UnpackModule(module, song, error)) {
    rep.bars = -1;  // not a module the tune format can read back: not measured
    return rep;
  }
  std::map<int, int> patternPlays;
  std::unordered_map<std::uint64_t, int> barPlays;
  auto patternOf = [&song](std::uint8_t position) {
    return position < song.order.size() ? int{song.order[position]} : -1;
  };
  std::size_t barStart = 0;  // index in rows of the bar's first row
  auto endBar = [&](std::size_t endRow) {
    const int pattern = patternOf(rows[barStart].position);
    if (pattern < 0 || static_cast<std::size_t>(pattern) >= song.patterns.size()) return;
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over the cells
    auto mixIn = [&hash](unsigned byte) {
      hash ^= byte & 0xff;
      hash *= 1099511628211ull;
    };
    for (std::size_t i = barStart; i < endRow; ++i) {
      for (const tune::Track& track : song.patterns[static_cast<std::size_t>(pattern)].tracks) {
        const tune::Cell& c = track[rows[i].row];
        for (unsigned byte : {unsigned{c.present}, unsigned{c.note}, unsigned{c.octave},
                              unsigned{c.instrument}, unsigned{c.command}, unsigned{c.param}})
          mixIn(byte);
      }
      mixIn(0x100);  // a row's end, so that bars of different lengths differ
    }
    // The bar that the render's end cuts is not a whole bar: it is left out.
    if (endRow >= rows.size()) return;
    const std::uint64_t from = rows[barStart].sample, to = rows[endRow].sample;
    ++rep.bars;
    const int plays = ++barPlays[hash];
    rep.mostBarPlays = std::max(rep.mostBarPlays, plays);
    if (plays == 1) {
      ++rep.distinctBars;
      rep.newSeconds += SampleSeconds(to - from);
    }
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RowLog::Row& row = rows[i];
    const bool newPosition = i == 0 || row.position != rows[i - 1].position || row.row < rows[i - 1].row;
    if (newPosition) ++patternPlays[patternOf(row.position)];
    if (i > 0 && (newPosition || row.row >> 4 != rows[i - 1].row >> 4 || row.row != rows[i - 1].row + 1)) {
      endBar(i);
      barStart = i;
    }
  }
  if (!rows.empty()) endBar(rows.size());
  for (const auto& [pattern, plays] : patternPlays) {
    if (plays > rep.mostPatternPlays) {
      rep.mostPatternPlays = plays;
      rep.mostPlayedPattern = pattern;
    }
  }
  return rep;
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
  if (!(options.seconds > 0) || options.seconds > kMaxSeconds) {
    throw std::invalid_argument("the render lasts more than 0 and at most 3600 seconds");
  }
  const auto total = static_cast<std::uint64_t>(std::llround(options.seconds * kRate));

  // The mix, a hop at a time, with its momentary loudness after each hop.
  Measurer mix(EBUR128_MODE_I | EBUR128_MODE_M | EBUR128_MODE_TRUE_PEAK);
  MixFrames mixFrames;
  mixFrames.plain.reserve(static_cast<std::size_t>(total / kFrame + 1));
  mixFrames.k.reserve(static_cast<std::size_t>(total / kFrame + 1));
  auto keepFrame = [&mixFrames](const Measurer::Frame& f) {
    mixFrames.plain.push_back(f.meanSquare);
    mixFrames.k.push_back(f.kMeanSquare);
  };
  std::vector<double> momentary;
  play::ModulePlayer player;
  WriteLog writes(player.Machine());
  player.Observe(&writes);
  player.Start(module, 0);
  RowLog rows;
  rows.machine = &player.Machine();
  rows.state = &player.State();
  rows.player = pc::GetVector(pc::kTimerVector);
  rowLog = &rows;
  struct Unwatch {
    ~Unwatch() { rowLog = nullptr; }
  } unwatch;
  pc::SetVector(pc::kTimerVector, &WatchedTimerHandler);
  std::vector<std::int16_t> piece(kHop);
  for (std::uint64_t done = 0; done < total;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kHop, total - done));
    player.Run(n, piece.data());
    mix.Add(piece.data(), n, keepFrame);
    if (n == kHop) momentary.push_back(mix.Momentary());
    done += n;
  }
  mix.Finish(keepFrame);
  pc::SetVector(pc::kTimerVector, rows.player);
  player.Stop();

  Report report;
  report.seconds = options.seconds;
  report.loudness = mix.Loudness();
  report.truePeak = mix.TruePeak();
  report.samplePeak = mix.SamplePeak();
  report.rms = Db(mix.MeanSquare());
  report.dc = Db(mix.Mean() * mix.Mean());
  report.dropout = FindDropout(momentary, report.loudness, options.dropoutBelow);
  report.repetition = FindRepetition(rows.rows, module);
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

  // Each channel alone, rendered and measured side by side.
  const std::size_t seamFrame = FrameAt(SampleSeconds(seam));
  // A thread that cannot be made (its stack is memory too) is memory that is not there.
  const auto launch = [](auto&& work) {
    try {
      return std::async(std::launch::async, std::forward<decltype(work)>(work));
    } catch (const std::system_error& e) {
      if (e.code() == std::errc::resource_unavailable_try_again) throw std::bad_alloc();
      throw;
    }
  };
  std::vector<std::future<ChannelResult>> alone;
  for (int ch = 0; ch < kChannels; ++ch) {
    alone.push_back(launch([&, ch] {
      return MeasureChannel(writes.writes, ch, total, mixFrames, silentDb, options, seamFrame,
                            report.looped);
    }));
  }
  std::future<double> masking;
  if (options.leadChannel >= 1 && options.leadChannel <= kChannels) {
    masking = launch([&] { return MaskedShare(writes.writes, options.leadChannel - 1, total, silentDb); });
  }

  auto checkSeam = [&](int ch, double before, double after) {
    if (report.looped && before > silentDb && before - after > options.cutDrop) {
      report.cuts.push_back({ch, before, after});
    }
  };
  checkSeam(0, MeanDb(mixFrames.plain, seamFrame - std::min(seamFrame, FrameAt(0.015)), seamFrame),
            MeanDb(mixFrames.plain, seamFrame + FrameAt(0.005), seamFrame + FrameAt(0.020)));
  for (int ch = 0; ch < kChannels; ++ch) {
    ChannelResult c = alone[static_cast<std::size_t>(ch)].get();
    report.channels[static_cast<std::size_t>(ch)] = c.level;
    checkSeam(ch + 1, c.seamBefore, c.seamAfter);
    report.longNotes.insert(report.longNotes.end(), c.longNotes.begin(), c.longNotes.end());
  }
  std::sort(report.longNotes.begin(), report.longNotes.end(),
            [](const Note& a, const Note& b) { return a.start < b.start; });
  if (masking.valid()) report.leadMasked = masking.get();
  return report;
}

}  // namespace tunecheck
