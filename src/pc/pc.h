// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The program's view of the emulated PC: byte ports, the interrupt flag, interrupt vectors,
// colour text memory, the BIOS services. Every call acts on the machine made current by main.
#pragma once
#include <cstdint>

namespace pc {

class Machine;

// The machine the program runs on; set by whoever builds it (main, a test, vrk).
Machine& Current();
void SetCurrent(Machine* machine);

std::uint8_t In(std::uint16_t port);
void Out(std::uint16_t port, std::uint8_t value);
// count reads of port whose values are not used (a delay loop of IN instructions): exactly
// count In(port) calls, each with its bus time, only cheaper.
void InRepeated(std::uint16_t port, std::uint32_t count);

// The CPU's interrupt flag. While interrupts are disabled no interrupt is delivered; the clock
// driver waits, so a port sequence inside them is never interleaved with a timer tick.
void DisableInterrupts();
void EnableInterrupts();

// Interrupt vectors as DOS INT 21h functions 35h and 25h see them.
using InterruptHandler = void (*)();
InterruptHandler GetVector(std::uint8_t number);
void SetVector(std::uint8_t number, InterruptHandler handler);

// Colour text memory at B800:0000: 80 x 25 cells of (character, attribute), 4000 bytes.
std::uint8_t* TextMemory();

namespace bios {
// INT 10h AX=0003h: 80 x 25 colour text, cleared in 07h, standard font, palette and DAC, the
// cursor visible in its standard shape at the top-left.
void SetMode3();
// INT 10h AH=01h: CH = start, CL = end; bit 5 of the start hides the cursor.
void SetCursorShape(std::uint8_t startLine, std::uint8_t endLine);
// INT 10h AH=02h, page 0: column and row counted from 0.
void SetCursorPosition(std::uint8_t column, std::uint8_t row);
// INT 10h AH=03h, page 0.
void GetCursorPosition(std::uint8_t& column, std::uint8_t& row);
// INT 10h AX=1100h: load count glyphs of bytesPerGlyph bytes for codes first.. into block.
void LoadUserFont(const std::uint8_t* glyphs, std::uint16_t count, std::uint16_t first,
                  std::uint8_t block, std::uint8_t bytesPerGlyph);
// INT 16h AH=01h: a keystroke waits (the host is not asked to wait).
bool KeyAvailable();
// INT 16h AH=00h: the next keystroke as scan << 8 | character; blocks in the host until one comes.
std::uint16_t ReadKey();
}  // namespace bios

// Asks the host to wait for an event (it takes input and presents a picture when one is due;
// pc::Host::Idle).
void Idle();
// Waits ms milliseconds of machine time as the host keeps it (real or virtual).
void PauseMs(std::uint32_t ms);
// Text the program writes outside the reader screen, for the user's standard output.
void StandardOutput(const char* text, std::uint32_t length);

}  // namespace pc
