// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Records the player's writes and finds its loop, in two plays of the tune: the first finds the
// loop and the end, the second hands the writes on as they are made. The player is deterministic: what it does on
// every later tick follows from its work area (track positions, row, speed, every channel's
// state), the jump and depth variables and the timer's count. When all of that, taken just after
// a row has been read, equals what it was after an earlier row, the tune has come round: it
// plays the same from there on, for ever.
#include "tune_log.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>

#include "command.h"
#include "music/play/module_player.h"
#include "music/player.h"
#include "pc/machine.h"
#include "pc/ports.h"

namespace vrk {
namespace {

// The state the player goes on from: its work area past the track index, which never changes
// after PlayerStart, then the player variables and the timer.
constexpr std::size_t kWorkAreaPart = vornakle::kPlayerStateSize - offsetof(vornakle::PlayerState, chanTrackPos);
constexpr std::size_t kSnapshotSize = kWorkAreaPart + 4 + 4 + 2;
using Snapshot = std::array<std::uint8_t, kSnapshotSize>;

// Notes the first sample of every tick (the first port access after its interrupt, the end of
// interrupt at least) and, in the second play, hands the writes before the end tick to a sink.
class Recorder : public pc::PortObserver {
 public:
  explicit Recorder(const pc::Machine& machine) : machine_(machine) {}
  void OnOut(std::uint16_t port, std::uint8_t value) override {
    NoteTick();
    if (port == pc::kPortOplIndex) index_ = value;
    if (port == pc::kPortOplData && sink && tick_ < endTick) {
      if (!marked && tick_ >= markTick) Mark();
      sink->Write({Sample(), index_, value});
      ++written;
    }
    if (port == pc::kPortPitCounter0) {
      if (highByteNext_) count = static_cast<std::uint16_t>(value << 8 | lowByte_);
      lowByte_ = value;
      highByteNext_ = !highByteNext_;
    }
  }
  void OnIn(std::uint16_t, std::uint8_t) override { NoteTick(); }
  void Mark() {
    marked = true;
    markWrite = written;
    sink->Loop(markSample);
  }

  std::uint64_t tickSample = 0;  // the first sample of the latest tick
  // Every tick's first sample while keepSamples is on (samples[0]: PlayerStart, at 0).
  bool keepSamples = false;
  std::vector<std::uint64_t> samples{0};
  std::uint16_t count = 0;  // the last count written to the timer

  // The second play: the writes before endTick go to the sink, the loop marked at markTick.
  LogSink* sink = nullptr;
  std::uint64_t endTick = UINT64_MAX;
  std::uint64_t markTick = UINT64_MAX;
  std::uint64_t markSample = 0;
  bool marked = true;
  std::uint64_t markWrite = 0;
  std::uint64_t written = 0;

 private:
  std::uint64_t Sample() const { return machine_.Now() / pc::kPitClocksPerSample; }
  void NoteTick() {
    const std::uint64_t tick = machine_.TimerInterrupts();
    if (tick == tick_) return;
    tick_ = tick;
    tickSample = Sample();
    if (keepSamples) samples.resize(static_cast<std::size_t>(tick) + 1, tickSample);
  }
  const pc::Machine& machine_;
  std::uint64_t tick_ = 0;
  std::uint8_t index_ = 0;
  std::uint8_t lowByte_ = 0;
  bool highByteNext_ = false;
};

Snapshot TakeSnapshot(const vornakle::PlayerState& state, const pc::Machine& machine,
                      std::uint16_t count) {
  Snapshot s{};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&state);
  std::memcpy(s.data(), bytes + offsetof(vornakle::PlayerState, chanTrackPos), kWorkAreaPart);
  std::size_t at = kWorkAreaPart;
  for (std::uint8_t v : {vornakle::jumpPending, vornakle::jumpRow, vornakle::jumpOrder, vornakle::depthFlags})
    s[at++] = v;
  const std::uint32_t period = machine.TimerPeriod();
  for (int i = 0; i < 4; ++i) s[at++] = static_cast<std::uint8_t>(period >> (8 * i));
  s[at++] = static_cast<std::uint8_t>(count);
  s[at++] = static_cast<std::uint8_t>(count >> 8);
  return s;
}

std::uint64_t Hash(const Snapshot& s) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (std::uint8_t b : s) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The states after each row read so far, to find the first one that comes back.
class LoopFinder {
 public:
  // Returns the earlier tick whose state equals this one, if any.
  std::optional<std::uint64_t> Seen(const Snapshot& s, std::uint64_t tick) {
    std::vector<std::size_t>& same = byHash_[Hash(s)];
    for (std::size_t i : same) {
      if (states_[i] == s) return ticks_[i];
    }
    same.push_back(states_.size());
    states_.push_back(s);
    ticks_.push_back(tick);
    return std::nullopt;
  }

