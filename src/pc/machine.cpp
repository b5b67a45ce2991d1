// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The emulated PC's bus, interrupt controller, timer, keyboard buffer and clock.
#include "pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "pc/ports.h"
#include "standard_font.h"

namespace pc {

// ---- the 8259: mask register, one request line (IRQ 0) with its in-service bit ----

std::uint8_t Machine::Pic::ReadPort(std::uint16_t port) {
  if (port == kPortPicMask) return mask;
  return requestPending ? 0x01 : 0x00;  // OCW3's default read: the request register
}

void Machine::Pic::WritePort(std::uint16_t port, std::uint8_t value) {
  if (port == kPortPicMask) {
    mask = value;
  } else if (value == kEndOfInterrupt) {
    inService = false;
  }
  // An opened mask or an acknowledged interrupt lets a waiting request through at once.
  machine->TryDeliver();
}

// ---- the 8253 channel 0: a count written low byte then high byte, loaded at period end ----

std::uint8_t Machine::Pit::ReadPort(std::uint16_t) { return 0xFF; }

void Machine::Pit::WritePort(std::uint16_t port, std::uint8_t value) {
  if (port == kPortPitControl) {
    if ((value >> 6) == 0) expectHigh = false;  // a control word for channel 0 restarts access
    return;
  }
  if (port != kPortPitCounter0) return;
  if (!expectHigh) {
    lowByte = value;
    expectHigh = true;
    return;
  }
  expectHigh = false;
  std::uint32_t count = static_cast<std::uint32_t>(value) << 8 | lowByte;
  // A new count does not disturb the period under way; it is loaded when that period ends.
  nextPeriod = count == 0 ? 65536 : count;
}

// ---- the OPL2 behind 388h/389h ----

std::uint8_t Machine::OplPort::ReadPort(std::uint16_t port) {
  if (port == kPortOplIndex) return chip->ReadStatus();
  return 0xFF;
}

void Machine::OplPort::WritePort(std::uint16_t port, std::uint8_t value) {
  if (port == kPortOplIndex) {
    index = value;
  } else {
    machine->QueueOplWrite(index, value);
  }
}

// ---- the machine's lock ----

namespace {
// Its address marks the thread; every thread has its own.
thread_local const char threadMark = 0;
}  // namespace

bool MachineLock::HeldByThisThread() const {
  return owner_.load(std::memory_order_relaxed) == &threadMark;
}

void MachineLock::lock() {
  if (HeldByThisThread()) {
    ++depth_;
    return;
  }
  mutex_.lock();
  owner_.store(&threadMark, std::memory_order_relaxed);
  depth_ = 1;
}

bool MachineLock::try_lock() {
  if (HeldByThisThread()) {
    ++depth_;
    return true;
  }
  if (!mutex_.try_lock()) return false;
  owner_.store(&threadMark, std::memory_order_relaxed);
  depth_ = 1;
  return true;
}

void MachineLock::unlock() {
  if (--depth_ > 0) return;
  owner_.store(nullptr, std::memory_order_relaxed);
  mutex_.unlock();
}

// ---- the machine ----

Machine::Machine(MachineOptions options) {
  pic_.machine = this;
  vectors_.fill(nullptr);
  vectors_[kTimerVector] = &Machine::BiosTimerHandler;
  MapPorts(kPortPicCommand, kPortPicMask, &pic_);
  MapPorts(kPortPitCounter0, kPortPitControl, &pit_);
  MapPorts(kPortAttributeController, kPortInputStatus1, &vga_);
  if (options.oplPresent) {
    opl_ = std::make_unique<opl2::Chip>(options.oplConvention);
    oplPort_.chip = opl_.get();
    oplPort_.machine = this;
    MapPorts(kPortOplIndex, kPortOplData, &oplPort_);
  }
  vga_.SetMode3(StandardFont());
}

Machine::~Machine() = default;

void Machine::MapPorts(std::uint16_t first, std::uint16_t last, PortDevice* device) {
  std::lock_guard guard(lock_);
  ports_.push_back({first, last, device});
  for (std::uint32_t port = first; port <= last && port < portTable_.size(); ++port) {
    if (!portTable_[port]) portTable_[port] = device;  // the first device mapped keeps a port
  }
}

PortDevice* Machine::Find(std::uint16_t port) {
  if (port < portTable_.size()) return portTable_[port];
  for (const PortRange& range : ports_) {
    if (port >= range.first && port <= range.last) return range.device;
  }
  return nullptr;
}

// The access after the latest one, and never before now: Run keeps busTime_ from falling behind
// the clock, so an access only counts its own bus time.
void Machine::AdvanceBus() { busTime_ += kPitClocksPerBusAccess; }

void Machine::QueueOplWrite(std::uint8_t reg, std::uint8_t value) {
  if (oplQueueCount_ == oplQueue_.size()) {
    // More writes than any tick makes: let the oldest reach the chip now, in order.
    const OplWrite& oldest = oplQueue_[oplQueueHead_];
    opl_->Write(oldest.reg, oldest.value);
    oplQueueHead_ = (oplQueueHead_ + 1) % oplQueue_.size();
    --oplQueueCount_;
  }
  oplQueue_[(oplQueueHead_ + oplQueueCount_) % oplQueue_.size()] = {busTime_, reg, value};
  ++oplQueueCount_;
}

void Machine::ApplyOplWritesDue(std::uint64_t time) {
  while (oplQueueCount_ > 0 && oplQueue_[oplQueueHead_].time <= time) {
    const OplWrite& write = oplQueue_[oplQueueHead_];
    opl_->Write(write.reg, write.value);
    oplQueueHead_ = (oplQueueHead_ + 1) % oplQueue_.size();
    --oplQueueCount_;
  }
}

// The sound card's ports are called directly, not through the device table's virtual call:
// the player's status reads are nearly every access the machine sees.
inline std::uint8_t Machine::InHeld(std::uint16_t port) {
  AdvanceBus();
  PortDevice* device = Find(port);
  std::uint8_t value;
  if (device == &oplPort_) {
    value = oplPort_.ReadPort(port);
  } else {
    value = device ? device->ReadPort(port) : 0xFF;  // an empty bus floats high
  }
  if (observer_) [[unlikely]] return ObserveIn(port, value);
  return value;
}

inline void Machine::OutHeld(std::uint16_t port, std::uint8_t value) {
  AdvanceBus();
  if (observer_) [[unlikely]] ObserveOut(port, value);
  PortDevice* device = Find(port);
  if (device == &oplPort_) {
    oplPort_.WritePort(port, value);
  } else if (device) {
    device->WritePort(port, value);
  }
}

// Inside the timer handler, or between DisableInterrupts and EnableInterrupts, the thread holds
// the machine already; the access then is the same without taking the lock. The locking way is
// kept out of line, so the held way needs no stack frame.
std::uint8_t Machine::In(std::uint16_t port) {
  if (lock_.HeldByThisThread()) [[likely]] return InHeld(port);
  return InLocking(port);
}

void Machine::Out(std::uint16_t port, std::uint8_t value) {
  if (lock_.HeldByThisThread()) [[likely]] return OutHeld(port, value);
  OutLocking(port, value);
}

void Machine::InRepeated(std::uint16_t port, std::uint32_t count) {
  if (!lock_.HeldByThisThread()) {
    // Each read takes the lock for itself, as count In calls would: the clock driver may run
    // between two of them.
    for (std::uint32_t i = 0; i < count; ++i) InLocking(port);
    return;
  }
  PortDevice* device = Find(port);
  for (std::uint32_t i = 0; i < count; ++i) {
    AdvanceBus();
    std::uint8_t value;
    if (device == &oplPort_) {
      value = oplPort_.ReadPort(port);
    } else {
      value = device ? device->ReadPort(port) : 0xFF;
    }
    if (observer_) [[unlikely]] ObserveIn(port, value);
  }
}

std::uint8_t Machine::InLocking(std::uint16_t port) {
  std::lock_guard guard(lock_);
  return InHeld(port);
}

void Machine::OutLocking(std::uint16_t port, std::uint8_t value) {
  std::lock_guard guard(lock_);
  OutHeld(port, value);
}

std::uint8_t Machine::ObserveIn(std::uint16_t port, std::uint8_t value) {
  observer_->OnIn(port, value);
  return value;
}
void Machine::ObserveOut(std::uint16_t port, std::uint8_t value) { observer_->OnOut(port, value); }

void Machine::SetObserver(PortObserver* observer) {
  std::lock_guard guard(lock_);
  observer_ = observer;
}

void Machine::DisableInterrupts() {
  lock_.lock();
  if (interruptsEnabled_) {
    interruptsEnabled_ = false;
  } else {
    lock_.unlock();  // already disabled: CLI twice is CLI once
  }
}

void Machine::EnableInterrupts() {
  std::lock_guard guard(lock_);
  if (interruptsEnabled_ || inHandler_) return;
  interruptsEnabled_ = true;
  lock_.unlock();  // the hold taken by DisableInterrupts
  TryDeliver();
}

InterruptHandler Machine::GetVector(std::uint8_t number) const { return vectors_[number]; }

void Machine::SetVector(std::uint8_t number, InterruptHandler handler) {
  std::lock_guard guard(lock_);
  vectors_[number] = handler;
}

void Machine::BiosTimerHandler() { pc::Out(kPortPicCommand, kEndOfInterrupt); }

void Machine::TryDeliver() {
  if (!interruptsEnabled_ || inHandler_) return;
  if (!pic_.requestPending || (pic_.mask & 0x01) || pic_.inService) return;
  InterruptHandler handler = vectors_[kTimerVector];
  pic_.requestPending = false;
  pic_.inService = true;
  ++timerInterrupts_;
  // The handler runs as an interrupt does: interrupts disabled until its return.
  inHandler_ = true;
  interruptsEnabled_ = false;
  if (handler) handler();
  inHandler_ = false;
  interruptsEnabled_ = true;
}

void Machine::Run(std::uint32_t samples, std::int16_t* out) {
  std::lock_guard guard(lock_);
  std::array<std::int16_t, 512> scratch;
  while (samples > 0) {
    TryDeliver();
    std::uint64_t now = Now();
    if (pit_.nextTick <= now) {
      // OUT0 rises: the request is latched whether or not IRQ 0 is masked.
      pic_.requestPending = true;
      pit_.period = pit_.nextPeriod;
      pit_.nextTick += pit_.period;
      continue;
    }
    // Chip writes take effect from the first sample that starts at or after their bus time.
    std::uint64_t untilEvent = pit_.nextTick - now;
    if (opl_) {
      ApplyOplWritesDue(now);
      if (oplQueueCount_ > 0) untilEvent = std::min(untilEvent, oplQueue_[oplQueueHead_].time - now);
    }
    std::uint64_t untilTick = (untilEvent + kPitClocksPerSample - 1) / kPitClocksPerSample;
    auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(samples, untilTick));
    if (opl_ && chipUnheard_.load(std::memory_order_relaxed)) {
      opl_->Skip(n);
      if (out) {
        std::fill_n(out, n, std::int16_t{0});
        out += n;
      }
    } else if (opl_) {
      if (out) {
        opl_->Generate(out, n);
        out += n;
      } else {
        for (std::uint32_t done = 0; done < n;) {
          auto part = std::min<std::uint32_t>(n - done, scratch.size());
          opl_->Generate(scratch.data(), part);
          done += part;
        }
      }
    } else if (out) {
      std::fill_n(out, n, std::int16_t{0});
      out += n;
    }
    now = now + std::uint64_t{n} * kPitClocksPerSample;
    now_.store(now, std::memory_order_relaxed);
    busTime_ = std::max(busTime_, now);
    samples -= n;
  }
  TryDeliver();
}

