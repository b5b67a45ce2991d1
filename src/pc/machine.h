// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The emulated PC: one Machine holds all hardware state (port map, VGA, 8259, 8253, interrupt
// vectors, BIOS keyboard buffer, OPL2) and the machine clock.
//
// Time: the clock counts PIT input clocks (1193182 Hz). One OPL2 sample is exactly 24 of them
// (both come from the 14.31818 MHz crystal), so every timer interrupt falls on an exact sample.
// The clock is advanced by one driver at a time: the audio device's callback (Run with an output
// buffer), a silent real-time thread (RealTimeDriver), or the caller explicitly (tests, vrk,
// the headless host).
//
// Interrupts: IRQ 0 reaches the handler at vector 8 only when unmasked at the 8259, while
// interrupts are enabled and while no earlier IRQ 0 is in service; a tick that arrives meanwhile
// stays pending (one, however many arrive) and is delivered once it may be. DisableInterrupts is
// a lock the clock driver takes before it delivers an interrupt or renders the chip.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "opl2/opl2.h"
#include "pc/pc.h"
#include "pc/port_device.h"
#include "pc/vga.h"

namespace pc {

inline constexpr std::uint32_t kPitHz = 1193182;
inline constexpr std::uint32_t kPitClocksPerSample = 24;
inline constexpr std::uint32_t kSampleRate = 49716;  // kPitHz / 24, the OPL2's own rate
inline constexpr int kKeyBufferSize = 15;            // keystrokes the BIOS buffer holds
// Bus time of one I/O port access: an 8-bit ISA cycle, about 0.84 us. A register write to the
// OPL2 with its status-read delays (30 accesses) thus takes about 25 us, more than one sample,
// as on a real card: a key-off and the key-on that follows it land on different samples.
inline constexpr std::uint32_t kPitClocksPerBusAccess = 1;

// What a host gives the machine: waiting and standard output. The program reaches it through
// pc::Idle, pc::PauseMs and pc::StandardOutput. What each promises is said once, in the hosts'
// contract (src/host/common/host.h).
class Host {
 public:
  virtual ~Host() = default;
  // Nothing waits in the keyboard buffer: take the host's events, present a picture if one is
  // due, and block until an event comes or the picture may change (at most a tenth of a second).
  virtual void Idle() = 0;
  // Waits ms milliseconds on the host's clock (real time, or virtual), taking events meanwhile.
  virtual void Pause(std::uint32_t ms) = 0;
  // Text the program writes outside the reader screen.
  virtual void StandardOutput(const std::string& text) = 0;
};

// The machine's lock. It stands for the CPU's interrupt flag and guards all machine state: the
// clock driver holds it while it renders and delivers an interrupt, DisableInterrupts takes it
// until EnableInterrupts, and every port access, key push and vector change holds it briefly.
// A thread may take it again while it holds it: the timer handler's port accesses run inside the
// driver's hold. It knows whether the calling thread holds it, so such an access costs no atomic
// read-modify-write (the player makes some 4000 accesses a tick, all inside the handler).
class MachineLock {
 public:
  void lock();
  bool try_lock();
  void unlock();
  // True only on the thread that holds the lock. Another thread's hold never reads as this
  // thread's: the owner is written only by the holder, and cleared by it before it lets go.
  bool HeldByThisThread() const;