 private:
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> byHash_;
  std::vector<Snapshot> states_;
  std::vector<std::uint64_t> ticks_;
};

// The player on a machine of its own (play::ModulePlayer), its port accesses watched by the
// recorder, which is set up before the player starts: PlayerStart's writes are the log's first.
class Play {
 public:
  explicit Play(const Bytes& module) : recorder(player.Machine()), module_(module) {
    // Only the writes are logged: the chip's sound is never made (its timers and status, which
    // the player reads, run exactly as ever).
    player.Machine().SetChipUnheard();
    player.Observe(&recorder);
  }
  // The stop on the way out writes to no sink, and the recorder goes before the player.
  ~Play() {
    recorder.sink = nullptr;
    player.Stop();
    player.Observe(nullptr);
  }
  Play(const Play&) = delete;
  Play& operator=(const Play&) = delete;
  void Start() { player.Start(module_, 0); }

  play::ModulePlayer player;
  Recorder recorder;

 private:
  const Bytes& module_;
};

// A fixed length with the player stopped at its end, as when no loop is found.
TuneLog RecordFor(const Bytes& module, std::uint64_t total, LogSink& sink) {
  TuneLog log;
  Play play(module);
  play.recorder.sink = &sink;
  play.Start();
  for (std::uint64_t done = 0; done < total && !sink.Stopped();) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(pc::kSampleRate, total - done));
    play.player.Run(n, nullptr);
    done += n;
  }
  play.player.Stop();  // the stop's key-offs are the log's last writes
  log.writes = play.recorder.written;
  log.endSample = total;
  return log;
}

}  // namespace

TuneLog RecordTune(const Bytes& module, const LogLength& length, LogSink& sink) {
  const std::uint64_t searchEnd = static_cast<std::uint64_t>(kLoopSearchSeconds * pc::kSampleRate);
  const std::uint64_t target =
      length.seconds ? static_cast<std::uint64_t>(std::llround(*length.seconds * pc::kSampleRate)) : 0;

  // The first play: the loop and the end tick, with the first samples of the ticks that matter.
  std::uint64_t loopTick = 0;   // the first tick of the first pass
  std::uint64_t passTicks = 0;  // 0 until the loop is found
  std::uint64_t endTick = 0;
  std::uint64_t endSample = 0, lastPassSample = 0, boundarySample = 0, introSamples = 0;
  {
    Play play(module);
    Recorder& recorder = play.recorder;
    const pc::Machine& machine = play.player.Machine();
    // Every tick's sample is kept while the loop is looked for (half an hour of ticks at most):
    // the loop may begin at any tick seen so far.
    recorder.keepSamples = true;
    play.Start();
    LoopFinder finder;
    std::uint64_t lastTick = 0;
    while (endTick == 0 && (passTicks != 0 || machine.Now() / pc::kPitClocksPerSample < searchEnd)) {
      // A step of 64 samples holds at most one tick (every count is at least 391 samples).
      play.player.Run(64, nullptr);
      const std::uint64_t tick = machine.TimerInterrupts();
      if (tick == lastTick) continue;
      lastTick = tick;
      if (passTicks == 0) {
        // Just after a row was read, tickCount is the speed.
        if (play.player.State().tickCount == play.player.State().speed) {
          if (const auto earlier = finder.Seen(TakeSnapshot(play.player.State(), machine, recorder.count), tick)) {
            loopTick = *earlier + 1;
            passTicks = tick - *earlier;
            introSamples = boundarySample = recorder.samples.at(static_cast<std::size_t>(loopTick));
            recorder.keepSamples = false;
            recorder.samples = {};
          }
        }
      } else if (tick >= loopTick + passTicks && (tick - loopTick) % passTicks == 0) {
        const std::uint64_t passes = (tick - loopTick) / passTicks;
        lastPassSample = boundarySample;
        boundarySample = recorder.tickSample;
        if (length.seconds ? recorder.tickSample >= target : passes >= length.passes) {
          endTick = tick;
          endSample = recorder.tickSample;
        }
      }
    }
  }

  if (passTicks == 0) {
    if (!length.seconds) {
      char minutes[16];
      std::snprintf(minutes, sizeof minutes, "%.0f", kLoopSearchSeconds / 60);
      throw Failure{std::string("the tune does not come round in its first ") + minutes +
                    " minutes, so it has no loop; give --seconds"};
    }
    return RecordFor(module, target, sink);
  }

  // The second play, the same to the sample: every write up to the end tick, the loop marked at
  // the start of the last pass.
  TuneLog log;
  {
    Play play(module);
    Recorder& recorder = play.recorder;
    recorder.sink = &sink;
    recorder.endTick = endTick;
    recorder.markTick = endTick - passTicks;
    recorder.markSample = lastPassSample;
    recorder.marked = false;
    play.Start();
    while (play.player.Machine().TimerInterrupts() < endTick && !sink.Stopped()) play.player.Run(64, nullptr);
    recorder.sink = nullptr;  // the stop's key-offs belong to the next pass
    if (!recorder.marked) {
      recorder.sink = &sink;
      recorder.Mark();  // a last pass without a write
      recorder.sink = nullptr;
    }
    log.writes = recorder.written;
    log.loop = LogLoop{lastPassSample, static_cast<std::size_t>(recorder.markWrite), passTicks, introSamples,
                       (endTick - loopTick) / passTicks};
  }
  log.endSample = endSample;
  return log;
}

}  // namespace vrk