void Machine::SetChipUnheard() {
  std::lock_guard guard(lock_);
  chipUnheard_.store(true, std::memory_order_relaxed);
}

std::uint64_t Machine::ClocksToNextTick() {
  std::lock_guard guard(lock_);
  const std::uint64_t now = Now();
  return pit_.nextTick > now ? pit_.nextTick - now : 0;
}

void Machine::RunMs(std::uint32_t ms) {
  // ms * 49716 / 1000 samples, the remainder kept so that long runs stay exact.
  std::uint64_t total = std::uint64_t{ms} * kSampleRate + msRemainder_;
  msRemainder_ = total % 1000;
  Run(static_cast<std::uint32_t>(total / 1000), nullptr);
}

bool Machine::PushKey(std::uint8_t character, std::uint8_t scan) {
  std::lock_guard guard(lock_);
  if (keyCount_ == kKeyBufferSize) return false;
  keys_[(keyHead_ + keyCount_) % kKeyBufferSize] = static_cast<std::uint16_t>(scan << 8 | character);
  ++keyCount_;
  return true;
}

bool Machine::KeyAvailable() {
  std::lock_guard guard(lock_);
  return keyCount_ > 0;
}

int Machine::KeysWaiting() {
  std::lock_guard guard(lock_);
  return keyCount_;
}

