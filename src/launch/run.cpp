// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The reader on a machine and a host: wiring, the exit code, and the way back on every path.
#include "launch/run.h"

#include "pc/pc.h"
#include "reader/program.h"
#include "reader/tune_slot.h"

namespace launch {
namespace {

void Release(pc::Machine& machine, host::HostBase& host) {
  machine.EnableInterrupts();
  host.Finish();
  machine.SetHost(nullptr);
  pc::SetCurrent(nullptr);
}

}  // namespace

int RunReader(pc::Machine& machine, host::HostBase& host, int argc, const char* const* argv) {
  pc::SetCurrent(&machine);
  machine.SetHost(&host);
  // Each run finds the program as a fresh process would, whatever an earlier run left.
  vornakle::ResetProgram();
  int exitCode = 0;
  try {
    vornakle::ProgramMain(argc, argv);
  } catch (const vornakle::ProgramEnd& end) {
    exitCode = end.exitCode;
  } catch (const host::HostUnusable& unusable) {
    // The host said why; the program stopped at its first wait.
    machine.EnableInterrupts();
    vornakle::StopMusic();
    exitCode = unusable.exitCode;
  } catch (...) {
    // The program stopped in mid-run still holds its tune and its timer handler.
    machine.EnableInterrupts();
    vornakle::StopMusic();
    Release(machine, host);
    throw;
  }
  Release(machine, host);
  return exitCode;
}

}  // namespace launch