 private:
  std::mutex mutex_;
  std::atomic<const void*> owner_{nullptr};  // a mark of the holding thread, or nullptr
  std::uint32_t depth_ = 0;                  // holds taken by the owner; read only by it
};

struct MachineOptions {
  bool oplPresent = true;  // false: ports 388h/389h float and read FFh, as with no card
  opl2::Convention oplConvention = opl2::Convention::kCard;
};

class Machine {
 public:
  explicit Machine(MachineOptions options = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // --- I/O bus ---
  void MapPorts(std::uint16_t first, std::uint16_t last, PortDevice* device);
  std::uint8_t In(std::uint16_t port);
  void Out(std::uint16_t port, std::uint8_t value);
  // count reads of port whose values are not used: the same as count In(port), each with its
  // bus time and seen by the observer, at the cost of one look-up of the port.
  void InRepeated(std::uint16_t port, std::uint32_t count);
  void SetObserver(PortObserver* observer);

  // --- CPU ---
  void DisableInterrupts();
  void EnableInterrupts();
  bool InterruptsEnabled() const { return interruptsEnabled_; }
  InterruptHandler GetVector(std::uint8_t number) const;
  void SetVector(std::uint8_t number, InterruptHandler handler);
  // The BIOS's own INT 8 handler: it only acknowledges the interrupt.
  static void BiosTimerHandler();

  // --- clock ---
  std::uint64_t Now() const { return now_.load(std::memory_order_relaxed); }
  // Advances the clock by `samples` OPL2 samples, delivering the timer interrupts that fall
  // inside them; the chip's output goes to out (nullptr: rendered and dropped).
  void Run(std::uint32_t samples, std::int16_t* out);
  // Nobody will hear this machine's chip again (no sound device, and none will open): from now
  // on Run computes no chip samples (out gets silence). Everything else runs exactly as
  // before: the clock, the timer interrupts, the program and the player, every port access
  // and register write, the chip's timers and the status it reads at 388h (opl2::Chip::Skip).
  // There is no way back: the chip's sound has stopped following its registers.
  void SetChipUnheard();
  bool ChipUnheard() const { return chipUnheard_.load(std::memory_order_relaxed); }
  // Advances the clock by ms milliseconds (fractions of a sample carried to the next call).
  void RunMs(std::uint32_t ms);
  // Timer interrupts delivered to the vector-8 handler since power-on.
  std::uint64_t TimerInterrupts() const { return timerInterrupts_; }
  // The 8253 channel 0 period in PIT clocks (a count of 0 means 65536).
  std::uint32_t TimerPeriod() const { return pit_.period; }
  // PIT clocks from now until the timer's output next rises.
  std::uint64_t ClocksToNextTick();
  std::uint8_t InterruptMask() const { return pic_.mask; }

  // --- keyboard (the BIOS buffer, filled by the host) ---
  bool PushKey(std::uint8_t character, std::uint8_t scan);  // false: buffer full, key dropped
  bool KeyAvailable();
  std::uint16_t PopKey();  // scan << 8 | character; 0 when empty
  int KeysWaiting();

  // --- devices ---
  Vga& vga() { return vga_; }
  const Vga& vga() const { return vga_; }
  opl2::Chip* opl() { return opl_.get(); }

  // --- host ---
  void SetHost(Host* host) { host_ = host; }
  Host* host() const { return host_; }

  // The lock that stands for the interrupt flag; the real-time drivers hold it while rendering.
  MachineLock& Lock() { return lock_; }

 private:
  struct PortRange {
    std::uint16_t first;
    std::uint16_t last;
    PortDevice* device;
  };
  struct Pic : PortDevice {
    std::uint8_t mask = 0;
    bool requestPending = false;  // IRR bit 0
    bool inService = false;       // ISR bit 0
    Machine* machine = nullptr;
    std::uint8_t ReadPort(std::uint16_t port) override;
    void WritePort(std::uint16_t port, std::uint8_t value) override;
  };
  struct Pit : PortDevice {
    std::uint32_t period = 65536;      // current period in PIT clocks
    std::uint32_t nextPeriod = 65536;  // loaded at the end of the current period
    std::uint8_t lowByte = 0;
    bool expectHigh = false;
    std::uint64_t nextTick = 65536;    // clock at which OUT0 next rises
    std::uint8_t ReadPort(std::uint16_t port) override;
    void WritePort(std::uint16_t port, std::uint8_t value) override;
  };
  struct OplPort final : PortDevice {
    opl2::Chip* chip = nullptr;
    Machine* machine = nullptr;
    std::uint8_t index = 0;
    std::uint8_t ReadPort(std::uint16_t port) override;
    void WritePort(std::uint16_t port, std::uint8_t value) override;
  };

  // A chip register write waiting for the sample at which its bus time falls.
  struct OplWrite {
    std::uint64_t time;
    std::uint8_t reg;
    std::uint8_t value;
  };

  PortDevice* Find(std::uint16_t port);
  // A port access by a thread that holds the lock, and by one that takes it for the access.
  std::uint8_t InHeld(std::uint16_t port);
  void OutHeld(std::uint16_t port, std::uint8_t value);
  [[gnu::noinline]] std::uint8_t InLocking(std::uint16_t port);
  [[gnu::noinline]] void OutLocking(std::uint16_t port, std::uint8_t value);
  [[gnu::noinline]] std::uint8_t ObserveIn(std::uint16_t port, std::uint8_t value);
  [[gnu::noinline]] void ObserveOut(std::uint16_t port, std::uint8_t value);
  void TryDeliver();
  void AdvanceBus();
  void QueueOplWrite(std::uint8_t reg, std::uint8_t value);
  void ApplyOplWritesDue(std::uint64_t time);

  MachineLock lock_;
  bool interruptsEnabled_ = true;
  bool inHandler_ = false;
  std::vector<PortRange> ports_;
  // The ISA range 000h-3FFh looked up directly: every device the machine has lives there, and the
  // player makes some 4000 accesses a tick.
  std::array<PortDevice*, 0x400> portTable_{};
  PortObserver* observer_ = nullptr;
  std::array<InterruptHandler, 256> vectors_{};
  std::atomic<std::uint64_t> now_{0};
  std::atomic<bool> chipUnheard_{false};  // written under the lock; read unlocked by ChipUnheard
  // Time of the latest port access, or now_ when that lies before it; Run raises it with the clock.
  std::uint64_t busTime_ = 0;
  std::array<OplWrite, 2048> oplQueue_{};
  std::size_t oplQueueHead_ = 0;
  std::size_t oplQueueCount_ = 0;
  std::uint64_t timerInterrupts_ = 0;
  std::uint64_t msRemainder_ = 0;  // in units of 1/1000 sample
  Pic pic_;
  Pit pit_;
  OplPort oplPort_;
  Vga vga_;
  std::unique_ptr<opl2::Chip> opl_;
  std::array<std::uint16_t, kKeyBufferSize> keys_{};
  int keyHead_ = 0;
  int keyCount_ = 0;
  Host* host_ = nullptr;
};

// Makes a machine the one the program's pc:: calls reach, for the guard's life: at its end the
// machine that was current before is again, on every path out, a throw included, so no
// pointer to a machine that is gone is ever left behind.
class CurrentMachine {
 public:
  explicit CurrentMachine(Machine& machine);
  ~CurrentMachine();
  CurrentMachine(const CurrentMachine&) = delete;
  CurrentMachine& operator=(const CurrentMachine&) = delete;

 private:
  Machine* previous_;
};

}  // namespace pc
