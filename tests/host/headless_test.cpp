// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The headless host: scripted keys into an empty buffer, virtual time, collected output.
#include <gtest/gtest.h>

#include "host/headless/headless.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace host {
namespace {

// Scripts drive the headless host here through the same calls a program makes. A BIOS read that
// finds no key lets the host feed the next scripted one, and pauses and standard output go through
// the machine to the host as well. Each test makes its own host, attaches it with SetHost and
// detaches it at the end, because that local host is destroyed before the fixture's machine.
class Headless : public testing::Test {
 protected:
  pc::Machine machine;
  pc::CurrentMachine current{machine};
};

TEST_F(Headless, FeedsTheScriptOneKeyAtATimeThenEscape) {
  HeadlessHost host(machine, {{0, 80}, {13, 0x1C}}, HeadlessHost::WhenScriptEnds::kEscape, false);
  machine.SetHost(&host);
  EXPECT_EQ(pc::bios::ReadKey(), 0x5000);
  // The first Idle puts Enter into the buffer that the read above emptied.
  host.Idle();
  host.Idle();  // the buffer is not empty: nothing more is fed
  EXPECT_EQ(machine.KeysWaiting(), 1);
  EXPECT_EQ(pc::bios::ReadKey(), 0x1C0D);
  EXPECT_EQ(pc::bios::ReadKey(), 0x011B);
  EXPECT_EQ(pc::bios::ReadKey(), 0x011B);
  // Two Escapes were read after the script ran out, yet only the script's own two keys count.
  EXPECT_EQ(host.keysFed(), 2u);
  machine.SetHost(nullptr);
}

TEST_F(Headless, CanStopWhereTheScriptEnds) {
  HeadlessHost host(machine, {{27, 1}}, HeadlessHost::WhenScriptEnds::kStop, false);
  machine.SetHost(&host);
  EXPECT_EQ(pc::bios::ReadKey(), 0x011B);
  // The Escape before this came from the script itself; kStop adds none, so the next read throws.
  EXPECT_THROW(pc::bios::ReadKey(), ScriptEnded);
  machine.SetHost(nullptr);
}

TEST_F(Headless, TimeIsVirtualAndExact) {
  HeadlessHost host(machine, {}, HeadlessHost::WhenScriptEnds::kEscape, false);
  machine.SetHost(&host);
  const std::uint64_t start = machine.Now();
  for (int i = 0; i < 400; ++i) pc::PauseMs(1);
  // Multiplying by 400 before dividing by 1000 keeps the fraction of a sample that each
  // millisecond would otherwise lose.
  EXPECT_EQ((machine.Now() - start) / pc::kPitClocksPerSample, 400u * pc::kSampleRate / 1000);
  machine.SetHost(nullptr);
}

TEST_F(Headless, CollectsStandardOutput) {
  HeadlessHost host(machine, {}, HeadlessHost::WhenScriptEnds::kEscape, false);
  machine.SetHost(&host);
  pc::StandardOutput("Vornakle 00h\n", 13);
  pc::StandardOutput("bye...\n", 7);
  EXPECT_EQ(host.standardOutput(), "Vornakle 00h\nbye...\n");
  machine.SetHost(nullptr);
}

}  // namespace
}  // namespace host
