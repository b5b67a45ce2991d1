// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The player's register writes on their exact samples, with the tune's loop found in them: the
// first tick after which the player's whole state repeats one it was already in.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "tune_source.h"

namespace vrk {

struct TimedWrite {
  std::uint64_t sample;  // at 49716 Hz
  std::uint8_t reg;
  std::uint8_t value;
};

// Where the log loops: from startSample (the start of its last pass, at write firstWrite) to
// the end of the log.
struct LogLoop {
  std::uint64_t startSample = 0;
  std::size_t firstWrite = 0;
  std::uint64_t passTicks = 0;    // timer ticks in one pass
  std::uint64_t introSamples = 0; // before the first pass
  std::uint64_t passes = 0;       // in the log
};

// What a log holds besides its writes.
struct TuneLog {
  std::uint64_t writes = 0;     // how many were given to the sink
  std::uint64_t endSample = 0;  // the log's length
  std::optional<LogLoop> loop;  // none: the log ends with the player stopped
};

// Takes the log's writes in order as they are made; Loop comes once, in front of the first
// write of the last pass (or after the last write, when that pass has none).
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const TimedWrite& write) = 0;
  virtual void Loop(std::uint64_t startSample) = 0;
  // True once the sink can take nothing more (its output failed): the play stops early. A sink
  // never throws from Write or Loop, which run inside the machine's port accesses.
  virtual bool Stopped() const { return false; }
};

// How long a log to make. With a loop found, the log ends at the end of a pass: after `passes`
// passes, or when seconds is given, at the end of the pass that second falls in (the intro
// counting as part of the first pass). A tune whose state never repeats within the search is
// logged for `seconds` and stopped; without seconds it is refused.
struct LogLength {
  std::optional<double> seconds;
  std::uint64_t passes = 2;
};

// How far the loop is looked for: half an hour of the tune.
inline constexpr double kLoopSearchSeconds = 30 * 60;

// Plays the tune twice: once to find its loop and where the log ends, keeping nothing but the
// states it compares (bounded by the search), then again to give every write to the sink. So a
// log of any length is made in the memory of half an hour of the tune's states.
TuneLog RecordTune(const Bytes& module, const LogLength& length, LogSink& sink);

}  // namespace vrk
