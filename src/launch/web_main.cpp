// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vornakle for the browser: the page calls main with the reader's arguments ("-n", "-a" or
// none) once the issue file stands in the working directory; the end is reported to the page.
#include "host/web/web_host.h"
#include "launch/run.h"
#include "pc/machine.h"
#include "reader/program.h"

extern "C" void vk_end(int exitCode);

int main(int argc, char** argv) {
  const vornakle::ProgramRun run = vornakle::ChooseRun(argc, argv);
  const bool music = run != vornakle::ProgramRun::kReaderWithoutMusic;
  pc::MachineOptions machineOptions;
  machineOptions.oplPresent = music;
  pc::Machine machine(machineOptions);
  host::WebHost::Options hostOptions;
  hostOptions.display = run != vornakle::ProgramRun::kTextEdition;
  hostOptions.sound = music;
  host::WebHost host(machine, hostOptions);
  const int exitCode = launch::RunReader(machine, host, argc, argv);
  vk_end(exitCode);
  return exitCode;
}
