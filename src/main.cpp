// vornakle: builds the machine, picks a host, runs the program, and ends with its exit code.
#include <string_view>

#include "host/host.h"
#include "pc/machine.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  // With "-n" the program never touches the sound card, so the machine is built without one and
  // no audio device is opened: an idle card would still cost a few per cent of a core to
  // emulate, and the reader behaves the same.
  const bool music = !(argc > 1 && std::string_view(argv[1]) == "-n");
  pc::MachineOptions machineOptions;
  machineOptions.oplPresent = music;
  pc::Machine machine(machineOptions);
  pc::SetCurrent(&machine);
  host::HostOptions hostOptions;
  hostOptions.sound = music;
  std::unique_ptr<host::HostBase> host = host::ChooseHost(machine, hostOptions);
  machine.SetHost(host.get());
  int exitCode = 0;
  try {
    vornakle::ProgramMain(argc, argv);
  } catch (const vornakle::ProgramEnd& end) {
    exitCode = end.exitCode;
  } catch (...) {
    // A fault in the program: the terminal or window is given back before the report.
    machine.EnableInterrupts();
    host->Finish();
    throw;
  }
  // Whatever the program left disabled, the clock driver must not wait on it while it stops.
  machine.EnableInterrupts();
  host->Finish();
  machine.SetHost(nullptr);
  return exitCode;
}
