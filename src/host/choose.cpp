// Picks the host for the reader from the environment.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/headless.h"
#include "host/host.h"

namespace host {

std::unique_ptr<HostBase> ChooseHost(pc::Machine& machine) {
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

}  // namespace host