std::uint16_t Machine::PopKey() {
  std::lock_guard guard(lock_);
  if (keyCount_ == 0) return 0;
  std::uint16_t key = keys_[keyHead_];
  keyHead_ = (keyHead_ + 1) % kKeyBufferSize;
  --keyCount_;
  return key;
}

// ---- the program's view ----

namespace {
Machine* current = nullptr;
[[noreturn]] void NoMachine();
}

namespace {
[[gnu::noinline]] void NoMachine() { throw std::logic_error("no machine is current"); }
}  // namespace

Machine& Current() {
  if (!current) [[unlikely]] NoMachine();
  return *current;
}
void SetCurrent(Machine* machine) { current = machine; }

CurrentMachine::CurrentMachine(Machine& machine) : previous_(current) { current = &machine; }
CurrentMachine::~CurrentMachine() { current = previous_; }

std::uint8_t In(std::uint16_t port) { return Current().In(port); }
void InRepeated(std::uint16_t port, std::uint32_t count) { Current().InRepeated(port, count); }
void Out(std::uint16_t port, std::uint8_t value) { Current().Out(port, value); }
void DisableInterrupts() { Current().DisableInterrupts(); }
void EnableInterrupts() { Current().EnableInterrupts(); }
InterruptHandler GetVector(std::uint8_t number) { return Current().GetVector(number); }
void SetVector(std::uint8_t number, InterruptHandler handler) {
  Current().SetVector(number, handler);
}
std::uint8_t* TextMemory() { return Current().vga().text.data(); }

