// vornakle: builds the machine, picks a host, runs the program, and ends with its exit code.
#include "host/host.h"
#include "pc/machine.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  pc::Machine machine;
  pc::SetCurrent(&machine);
  std::unique_ptr<host::HostBase> host = host::ChooseHost(machine);
  machine.SetHost(host.get());
  int exitCode = 0;
  try {
    vornakle::ProgramMain(argc, argv);
  } catch (const vornakle::ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  host->Finish();
  machine.SetHost(nullptr);
  return exitCode;
}
