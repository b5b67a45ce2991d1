// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Idle, Pause and Finish for every host, over the platform a host supplies.
#include "host/common/core.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/picture.h"
#include "host/common/screen_text.h"
#include "host/common/screenshot.h"
#include "host/common/signals.h"

namespace host {
namespace {

// Runs the waits of the program for a host: Idle and Pause open the host on first use, take its
// events, show the picture when one is due and then sleep until something can happen. Pictures are
// copied from the machine into copy_, compared with shown_, the last one drawn, and swapped when
// they differ. Keys go the other way, through Press into the BIOS buffer, and their time is kept
// to speed up and measure the next redraw. Finish closes the host and prints what was held back.
double MsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Returns 0 for a count of zero, so the figures can be printed when nothing was drawn or no key
// was typed.
double Mean(double total, std::uint64_t count) {
  return count ? total / static_cast<double>(count) : 0.0;
}

}  // namespace

bool StatsWanted() {
  const char* stats = std::getenv("VORNAKLE_STATS");
  return stats && std::strcmp(stats, "1") == 0;
}

HostCore::HostCore(pc::Machine& machine, Pacing pacing)
    : machine_(machine),
      pacing_(pacing),
      copy_(std::make_unique<pc::Vga>()),
      shown_(std::make_unique<pc::Vga>()),
      pacer_(SteadyClock::now(), pacing.framesPerPicture) {}

HostCore::~HostCore() = default;

// Open is tried once; later calls return the remembered result. A failed or throwing Open also
// asks for the end, so the program is led out instead of waiting for keys that cannot come.
bool HostCore::Begin() {
  if (begun_) return opened_;
  begun_ = true;
  try {
    opened_ = Open();
  } catch (const HostUnusable&) {
    RequestEnd();
    throw;
  }
  if (!opened_) {
    RequestEnd();
    return false;
  }
  // Frames are counted from here, so the time Open took does not make pictures overdue.
  pacer_ = FramePacer(Now(), pacing_.framesPerPicture);
  return true;
}

void HostCore::Press(BiosKey key) {
  // A key that finds the BIOS buffer full is dropped, as on a PC: keys kept back would take
  // effect long after they were typed (each F1 or F2 flashes for 0.4 s).
  if (!PressKey(machine_, WithAlternatives(key))) return;
  // While a key is still waiting for its picture, later keys do not reset the time: the delay is
  // measured from the first of them.
  if (!keyPending_) {
    keyPending_ = true;
    keyTime_ = Now();
  }
}

// The sign picks the key and the size the number of presses: -3 gives three times Down, and 0
// gives none.
void HostCore::Wheel(int notchesAway) {
  const Key key = notchesAway > 0 ? Key::kUp : Key::kDown;
  for (int n = std::abs(notchesAway); n > 0; --n) Press(*BiosKeyFor(key));
}

bool HostCore::KeyRecent(SteadyClock::time_point now) const {
  return keyPending_ && now - keyTime_ < kKeyRecency;
}

void HostCore::Do(HostAction action) {
  switch (action) {
    case HostAction::kScreenshot: {
      // What the screen shows at this frame, blink phase included.
      auto vga = std::make_unique<pc::Vga>();
      CopyPicture(machine_, *vga);
      ScreenshotFiles files;
      std::string error;
      if (SaveScreenshot(*vga, pacer_.FrameAt(Now()), files, error)) {
        Notice("vornakle: screenshot " + files.raw + " and " + files.scaled);
      } else {
        Notice("vornakle: no screenshot: " + error);
      }
      break;
    }
    case HostAction::kCopyText: {
      auto vga = std::make_unique<pc::Vga>();
      CopyPicture(machine_, *vga);
      PutOnClipboard(ScreenTextUtf8(*vga));
      break;
    }
    case HostAction::kMute:
      muted_ = !muted_;
      ApplyLoudness();
      break;
    // Changing the volume also ends muting. Muting leaves volume_ alone, so the step starts from
    // the level before it, and the result stays within 0 to 100.
    case HostAction::kVolumeUp:
      muted_ = false;
      volume_ = std::min(100, volume_ + kVolumeStep);
      ApplyLoudness();
      break;
    case HostAction::kVolumeDown:
      muted_ = false;
      volume_ = std::max(0, volume_ - kVolumeStep);
      ApplyLoudness();
      break;
    case HostAction::kFullScreen: ToggleFullScreen(); break;
  }
}

void HostCore::ApplyLoudness() { OnLoudness(muted_ ? 0 : volume_); }

// While holding_ is set, lines are collected and not printed; Finish writes them once the host is
// closed.
void HostCore::Notice(const std::string& line) {
  if (holding_) {
    heldNotices_ += line + "\n";
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

void HostCore::StandardOutput(const std::string& text) {
  if (holding_) {
    heldOutput_ += text;
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Shows a picture when the pacer says one is due, or earlier after a recent key, if this frame has
// not been presented yet. The host is told whether anything changed since the last drawn picture,
// blink phase included.
void HostCore::PresentIfDue() {
  if (!Showing()) return;
  const auto now = Now();
  // The picture is looked at once a picture's time; after a key, at every wait, so that what
  // the key changed is shown at once, still never more than one picture a frame.
  const bool due = pacer_.TakeDue(now);
  const std::uint64_t frame = pacer_.FrameAt(now);
  const bool recent = KeyRecent(now);
  if (!recent) keyPending_ = false;  // the key changed nothing on the screen
  if (!due && !(recent && frame != presentedFrame_)) return;
  if (due) OnFrame();
  CopyPicture(machine_, *copy_);
  const int phase = VisiblePhase(*copy_, frame);
  const bool changed = !drawn_ || phase != shownPhase_ || !SamePicture(*copy_, *shown_);
  const auto started = SteadyClock::now();
  // When the host presents nothing, shown_ and the counts stay as they are, so the change is still
  // seen as one next time.
  if (!Present(*copy_, frame, changed)) return;
  const auto presented = SteadyClock::now();
  presentedFrame_ = frame;
  ++stats_.frames;
  // An unchanged picture counts as a frame but not as a redraw, and a pending key goes on waiting
  // for the picture that shows its effect.
  if (!changed) return;
  // Swapping the pointers saves a second copy; the old picture left in copy_ is overwritten by the
  // next CopyPicture.
  std::swap(copy_, shown_);
  shownPhase_ = phase;
  drawn_ = true;
  lastChange_ = now;
  const double ms = MsBetween(started, presented);
  ++stats_.redraws;
  stats_.drawMsTotal += ms;
  stats_.drawMsMax = std::max(stats_.drawMsMax, ms);
  if (keyPending_) {
    const double latency = MsBetween(keyTime_, presented);
    ++stats_.keys;
    stats_.keyToFrameMsTotal += latency;
    stats_.keyToFrameMsMax = std::max(stats_.keyToFrameMsMax, latency);
    keyPending_ = false;
  }
}

// ending_ is not cleared here, so once a signal has come, every further Idle presses Escape again
// until the program has left all its screens.
void HostCore::FeedEscapeWhenEnding() {
  if (const int signal = signals::EndRequested(); signal != 0) {
    ending_ = true;
    OnEndSignal(signal);
  }
  if (ending_) PressEscapeToEnd(machine_);
}

void HostCore::Idle() {
  if (Begin()) {
    TakeEvents(Waiting::kIdle);
    PresentIfDue();
  }
  FeedEscapeWhenEnding();
  // The program has a key to read, perhaps the Escape just fed, so it gets control back without a
  // sleep.
  if (machine_.KeysWaiting() > 0) return;
  if (!Showing()) {
    // Nothing to show (the program is being led to its end): a millisecond at a time.
    Wait(kAfterKey);
    return;
  }
  const auto now = Now();
  const IdleState state{KeyRecent(now), lastChange_, NextPhaseChange(*shown_, pacer_.lastFrame())};
  // The shorter wait wins, so a host that must look at its events more often can cap the sleep.
  Wait(std::min<SteadyClock::duration>(IdleWait(now, pacer_, state), LongestIdleWait()));
}

// Keeps events and pictures going until the deadline. They are handled before the time is checked,
// so even a pause of 0 ms takes events once. If the host did not open, the time is still waited
// out.
void HostCore::Pause(std::uint32_t ms) {
  Begin();
  const auto start = Now();
  const auto deadline = pacing_.virtualTime ? start + std::chrono::milliseconds(ms)
                                            : pauses_.Deadline(start, ms);
  for (;;) {
    if (opened_) {
      TakeEvents(Waiting::kPause);
      PresentIfDue();
    }
    const auto now = Now();
    if (now >= deadline) break;
    Wait(PauseWait(now, deadline, Showing() ? &pacer_ : nullptr));
  }
}

// Only the first call does anything. The clock is described before Close, while the host is still
// open, and held text is written after it; clearing holding_ lets later output go straight
// through.
void HostCore::Finish() {
  if (closed_) return;
  closed_ = true;
  const std::string clockLine = begun_ ? DescribeClock() : std::string();
  Close();
  holding_ = false;
  if (!heldOutput_.empty()) {
    std::fwrite(heldOutput_.data(), 1, heldOutput_.size(), stdout);
    std::fflush(stdout);
    heldOutput_.clear();
  }
  if (!heldNotices_.empty()) {
    std::fputs(heldNotices_.c_str(), stderr);
    heldNotices_.clear();
  }
  // Figures are left out when the host was never begun and under virtual time, where measured
  // delays would mean little.
  if (begun_ && !pacing_.virtualTime && StatsWanted()) SayFigures(clockLine);
}

void HostCore::SayFigures(const std::string& clockLine) const {
  std::fprintf(stderr,
               "%s: %llu frames, %llu drawn (%.3f ms mean, %.3f ms max); key to frame "
               "%.1f ms mean, %.1f ms max over %llu keys%s%s\n",
               pacing_.name, static_cast<unsigned long long>(stats_.frames),
               static_cast<unsigned long long>(stats_.redraws),
               Mean(stats_.drawMsTotal, stats_.redraws), stats_.drawMsMax,
               Mean(stats_.keyToFrameMsTotal, stats_.keys), stats_.keyToFrameMsMax,
               static_cast<unsigned long long>(stats_.keys), clockLine.empty() ? "" : "; ",
               clockLine.c_str());
}

}  // namespace host
