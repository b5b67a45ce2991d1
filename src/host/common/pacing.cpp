// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Frame counting at VGA rate, pause deadlines and the length of waits.
#include "host/common/pacing.h"

#include <algorithm>

namespace host {

// A count below 1 is raised to 1; with 0, TakeDue would find a picture due at every call.
FramePacer::FramePacer(SteadyClock::time_point start, int framesPerPicture)
    : start_(start), framesPerPicture_(framesPerPicture < 1 ? 1 : framesPerPicture) {}

std::uint64_t FramePacer::FrameAt(SteadyClock::time_point now) const {
  // Times before the start count as frame 0, which also keeps a negative span out of the unsigned
  // arithmetic below.
  if (now <= start_) return 0;
  const auto elapsedUs =
      std::chrono::duration_cast<std::chrono::microseconds>(now - start_).count();
  // 70.087 Hz = 70087 frames in 1000 s.
  return static_cast<std::uint64_t>(elapsedUs) * 70087u / 1000000000u;
}

// The first call is due whatever the time. After that the count runs from the frame taken, so late
// pictures are not made up: at 3 frames per picture, one taken at frame 20 makes 23 the next, even
// if 13 was due.
bool FramePacer::TakeDue(SteadyClock::time_point now) {
  const std::uint64_t frame = FrameAt(now);
  if (any_ && frame < lastFrame_ + static_cast<std::uint64_t>(framesPerPicture_)) return false;
  lastFrame_ = frame;
  any_ = true;
  return true;
}

SteadyClock::time_point FramePacer::NextDue() const {
  if (!any_) return start_;
  return TimeOfFrame(lastFrame_ + static_cast<std::uint64_t>(framesPerPicture_));
}

SteadyClock::time_point FramePacer::TimeOfFrame(std::uint64_t frame) const {
  // The first microsecond at which FrameAt reaches frame.
  const std::uint64_t us = (frame * 1000000000u + 70086u) / 70087u;
  // Frame 1 begins at 14268 us. Rounding down would give 14267, where FrameAt still says 0, and a
  // host would wake too early.
  return start_ + std::chrono::microseconds(us);
}

SteadyClock::time_point PauseClock::Deadline(SteadyClock::time_point now, std::uint32_t ms) {
  SteadyClock::time_point from = now;
  // If the last pause was due to end at 100 ms and a 1 ms pause starts at 103, its deadline is
  // 101, already past, so the lost time is caught up. After a gap of 20 ms or more the pause
  // counts from now.
  if (any_ && now >= lastEnd_ && now - lastEnd_ < kContinuation) from = lastEnd_;
  lastEnd_ = from + std::chrono::milliseconds(ms);
  any_ = true;
  return lastEnd_;
}

std::chrono::milliseconds IdleWait(SteadyClock::time_point now, const FramePacer& pacer,
                                   const IdleState& state) {
  using std::chrono::milliseconds;
  if (state.keyRecent) return kAfterKey;
  auto until = now + kQuietCheck;
  if (now - state.lastChange < kBusySpell) until = std::min(until, pacer.NextDue());
  if (state.nextPhaseFrame != 0) {
    until = std::min(until, pacer.TimeOfFrame(state.nextPhaseFrame));
  }
  // Rounded up: a wait that ends before the frame it waits for would only be repeated.
  const auto wait = std::chrono::ceil<milliseconds>(until - now);
  // NextDue may already lie in the past, making the wait zero or negative; the lower bound turns
  // that into 1 ms.
  return std::clamp(wait, milliseconds(1), kQuietCheck);
}

SteadyClock::duration PauseWait(SteadyClock::time_point now, SteadyClock::time_point deadline,
                                const FramePacer* pacer) {
  if (now >= deadline) return SteadyClock::duration::zero();
  auto wait = deadline - now;
  // An overdue picture gives 0 rather than a negative wait, so the caller can present it at once.
  if (pacer) wait = std::min(wait, std::max(pacer->NextDue() - now, SteadyClock::duration::zero()));
  return wait;
}

}  // namespace host
