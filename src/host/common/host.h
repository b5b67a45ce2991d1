// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Hosts present the emulated machine to a person (window, terminal, browser) or to a test
// (headless). This header is the contract every host keeps; the host core (host/common/core.h)
// keeps it once for all of them, and a host supplies only its platform. The contract suite
// (tests/e2e/host_contract_e2e_test.cpp, and tests/web/contract.test.mjs for the browser host)
// holds every host that can run on the machine to it.
//
// Threads. The program runs on one thread, the program thread; it calls every function below
// (through pc::Idle, pc::PauseMs and pc::StandardOutput) and the host never calls the program.
// The clock driver (the audio device's callback, or the silent real-time thread) advances the
// machine's clock on a thread of its own and runs the timer interrupt under the machine's lock;
// it never calls the host. A host reads the screen only through CopyPicture
// (host/common/picture.h), which takes that lock, and puts keys into the BIOS buffer only
// through PressKey and PressEscapeToEnd (host/common/keys.h). In a browser there is one thread:
// the program runs under Asyncify, the host drives the clock at its waits, and every wait gives
// the event loop back (emscripten_sleep) so that key events, drawing and the audio callback run
// while the program waits.
//
// Idle: the program waits for a key and the BIOS buffer is empty. The host takes the events
// that came (keys into the BIOS buffer as one keyboard would: a key that finds the buffer full
// is dropped, as the BIOS drops it, and the host keeps none for later; the host's own keys are
// taken before the program could see them), presents a picture if one is due
// (host/common/pacing.h), and then blocks until an event comes or the picture may change:
// IdleWait gives how long, never 0 and never more than a tenth of a second, so a waiting program
// costs nothing and a signal is noticed soon. When the end is asked for (a signal, the window
// closed, a terminal gone or unusable, a headless script used up) it presses Escape into the
// empty buffer (PressEscapeToEnd), the program's orderly way out, at every Idle until the
// program has ended. Idle never advances the machine's clock: the driver does. Two hosts are
// their own driver by design: the browser host runs the clock at its waits up to what the page
// has played, as an audio device would, and the headless host runs one virtual millisecond at
// each Idle.
//
// Pause(ms): returns once ms milliseconds have passed on the host's clock (real time, or the
// headless host's virtual time), each pause measured from where the last one ended when they
// follow each other (PauseClock), so a run of pauses lasts what it adds up to. While it waits
// it goes on taking keys and presenting pictures (the palette flash is a run of pauses).
//
// StandardOutput(text): text the program writes outside its screen. It reaches standard output
// (the page's console in a browser); a host that owns the terminal holds it, with its own
// notices, and lets it out once the terminal is given back.
//
// A host that cannot present the program at all (a terminal that cannot place its cursor, no
// terminal description even for the built-in profile) says why on standard error and throws
// HostUnusable from its first wait; the run stops the program there, calls Finish and exits
// with that code. A window that cannot open says why and leads the program to its end.
//
// Finish: called once the program has ended, whatever the way (its end, a fatal error, a fault
// in the program), before the machine goes. It stops the clock driver (the machine's time
// stands still from then on), restores the terminal or closes the window, and lets held
// standard output out. A second call does nothing; the destructor calls it too.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

class HostBase : public pc::Host {
 public:
  virtual void Finish() {}
};

struct HostUnusable {
  int exitCode = 1;
};

struct HostOptions {
  // False when the program will not play music ("-n"): no audio device is opened and the
  // silent real-time driver keeps the clock.
  bool sound = true;
};

// Whether a host can run here, and when not, why (for the user). Quiet when the reason needs no
// word: no display at all is the usual case for a terminal.
struct HostVerdict {
  bool possible = false;
  std::string why;
  bool quiet = false;
};

// The hosts in the order they are preferred, each with its name for VORNAKLE_HOST, whether it
// can run here and how it is made. The last, headless, can always run. (The browser host is
// the browser build's only host: its main makes it.)
struct HostKind {
  const char* name;
  const char* taken;  // what the note says when this host is taken instead of another
  HostVerdict (*possible)();
  std::unique_ptr<HostBase> (*make)(pc::Machine& machine, HostOptions options);
};
const std::vector<HostKind>& HostKinds();

// The host VORNAKLE_HOST names when it can run here, else the first of HostKinds that can; a
// host other than the one expected (a display that cannot be opened, a name asked for that
// cannot run or does not exist) is said in one line at the first wait. The window and terminal
// start (and start their clock driver) at the program's first wait, so a run that never waits
// for a key, such as the text edition, opens no window and leaves the terminal alone.
std::unique_ptr<HostBase> ChooseHost(pc::Machine& machine, HostOptions options = {});

}  // namespace host
