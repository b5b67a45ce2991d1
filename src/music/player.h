// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The player's hardware layer and its program-wide variables: OPL2 register writes with the
// chip's delays, the chip probe and reset, starting and stopping the 50 Hz timer interrupt.
#pragma once
#include <cstdint>

#include "music/module.h"
#include "music/player_state.h"
#include "pc/pc.h"

namespace vornakle {

// Player variables outside the work area: one set for the whole program, since one tune plays
// at a time. All hold 0 when the program starts.
extern std::uint8_t oplPresent;               // 1 once OplReset has found the chip; never cleared
extern pc::InterruptHandler oldTimerVector;   // the INT 8 vector found by the last PlayerStart
extern Module moduleRef;                      // the module of the running tune
extern PlayerState* stateRef;                 // the work area of the running tune
extern std::uint8_t noTimer;                  // 1 = the last PlayerStart left the timer alone
extern std::uint8_t jumpPending;              // a jump was asked for on the current row
extern std::uint8_t jumpRow;
extern std::uint8_t jumpOrder;
// The player's copy of OPL2 register BDh (bits 7 and 6: tremolo and vibrato depth). Kept from
// tune to tune, while the chip reset at each tune start clears the register itself.
extern std::uint8_t depthFlags;

// Timer counts written to port 40h.
inline constexpr std::uint16_t kPlayerTimerCount = 23863;  // 5D37h: about 50 ticks a second
inline constexpr std::uint16_t kStoppedTimerCount = 65535;  // FFFFh, not the BIOS's 0 (65536)

// Writes OPL2 register reg: index to 388h, six status reads, value to 389h, 22 status reads.
void WriteOpl(std::uint8_t reg, std::uint8_t value);
// Probes for the chip; when it answers, marks it present and writes every register silent.
void OplReset();
// Resets the chip, prepares the work area and, unless noTimerMode is 1, installs TimerHandler on
// INT 8 and sets the timer to kPlayerTimerCount. Not to be called while the handler is installed.
void PlayerStart(const Module& module, PlayerState* state, std::uint8_t noTimerMode);
// Puts the timer and INT 8 back (unless started with noTimerMode 1) and silences the chip.
void PlayerStop();
// The INT 8 entry while a tune plays: one PlayerTick, then the end-of-interrupt.
void TimerHandler();
// Writes a count to the timer's channel 0, low byte then high byte, without a mode command.
void WriteTimerCount(std::uint16_t count);

}  // namespace vornakle
