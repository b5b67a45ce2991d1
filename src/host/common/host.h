// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Hosts present the emulated machine to a person (window, terminal, browser) or to a test
// (headless). This header is the contract every host keeps.
//
// Threads. The program runs on one thread, the program thread; it calls every function below
// (through pc::Idle, pc::PauseMs and pc::StandardOutput) and the host never calls the program.
// The clock driver (the audio device's callback, or the silent real-time thread) advances the
// machine's clock on a thread of its own and runs the timer interrupt under the machine's lock;
// it never calls the host. A host reads the screen only through CopyPicture (host/picture.h),
// which takes that lock, and puts keys into the BIOS buffer only through PressKey and
// PressEscapeToEnd (host/keys.h). In a browser there is one thread: the program runs under
// Asyncify, and every wait below must give the event loop back (emscripten_sleep) so that key
// events, drawing and the audio callback run while the program waits.
//
// Idle: the program waits for a key and the BIOS buffer is empty. The host takes the events
// that came (keys into the BIOS buffer as one keyboard would: a key that finds the buffer full
// is dropped, as the BIOS drops it, and the host keeps none for later), presents a picture if
// one is due (host/pacing.h), and then blocks until an event comes or the picture may change:
// IdleWait gives how long, never more than a tenth of a second and never 0, so a waiting
// program costs nothing. When the end is asked for (a signal, the window closed, a terminal
// gone or unusable) it presses Escape into the empty buffer (PressEscapeToEnd), the program's
// orderly way out, at every Idle until the program has ended. Idle never advances the
// machine's clock: the driver does (the headless host, which has no driver, runs a virtual
// millisecond instead).
//
// Pause(ms): returns once ms milliseconds have passed on the host's clock (real time, or the
// headless host's virtual time), each pause measured from where the last one ended when they
// follow each other (PauseClock), so a run of pauses lasts what it adds up to. While it waits
// it goes on taking keys and presenting pictures (the palette flash is a run of pauses).
//
// StandardOutput(text): text the program writes outside its screen. A host that owns the
// terminal holds it and lets it out once the terminal is given back.
//
// A host that cannot present the program at all (a terminal that cannot place its cursor, no
// terminal description even for the built-in profile) says why on standard error and throws
// HostUnusable from its first wait; the run stops the program there, calls Finish and exits
// with that code.
//
// Finish: called once the program has ended, whatever the way (its end, a fatal error, a fault
// in the program), before the machine goes. It stops the clock driver (the machine's time
// stands still from then on), restores the terminal or closes the window, and lets held
// standard output out. It may be called more than once; the destructor calls it too.
#pragma once
#include <memory>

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

// The window when a display is available, else the terminal when standard output is one, else
// headless; VORNAKLE_HOST=window|terminal|headless overrides. The window and terminal start
// (and start their clock driver) at the program's first wait, so a run that never waits for a
// key, such as the text edition, opens no window and leaves the terminal alone.
std::unique_ptr<HostBase> ChooseHost(pc::Machine& machine, HostOptions options = {});

}  // namespace host
