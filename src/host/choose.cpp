// Picks the host for the reader from the environment.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/headless.h"
#include "host/host.h"

#ifdef VORNAKLE_HAVE_SDL
#include <SDL.h>

#include "host/window_host.h"
#endif
#ifdef VORNAKLE_HAVE_CURSES
#include "host/terminal_host.h"
#endif

namespace host {
namespace {

// Reads VORNAKLE_HOST and builds the first host that can run. ChooseHost tries a named window or
// terminal first and prints why it cannot run; after that it goes quietly through window, terminal
// and headless. The two checks come before the matching Make functions, and the window check also
// starts SDL's video. Headless needs no check, so there is a host to return in a build without SDL
// or curses too.
std::unique_ptr<HostBase> MakeHeadless(pc::Machine& machine) {
  std::vector<BiosKey> keys;
  if (const char* script = std::getenv("VORNAKLE_KEYS")) {
    std::string error;
    // A script that does not parse is reported but does not stop the start: the host gets whatever
    // keys the parser left in the vector.
    if (!ParseKeyScript(script, keys, error)) {
      std::fprintf(stderr, "vornakle: VORNAKLE_KEYS: %s\n", error.c_str());
    }
  }
  return std::make_unique<HeadlessHost>(machine, std::move(keys),
                                        HeadlessHost::WhenScriptEnds::kEscape);
}

// A display is there and SDL can talk to it. The video subsystem stays up for the window.
bool WindowPossible(bool explain) {
#ifdef VORNAKLE_HAVE_SDL
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable set to an empty string counts as no display, the same as one that is not set.
  if (!(x11 && *x11) && !(wayland && *wayland)) {
    if (explain) std::fprintf(stderr, "vornakle: no window: no display (DISPLAY is not set)\n");
    return false;
  }
  // The hosts handle SIGTERM, SIGINT and SIGHUP themselves.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (explain) std::fprintf(stderr, "vornakle: no window: %s\n", SDL_GetError());
    return false;
  }
  return true;
#else
  if (explain) std::fprintf(stderr, "vornakle: no window: built without SDL2\n");
  return false;
#endif
}

bool TerminalPossible(bool explain) {
#ifdef VORNAKLE_HAVE_CURSES
  // Both ends must be terminals: with output piped into a file, or keys coming from one, the
  // terminal host is passed over.
  if (isatty(STDOUT_FILENO) && isatty(STDIN_FILENO)) return true;
  if (explain) std::fprintf(stderr, "vornakle: no terminal: standard input or output is not one\n");
  return false;
#else
  if (explain) std::fprintf(stderr, "vornakle: no terminal: built without ncursesw\n");
  return false;
#endif
}

// Without SDL this returns nullptr, but ChooseHost does not get here then, because WindowPossible
// has already said no.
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

}  // namespace

// An unknown name is reported and then treated like no name, except that the tests below still
// compare against it.
std::unique_ptr<HostBase> ChooseHost(pc::Machine& machine, HostOptions options) {
  const char* wanted = std::getenv("VORNAKLE_HOST");
  const std::string choice = wanted ? wanted : "";
  if (choice == "headless") return MakeHeadless(machine);
  if (choice == "window") {
    if (WindowPossible(true)) return MakeWindow(machine, options);
  } else if (choice == "terminal") {
    if (TerminalPossible(true)) return MakeTerminal(machine, options);
  } else if (!choice.empty()) {
    std::fprintf(stderr, "vornakle: VORNAKLE_HOST=%s: use window, terminal or headless\n",
                 choice.c_str());
  }
  // The asked-for host cannot run here, or none was asked for: the first that can.
  if (choice != "window" && WindowPossible(false)) return MakeWindow(machine, options);
  // The host asked for has failed its check above and is not tried twice. With
  // VORNAKLE_HOST=terminal and piped output, the reason is printed, the window is tried, and
  // headless is what remains.
  if (choice != "terminal" && TerminalPossible(false)) return MakeTerminal(machine, options);
  return MakeHeadless(machine);
}

}  // namespace host
