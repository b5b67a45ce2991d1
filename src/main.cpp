// vornakle: builds the machine, picks a host, runs the program, and ends with its exit code.
#include <string_view>

#include "host/host.h"
#include "launch/run.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  // With "-n" the program never touches the sound card, so the machine is built without one and
  // no audio device is opened: an idle card would still cost a few per cent of a core to
  // emulate, and the reader behaves the same.
  const bool music = !(argc > 1 && std::string_view(argv[1]) == "-n");
  pc::MachineOptions machineOptions;
  machineOptions.oplPresent = music;
  pc::Machine machine(machineOptions);
  host::HostOptions hostOptions;
  hostOptions.sound = music;
  std::unique_ptr<host::HostBase> host = host::ChooseHost(machine, hostOptions);
  return launch::RunReader(machine, *host, argc, argv);
}
