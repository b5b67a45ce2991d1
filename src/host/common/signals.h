// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Signals while a window or terminal host runs. SIGTERM, SIGHUP, SIGINT and SIGQUIT ask for the
// orderly exit: the host feeds Escape until the program ends. A second such signal, or no end
// within a few seconds, runs the host's emergency restore and ends the process by the signal. A crash
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) runs the restore and re-raises the signal.
#pragma once

namespace host::signals {

// Must be async-signal-safe: only write(2), tcsetattr(3) and the like.
using Restore = void (*)();

void Install(Restore restore);
void Uninstall();
// The signal that asked for the end, 0 while none did.
int EndRequested();
// Once the orderly end is over (the terminal given back, the window closed): when SIGTERM, SIGHUP
// or SIGINT asked for it, ends the process by that signal's default action, so that a caller (a
// shell loop, a service manager) sees the program was stopped. Returns otherwise.
void EndByRequestedSignal();

}  // namespace host::signals
