// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The host core: what every host does, written once. It implements Idle and Pause (host.h says
// what they promise) over the pacer, the pause clock, the picture copy and its change
// detection, key recency, the escape-to-end feed and the host's own actions (screenshot, copy
// text, mute, volume, full screen, the mouse wheel as Up and Down), and keeps the figures
// VORNAKLE_STATS=1 shows. A host derives from it and supplies only its platform: open and
// close, take its events, present a picture, wait for an event or a time.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "host/common/host.h"
#include "host/common/keys.h"
#include "host/common/pacing.h"
#include "pc/vga.h"

namespace host {

// What a person asks of the host itself: none of it reaches the program or changes what it does.
enum class HostAction {
  kScreenshot,  // the two PNG files of what the screen shows (host/common/screenshot.h)
  kCopyText,    // the screen's text to the clipboard (host/common/screen_text.h)
  kMute,        // mute, or sound again at the volume it had
  kVolumeUp,    // one step louder (and no longer muted)
  kVolumeDown,  // one step softer (and no longer muted)
  kFullScreen,  // where the platform has one
};

// VORNAKLE_STATS=1: each host says on standard error, at the end, what its frames, keys and
// clock driver did.
bool StatsWanted();

class HostCore : public HostBase {
 public:
  struct Pacing {
    const char* name = "host";  // the stats line's first word
    int framesPerPicture = 1;   // a picture at most every this many VGA frames
    // The host's time is virtual (the headless host): each wait lasts exactly what it is asked,
    // so a pause is simply its length, and no figures are kept.
    bool virtualTime = false;
  };

  void Idle() override;
  void Pause(std::uint32_t ms) override;
  // Written to standard output at once, or held while the host holds output (HoldOutput).
  void StandardOutput(const std::string& text) override;
  // Closes the platform once (Close), then lets held output out and says the figures.
  void Finish() override;

  // The output's loudness as the host's keys left it, 0-100, and whether it is muted.
  int volume() const { return volume_; }
  bool muted() const { return muted_; }
  // Pictures presented so far.
  std::uint64_t framesPresented() const { return stats_.frames; }
  // One of the host's own actions, as its keys (or a page's buttons) ask for it.
  void Do(HostAction action);

  static constexpr int kVolumeStep = 10;

 protected:
  HostCore(pc::Machine& machine, Pacing pacing);
  // A derived host calls Finish in its own destructor: Close is its.
  ~HostCore() override;

  enum class Waiting { kIdle, kPause };

  // ---- The platform ----
  // Takes the display at the program's first wait. False when nothing can be shown: the core
  // then leads the program to its end. May throw HostUnusable (host.h).
  virtual bool Open() = 0;
  // Takes the events that came: keys through Press, the host's own through Do, a wish to end
  // through RequestEnd. Called at every step of a wait once Open succeeded.
  virtual void TakeEvents(Waiting why) = 0;
  // Whether pictures go out now (a window hidden for the end, a terminal gone: no).
  virtual bool Showing() const = 0;
  // Shows picture, VGA frame `frame` of it; `changed` when it differs from the picture shown
  // last (cells, colours, cursor or blink phase). True when something was put on the screen.
  virtual bool Present(const pc::Vga& picture, std::uint64_t frame, bool changed) = 0;
  // Blocks for up to `wait` or until an event comes; gives nothing back early when not showing.
  virtual void Wait(SteadyClock::duration wait) = 0;
  // Gives the display back: the window closed, the terminal restored, the clock driver
  // stopped. Called once, at Finish.
  virtual void Close() = 0;

  // ---- What a platform may add ----
  virtual SteadyClock::time_point Now() const { return SteadyClock::now(); }
  // Once a frame while presenting (a sound device that went away is noticed here).
  virtual void OnFrame() {}
  // A signal asked for the end (host/common/signals.h).
  virtual void OnEndSignal(int /*signal*/) {}
  virtual void PutOnClipboard(const std::string& /*utf8*/) {}
  // The output's loudness changed: `percent` is what is heard (0 when muted).
  virtual void OnLoudness(int /*percent*/) {}
  virtual void ToggleFullScreen() {}
  // The longest an idle wait may block (a host that is its own clock wakes to feed it).
  virtual SteadyClock::duration LongestIdleWait() const { return kQuietCheck; }
  // One line on the clock driver for the figures.
  virtual std::string DescribeClock() const { return ""; }

  // ---- What the core offers the platform ----
  // A key, as one keyboard types it (the laptop alternatives applied): into the BIOS buffer,
  // or dropped when it is full.
  void Press(BiosKey key);
  // The mouse wheel: each notch away from the user is Up, towards the user Down.
  void Wheel(int notchesAway);
  // The end is wanted (the window closed, the terminal gone): Escape is pressed into the
  // empty buffer at every wait until the program has ended.
  void RequestEnd() { ending_ = true; }
  bool EndRequested() const { return ending_; }
  // A line for the user on standard error, held with the output while the host holds it.
  void Notice(const std::string& line);
  // Standard output and notices are held from now until the platform is closed (a terminal
  // host, whose screen they would spoil).
  void HoldOutput() { holding_ = true; }
  pc::Machine& machine() { return machine_; }
  const pc::Machine& machine() const { return machine_; }
  std::uint64_t FrameAt(SteadyClock::time_point when) const { return pacer_.FrameAt(when); }

 private:
  bool Begin();
  void PresentIfDue();
  void FeedEscapeWhenEnding();
  bool KeyRecent(SteadyClock::time_point now) const;
  void ApplyLoudness();
  void SayFigures(const std::string& clockLine) const;

  pc::Machine& machine_;
  Pacing pacing_;
  bool begun_ = false;
  bool opened_ = false;
  bool closed_ = false;
  bool ending_ = false;
  bool holding_ = false;
  std::string heldOutput_;
  std::string heldNotices_;
  int volume_ = 100;
  bool muted_ = false;

  std::unique_ptr<pc::Vga> copy_;   // the VGA state of the picture being made
  std::unique_ptr<pc::Vga> shown_;  // the VGA state on display
  int shownPhase_ = -1;
  bool drawn_ = false;
  std::uint64_t presentedFrame_ = ~std::uint64_t{0};
  SteadyClock::time_point lastChange_{};  // when a changed picture was last presented
  FramePacer pacer_;
  PauseClock pauses_;
  bool keyPending_ = false;  // a key was pressed whose effect is not yet shown
  SteadyClock::time_point keyTime_{};

  struct Stats {
    std::uint64_t frames = 0;   // pictures presented
    std::uint64_t redraws = 0;  // of them, changed
    double drawMsTotal = 0;     // presenting a changed picture
    double drawMsMax = 0;
    std::uint64_t keys = 0;     // keys whose effect was seen within kKeyRecency
    double keyToFrameMsTotal = 0;
    double keyToFrameMsMax = 0;
  } stats_;
};

}  // namespace host
