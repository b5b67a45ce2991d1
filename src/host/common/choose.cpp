// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Picks the host for the reader from the environment.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/headless/headless.h"
#include "host/common/host.h"
#include "platform/quote.h"

#ifdef VORNAKLE_HAVE_SDL
#include <SDL.h>

#include "host/window/window_host.h"
#endif
#ifdef VORNAKLE_HAVE_CURSES
#include "host/terminal/terminal_host.h"
#endif

namespace host {
namespace {

std::unique_ptr<HostBase> MakeHeadless(pc::Machine& machine, HostOptions) {
  std::vector<BiosKey> keys;
  if (const char* script = std::getenv("VORNAKLE_KEYS")) {
    std::string error;
    if (!ParseKeyScript(script, keys, error)) {
      std::fprintf(stderr, "vornakle: VORNAKLE_KEYS: %s\n", error.c_str());
    }
  }
  return std::make_unique<HeadlessHost>(machine, std::move(keys),
                                        HeadlessHost::WhenScriptEnds::kEscape);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A display is there and SDL reaches it through a driver that shows a window to a person: x11
// or wayland. A display SDL cannot open (a stale DISPLAY inside tmux, broken X forwarding)
// would otherwise make SDL fall back to its offscreen driver: an invisible window and what
// looks like a hung terminal. A driver the user names in SDL_VIDEODRIVER is taken as asked.
// The video subsystem stays up for the window.
HostVerdict WindowPossible() {
#ifdef VORNAKLE_HAVE_SDL
  const std::string x11 = Environment("DISPLAY");
  const std::string wayland = Environment("WAYLAND_DISPLAY");
  const bool named = !Environment("SDL_VIDEODRIVER").empty();
  if (x11.empty() && wayland.empty() && !named) {
    return {false, "no display (DISPLAY is not set)", true};
  }
  // The hosts handle SIGTERM, SIGINT and SIGHUP themselves.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::string drivers;
  if (!x11.empty()) drivers = "x11";
  if (!wayland.empty()) drivers += drivers.empty() ? "wayland" : ",wayland";
  // The user's SDL_VIDEODRIVER, when set, wins over this hint.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  // The window's class (X11's WM_CLASS, Wayland's app id) is the desktop entry's id, so that a
  // dock matches the window to its launcher. SDL reads it from the environment only, when
  // video starts; a user's own value is kept. No other thread runs yet to read it meanwhile.
  ::setenv("SDL_VIDEO_X11_WMCLASS", "org.vornakle.vornakle", 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", "org.vornakle.vornakle", 0);
  std::string display = !x11.empty() ? "DISPLAY=" + platform::QuoteName(x11)
                                      : "WAYLAND_DISPLAY=" + platform::QuoteName(wayland);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return {false, (named ? "SDL_VIDEODRIVER=" + platform::QuoteName(Environment("SDL_VIDEODRIVER")) : display) +
                       " cannot be opened (" + SDL_GetError() + ")"};
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string got = driver ? driver : "";
  if (!named && got != "x11" && got != "wayland") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return {false, display + " cannot be opened (SDL offers only its " + got + " driver)"};
  }
  return {true, ""};
#else
  return {false, "built without SDL2"};
#endif
}

HostVerdict TerminalPossible() {
#ifdef VORNAKLE_HAVE_CURSES
  const bool in = isatty(STDIN_FILENO) != 0;
  const bool out = isatty(STDOUT_FILENO) != 0;
  if (in && out) return {true, ""};
  if (!in && !out) return {false, "standard input and output are not terminals"};
  return {false, in ? "standard output is not a terminal" : "standard input is not a terminal"};
#else
  return {false, "built without ncursesw"};
#endif
}

// A host that says once, at the program's first wait, which host was taken and why: a run that
// never waits (the text edition) stays quiet, and the note comes before a terminal host takes
// the screen, so it stays readable above the reader's last words.
class NotedHost : public HostBase {
 public:
  NotedHost(std::unique_ptr<HostBase> host, std::string note)
      : host_(std::move(host)), note_(std::move(note)) {}
  void Idle() override {
    Say();
    host_->Idle();
  }
  void Pause(std::uint32_t ms) override {
    Say();
    host_->Pause(ms);
  }
  void StandardOutput(const std::string& text) override { host_->StandardOutput(text); }
  void Finish() override { host_->Finish(); }

 private:
  void Say() {
    if (note_.empty()) return;
    std::fprintf(stderr, "vornakle: %s\n", note_.c_str());
    std::fflush(stderr);
    note_.clear();
  }
  std::unique_ptr<HostBase> host_;
  std::string note_;
};

std::unique_ptr<HostBase> Noted(std::unique_ptr<HostBase> host, std::string note) {
  if (note.empty()) return host;
  return std::make_unique<NotedHost>(std::move(host), std::move(note));
}

std::unique_ptr<HostBase> MakeWindow([[maybe_unused]] pc::Machine& machine,
                                     [[maybe_unused]] HostOptions options) {
#ifdef VORNAKLE_HAVE_SDL
  return std::make_unique<WindowHost>(machine, options);
#else
  return nullptr;
#endif
}

std::unique_ptr<HostBase> MakeTerminal([[maybe_unused]] pc::Machine& machine,
                                       [[maybe_unused]] HostOptions options) {
#ifdef VORNAKLE_HAVE_CURSES
  return std::make_unique<TerminalHost>(machine, options);
#else
  return nullptr;
#endif
}

HostVerdict Always() { return {true, ""}; }

}  // namespace

const std::vector<HostKind>& HostKinds() {
  static const std::vector<HostKind> kinds = {
      {"window", "the reader runs in a window", &WindowPossible, &MakeWindow},
      {"terminal", "the reader runs in this terminal", &TerminalPossible, &MakeTerminal},
      {"headless", "running headless (keys from VORNAKLE_KEYS, then Esc)", &Always, &MakeHeadless},
  };
  return kinds;
}

std::unique_ptr<HostBase> ChooseHost(pc::Machine& machine, HostOptions options) {
  const std::vector<HostKind>& kinds = HostKinds();
  const std::string choice = Environment("VORNAKLE_HOST");
  const HostKind* asked = nullptr;
  std::string names;
  for (const HostKind& kind : kinds) {
    if (choice == kind.name) asked = &kind;
    names += names.empty() ? "" : &kind == &kinds.back() ? " or " : ", ";
    names += kind.name;
  }
  // Said when the host taken is not the one expected: a name that is none, a host asked for or
  // preferred that cannot run for a reason worth a word, or the last resort.
  std::string note;
  bool say = false;
  if (!choice.empty() && !asked) {
    note = "VORNAKLE_HOST=" + platform::QuoteName(choice) + ": use " + names + "; ";
    say = true;
  }
  std::string missing;  // "no window: why, no terminal: why"
  auto tryKind = [&](const HostKind& kind) -> std::unique_ptr<HostBase> {
    const HostVerdict verdict = kind.possible();
    if (verdict.possible) {
      std::unique_ptr<HostBase> host = kind.make(machine, options);
      if (&kind == &kinds.back() && &kind != asked) say = true;  // the last resort
      if (!missing.empty()) note += missing + "; ";
      if (!say) return host;
      return Noted(std::move(host), note + kind.taken);
    }
    missing += (missing.empty() ? "no " : ", no ") + std::string(kind.name) + ": " + verdict.why;
    if (!verdict.quiet || &kind == asked) say = true;
    return nullptr;
  };
  if (asked) {
    if (auto host = tryKind(*asked)) return host;
  }
  for (const HostKind& kind : kinds) {
    if (&kind == asked) continue;
    if (auto host = tryKind(kind)) return host;
  }
  return nullptr;  // headless always runs
}

}  // namespace host
