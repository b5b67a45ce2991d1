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

// The window when a display is available, else the terminal when standard output is one, else
// headless; VORNAKLE_HOST=window|terminal|headless overrides. Starts the clock driver.
std::unique_ptr<HostBase> ChooseHost(pc::Machine& machine);

}  // namespace host
