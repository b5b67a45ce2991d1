// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// A device on the emulated PC's I/O bus: it owns the ports it registers with the machine.
#pragma once
#include <cstdint>

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t ReadPort(std::uint16_t port) = 0;
  virtual void WritePort(std::uint16_t port, std::uint8_t value) = 0;
};

// Sees every port access, in order, with the machine clock (PIT clocks) at the time; used by
// recordings and traces.
class PortObserver {
 public:
  virtual ~PortObserver() = default;
  virtual void OnOut(std::uint16_t port, std::uint8_t value) = 0;
  virtual void OnIn(std::uint16_t port, std::uint8_t value) = 0;
};

}  // namespace pc
