// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Runs the reader on a machine and a host: the one place where a host and the program meet.
// Used by the native main, vrk screen and the browser's main; it knows no host library.
#pragma once
#include "host/common/host.h"
#include "pc/machine.h"

namespace launch {

// Makes machine current with host attached, returns the program's variables to power-on
// (ResetProgram), runs the program with its command line and returns its exit code once it has
// ended by ProgramEnd (or the host's, when it throws HostUnusable at the program's first wait).
// On every way out the interrupt flag is
// set again (whatever the program left disabled, the clock driver must not wait on it), the
// host's Finish is called and the machine is left without host and no longer current.
// Any other exception (a fault, or a host that stops the run, such as a headless key script that
// is used up) is passed on after the tune that plays has been stopped, so the machine keeps no
// handler into the program's freed memory and the host is given back before the report.
int RunReader(pc::Machine& machine, host::HostBase& host, int argc, const char* const* argv);

}  // namespace launch