void Idle() {
  Machine& machine = Current();
  if (machine.host()) {
    machine.host()->Idle();
  } else {
    machine.RunMs(1);
  }
}

void PauseMs(std::uint32_t ms) {
  Machine& machine = Current();
  if (machine.host()) {
    machine.host()->Pause(ms);
  } else {
    machine.RunMs(ms);
  }
}

void StandardOutput(const char* text, std::uint32_t length) {
  Machine& machine = Current();
  if (machine.host()) {
    machine.host()->StandardOutput(std::string(text, length));
  } else {
    std::fwrite(text, 1, length, stdout);
  }
}

namespace bios {
void SetMode3() {
  Machine& machine = Current();
  std::lock_guard guard(machine.Lock());
  machine.vga().SetMode3(StandardFont());
}

void SetCursorShape(std::uint8_t startLine, std::uint8_t endLine) {
  Vga& vga = Current().vga();
  vga.crtc[kCrtcCursorStart] = startLine & 0x3F;
  vga.crtc[kCrtcCursorEnd] = endLine & 0x1F;
}

void SetCursorPosition(std::uint8_t column, std::uint8_t row) {
  Vga& vga = Current().vga();
  int offset = row * kColumns + column;
  vga.crtc[kCrtcCursorHigh] = static_cast<std::uint8_t>(offset >> 8);
  vga.crtc[kCrtcCursorLow] = static_cast<std::uint8_t>(offset & 0xFF);
}

void GetCursorPosition(std::uint8_t& column, std::uint8_t& row) {
  int offset = Current().vga().CursorOffset() % (kColumns * kRows);
  column = static_cast<std::uint8_t>(offset % kColumns);
  row = static_cast<std::uint8_t>(offset / kColumns);
}

void LoadUserFont(const std::uint8_t* glyphs, std::uint16_t count, std::uint16_t first,
                  std::uint8_t block, std::uint8_t bytesPerGlyph) {
  if (block != 0) return;  // only block 0 is shown in mode 3
  Vga& vga = Current().vga();
  for (int i = 0; i < count && first + i < 256; ++i) {
    std::uint8_t* glyph = vga.font.data() + (first + i) * kGlyphBytes;
    for (int row = 0; row < kGlyphBytes; ++row) {
      glyph[row] = row < bytesPerGlyph ? glyphs[i * bytesPerGlyph + row] : 0;
    }
  }
}

bool KeyAvailable() { return Current().KeyAvailable(); }

std::uint16_t ReadKey() {
  Machine& machine = Current();
  while (!machine.KeyAvailable()) Idle();
  return machine.PopKey();
}
}  // namespace bios

}  // namespace pc
