// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Records the player's writes and finds its loop. The player is deterministic: what it does on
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

struct Tick {
  std::uint64_t sample;     // the sample the interrupt was handled on
  std::size_t firstWrite;   // the index of its first write in the log
};

// Logs every register write with its sample, the start of every tick and the timer counts.
class Recorder : public pc::PortObserver {
 public:
  explicit Recorder(const pc::Machine& machine) : machine_(machine) { ticks.push_back({0, 0}); }
  void OnOut(std::uint16_t port, std::uint8_t value) override {
    NoteTick();
    if (port == pc::kPortOplIndex) index_ = value;
    if (port == pc::kPortOplData) writes.push_back({Sample(), index_, value});
    if (port == pc::kPortPitCounter0) {
      if (highByteNext_) count = static_cast<std::uint16_t>(value << 8 | lowByte_);
      lowByte_ = value;
      highByteNext_ = !highByteNext_;
    }
  }
  void OnIn(std::uint16_t, std::uint8_t) override { NoteTick(); }

  std::vector<TimedWrite> writes;
  std::vector<Tick> ticks;  // ticks[0] is PlayerStart, at sample 0
  std::uint16_t count = 0;  // the last count written to the timer

 private:
  std::uint64_t Sample() const { return machine_.Now() / pc::kPitClocksPerSample; }
  // Every handled tick makes port accesses (the end of interrupt at least): the first one of a
  // tick marks where it starts.
  void NoteTick() {
    while (ticks.size() <= machine_.TimerInterrupts()) ticks.push_back({Sample(), writes.size()});
  }
  const pc::Machine& machine_;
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

// A fixed length with the player stopped at its end, as when no loop is found.
TuneLog RecordFor(const Bytes& module, std::uint64_t total) {
  play::ModulePlayer player;
  Recorder recorder(player.Machine());
  player.Observe(&recorder);
  player.Start(module, 0);
  for (std::uint64_t done = 0; done < total;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(pc::kSampleRate, total - done));
    player.Run(n, nullptr);
    done += n;
  }
  player.Stop();  // keys everything off at the end
  TuneLog log;
  log.writes = std::move(recorder.writes);
  log.endSample = total;
  return log;
}

}  // namespace

TuneLog RecordTune(const Bytes& module, const LogLength& length) {
  const std::uint64_t searchEnd = static_cast<std::uint64_t>(kLoopSearchSeconds * pc::kSampleRate);
  const std::uint64_t target =
      length.seconds ? static_cast<std::uint64_t>(std::llround(*length.seconds * pc::kSampleRate)) : 0;

  play::ModulePlayer player;
  const pc::Machine& machine = player.Machine();
  Recorder recorder(machine);
  player.Observe(&recorder);
  player.Start(module, 0);
  const vornakle::PlayerState& state = player.State();
  // Ticks count timer interrupts in 64 bits; each one has its entry in recorder.ticks, so a tick
  // seen fits the vector's index on every target.
  auto tickAt = [&recorder](std::uint64_t tick) -> const Tick& {
    return recorder.ticks.at(static_cast<std::size_t>(tick));
  };
  LoopFinder finder;
  std::uint64_t loopTick = 0;   // the first tick of the first pass
  std::uint64_t passTicks = 0;  // 0 until the loop is found
  std::uint64_t endTick = 0;
  std::uint64_t lastTick = 0;
  while (endTick == 0 && (passTicks != 0 || machine.Now() / pc::kPitClocksPerSample < searchEnd)) {
    // A step of 64 samples holds at most one tick (every count is at least 391 samples).
    player.Run(64, nullptr);
    const std::uint64_t tick = machine.TimerInterrupts();
    if (tick == lastTick) continue;
    lastTick = tick;
    if (passTicks == 0) {
      // Just after a row was read, tickCount is the speed.
      if (state.tickCount == state.speed) {
        if (const auto earlier = finder.Seen(TakeSnapshot(state, machine, recorder.count), tick)) {
          loopTick = *earlier + 1;
          passTicks = tick - *earlier;
        }
      }
    } else if (tick >= loopTick + passTicks && (tick - loopTick) % passTicks == 0) {
      const std::uint64_t passes = (tick - loopTick) / passTicks;
      if (length.seconds ? tickAt(tick).sample >= target : passes >= length.passes) endTick = tick;
    }
  }
  player.Stop();

  if (passTicks == 0) {
    if (!length.seconds) {
      char minutes[16];
      std::snprintf(minutes, sizeof minutes, "%.0f", kLoopSearchSeconds / 60);
      throw Failure{std::string("the tune does not come round in its first ") + minutes +
                    " minutes, so it has no loop; give --seconds"};
    }
    return RecordFor(module, target);
  }
  TuneLog log;
  const Tick& end = tickAt(endTick);
  const std::uint64_t passes = (endTick - loopTick) / passTicks;
  const Tick& last = tickAt(endTick - passTicks);
  recorder.writes.resize(end.firstWrite);  // the next pass begins with the end tick
  log.writes = std::move(recorder.writes);
  log.endSample = end.sample;
  log.loop = LogLoop{last.sample, last.firstWrite, passTicks, tickAt(loopTick).sample, passes};
  return log;
}

}  // namespace vrk
