// Hosts present the emulated machine to a person (window, terminal) or to a test (headless).
#pragma once
#include <memory>

#include "pc/machine.h"

namespace host {

class HostBase : public pc::Host {
 public:
  // Called once the program has ended, whatever the way: restores the terminal, closes the
  // window, stops the clock driver, and lets buffered standard output out.
  virtual void Finish() {}
};

struct HostOptions {
  // False when the program will not play music ("-n"): no audio device is opened and the
  // silent real-time driver keeps the clock.
  bool sound = true;
};

// The window when a display is available, else the terminal when standard output is one, else
// headless; VORNAKLE_HOST=window|terminal|headless overrides. The window and terminal start
// (and start their clock driver) at the program's first wait, so a run that never waits for a
// key, such as the text edition, opens no window and leaves the terminal alone.
std::unique_ptr<HostBase> ChooseHost(pc::Machine& machine, HostOptions options = {});

}  // namespace host
