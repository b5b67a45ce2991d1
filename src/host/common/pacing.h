// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Real-time pacing shared by the window, terminal and browser hosts: the VGA frame counter that
// selects the blink phases and when a frame is due, the deadlines of the program's pauses, and
// how long each wait blocks.
#pragma once
#include <chrono>
#include <cstdint>

namespace host {

using SteadyClock = std::chrono::steady_clock;

// Counts VGA frames (70.087 a second) from its start. A host presents at most one picture per
// frame, or per `framesPerPicture` frames where drawing costs more (a terminal).
class FramePacer {
 public:
  explicit FramePacer(SteadyClock::time_point start, int framesPerPicture = 1);
  // The VGA frame shown at time now.
  std::uint64_t FrameAt(SteadyClock::time_point now) const;
  // True when a picture is due at now (a new frame since the last one taken); marks it taken.
  bool TakeDue(SteadyClock::time_point now);
  // When the next picture falls due.
  SteadyClock::time_point NextDue() const;
  // When VGA frame `frame` begins.
  SteadyClock::time_point TimeOfFrame(std::uint64_t frame) const;
  std::uint64_t lastFrame() const { return lastFrame_; }

 private:
  SteadyClock::time_point start_;
  int framesPerPicture_;
  std::uint64_t lastFrame_ = 0;
  bool any_ = false;
};

// The end of each pause. The program pauses in steps of a millisecond (the palette flash takes
// 400 of them), so a step that starts soon after the previous one ended is scheduled from that
// end, not from the moment the host got control back: oversleeping one step, or presenting a
// frame inside it, shortens the next, and a run of pauses lasts what it adds up to.
class PauseClock {
 public:
  SteadyClock::time_point Deadline(SteadyClock::time_point now, std::uint32_t ms);

 private:
  // A frame's drawing and presenting take a few milliseconds at most.
  static constexpr std::chrono::microseconds kContinuation{20000};
  SteadyClock::time_point lastEnd_{};
  bool any_ = false;
};

// How long a host's Idle blocks once it has taken the events and presented what was due. Nothing
// in the program runs by the passing of these waits (the clock driver keeps time on its own
// thread), so a wait lasts until an event comes or the picture may have changed: kAfterKey while
// a key's effect is still to be shown, so that it is seen at once; a picture's time while the
// picture keeps changing (within kBusySpell of the last change); else until the next blink step
// or kQuietCheck, whichever comes first. Never 0 (a waiting program must not spin) and never
// more than kQuietCheck (signals and a vanished device are noticed within it).
struct IdleState {
  bool keyRecent = false;                 // a key was taken whose effect is not yet shown
  SteadyClock::time_point lastChange{};   // when a changed picture was last presented
  std::uint64_t nextPhaseFrame = 0;       // NextPhaseChange of the picture shown; 0: none
};
inline constexpr std::chrono::milliseconds kAfterKey{1};
// How long a key counts as recent: until its effect is shown, but no longer than this (a key
// that changes nothing must not keep the host looking at every wait).
inline constexpr std::chrono::milliseconds kKeyRecency{500};
inline constexpr std::chrono::milliseconds kBusySpell{500};
inline constexpr std::chrono::milliseconds kQuietCheck{100};
std::chrono::milliseconds IdleWait(SteadyClock::time_point now, const FramePacer& pacer,
                                   const IdleState& state);

// How long one step of a Pause blocks: until its deadline, or until the next picture is due
// when the host is presenting (pacer non-null); 0 once the deadline has passed.
SteadyClock::duration PauseWait(SteadyClock::time_point now, SteadyClock::time_point deadline,
                                const FramePacer* pacer);

}  // namespace host
