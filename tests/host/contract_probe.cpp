// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// A stand-in program for the host contract suite (tests/e2e/host_contract_e2e_test.cpp): it runs
// one scenario through the host it names and writes what it saw, as "name=value" lines, into a
// results file (standard output may be the host's terminal).
//   host_contract_probe HOST SCENARIO RESULTS
// Built for the browser (scripts/build-web.sh), it runs on the page in place of the reader,
// through the browser host: the scenario comes from the page's address (?probe=SCENARIO, with
// ?n for no music as the page has it), and what it saw goes to the page's window.vornakleProbe
// (tests/web/contract.test.mjs): `lines`, the "name=value" lines; `files`, the text of what the
// native probe writes beside its results file; `sent`, set by the test in place of RESULTS.sent.
// Scenarios:
//   idle      20 Idles with the interrupts off: how far the machine's clock ran meanwhile, and
//             how long they took; how far it ran, and how long it was, since the host was made
//   pauses    300 pauses of a millisecond: how long they took, in real and machine time
//   keys      pauses until the file RESULTS.sent exists (the test sends keys meanwhile), then
//             says how many keys wait in the BIOS buffer, and how many come in once it has
//             read them all
//   end       reads keys until it has had three Escapes (the test asks the host for the end)
//   finish    writes a line to standard output while the host runs, then Finish twice
//   picture   a known screen: a screenshot and a copy of its text through the host's own
//             actions, then reads keys until Escape (a clipboard lives as long as its owner)
// The line "ready=1" says the scenario has begun and the host is up.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "host/common/core.h"
#include "host/common/host.h"
#include "host/common/picture.h"
#include "host/common/screen_text.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/ports.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "host/web/web_host.h"

extern "C" void vk_end(int exitCode);

EM_JS(void, probe_keep, (const char* name, const char* text), {
  const probe = globalThis.vornakleProbe || (globalThis.vornakleProbe = {lines : [], files : {}});
  if (UTF8ToString(name) === "") {
    probe.lines.push(UTF8ToString(text));
  } else {
    probe.files[UTF8ToString(name)] = UTF8ToString(text);
  }
});
EM_JS(int, probe_sent, (), { return globalThis.vornakleProbe && globalThis.vornakleProbe.sent ? 1 : 0; });
EM_JS(void, probe_scenario, (char* buffer, int size), {
  stringToUTF8(new URLSearchParams(location.search).get("probe") || "", buffer, size);
});
#endif

namespace {

std::string resultsPath;

void Say(const std::string& name, const std::string& value) {
#ifdef __EMSCRIPTEN__
  probe_keep("", (name + '=' + value).c_str());
#else
  std::ofstream out(resultsPath, std::ios::app);
  out << name << '=' << value << '\n';
#endif
}

// What the native probe writes into the file RESULTS.suffix.
void Keep(const std::string& suffix, const std::string& text) {
#ifdef __EMSCRIPTEN__
  probe_keep(suffix.c_str(), text.c_str());
#else
  std::ofstream(resultsPath + "." + suffix, std::ios::binary) << text;
#endif
}

// Whether the test has said that it sent its keys.
bool Sent() {
#ifdef __EMSCRIPTEN__
  return probe_sent() != 0;
#else
  return std::filesystem::exists(resultsPath + ".sent");
#endif
}

std::string Milliseconds(std::chrono::steady_clock::duration took) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
}

// Machine time between two readings of its clock, in milliseconds.
std::string MachineMs(std::uint64_t from, std::uint64_t to) {
  return std::to_string(static_cast<double>(to - from) * 1000.0 / pc::kPitHz);
}

// A screen that looks the same at every frame: no blinking cell, the cursor off; CP437 codes
// beyond ASCII, so the copied text is UTF-8 of several lengths.
void DrawScreen() {
  std::uint8_t* text = pc::TextMemory();
  for (int i = 0; i < 2000; ++i) {
    text[2 * i] = ' ';
    text[2 * i + 1] = static_cast<std::uint8_t>(0x10 + i % 7);
  }
  const std::string_view lines[] = {"HOST CONTRACT", "\x8E\x99\x9A \xB0\xB1\xB2\xDB \xC9\xCD\xBB \x01\x02\x03 \xE1\xE3\xE6",
                                    "the same bytes from every host"};
  for (int row = 0; row < 3; ++row) {
    for (std::size_t column = 0; column < lines[row].size(); ++column) {
      std::uint8_t* cell = text + 2 * ((2 * row + 1) * 80 + static_cast<int>(column) + 4);
      cell[0] = static_cast<std::uint8_t>(lines[row][column]);
      cell[1] = 0x1E;
    }
  }
  pc::Out(pc::kPortCrtcIndex, pc::kCrtcCursorStart);
  pc::Out(pc::kPortCrtcData, 0x20);  // cursor off
}

int ReadUntilEscapes(int wanted) {
  int escapes = 0;
  int others = 0;
  while (escapes < wanted) {
    if (pc::bios::ReadKey() == 0x011B) {
      ++escapes;
    } else {
      ++others;
    }
  }
  return others;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  char scenarioName[32];
  probe_scenario(scenarioName, sizeof scenarioName);
  const std::string scenario = scenarioName;
  pc::Machine machine;
  const pc::CurrentMachine current(machine);
  const auto made = std::chrono::steady_clock::now();
  host::WebHost::Options options;
  options.sound = !(argc > 1 && std::strcmp(argv[1], "-n") == 0);
  std::unique_ptr<host::HostBase> host = std::make_unique<host::WebHost>(machine, options);
#else
  if (argc != 4) {
    std::fprintf(stderr, "usage: host_contract_probe HOST SCENARIO RESULTS\n");
    return 2;
  }
  const std::string name = argv[1];
  const std::string scenario = argv[2];
  resultsPath = argv[3];
  const host::HostKind* kind = nullptr;
  for (const host::HostKind& k : host::HostKinds()) {
    if (name == k.name) kind = &k;
  }
  if (!kind) {
    Say("unavailable", "no host named " + name);
    return 0;
  }
  const host::HostVerdict verdict = kind->possible();
  if (!verdict.possible) {
    Say("unavailable", verdict.why);
    return 0;
  }
  pc::Machine machine;
  const pc::CurrentMachine current(machine);
  const auto made = std::chrono::steady_clock::now();
  std::unique_ptr<host::HostBase> host = kind->make(machine, {});
#endif
  auto* core = dynamic_cast<host::HostCore*>(host.get());
  machine.SetHost(host.get());
  DrawScreen();
  try {
    pc::PauseMs(1);  // the host starts at its first wait
    Say("ready", "1");
    if (scenario == "idle") {
      pc::DisableInterrupts();
      const std::uint64_t before = machine.Now();
      const auto started = std::chrono::steady_clock::now();
      for (int i = 0; i < 20; ++i) pc::Idle();
      const std::uint64_t after = machine.Now();
      const auto took = std::chrono::steady_clock::now() - started;
      pc::EnableInterrupts();
      Say("idle_machine_ms", MachineMs(before, after));
      Say("idle_real_ms", Milliseconds(took));
      // And since the host was made, when its clock began.
      Say("machine_ms", MachineMs(0, after));
      Say("real_ms", Milliseconds(std::chrono::steady_clock::now() - made));
    } else if (scenario == "pauses") {
      // Longer than a pause's continuation: the run is one of its own.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const std::uint64_t before = machine.Now();
      const auto started = std::chrono::steady_clock::now();
      for (int i = 0; i < 300; ++i) pc::PauseMs(1);
      const auto took = std::chrono::steady_clock::now() - started;
      Say("pause_real_ms", Milliseconds(took));
      Say("pause_machine_ms", MachineMs(before, machine.Now()));
    } else if (scenario == "keys") {
      for (int i = 0; i < 400 && !Sent(); ++i) pc::PauseMs(50);
      pc::PauseMs(300);  // what the host had not yet taken
      Say("keys_waiting", std::to_string(machine.KeysWaiting()));
      // The buffer emptied: a host that kept the dropped keys would let them in now.
      for (int waiting = machine.KeysWaiting(); waiting > 0; --waiting) pc::bios::ReadKey();
      pc::PauseMs(300);
      Say("keys_later", std::to_string(machine.KeysWaiting()));
    } else if (scenario == "end") {
      Say("others", std::to_string(ReadUntilEscapes(3)));
    } else if (scenario == "finish") {
      pc::StandardOutput("held output\n", 12);
      pc::PauseMs(20);
      host->Finish();
      host->Finish();
      Say("finished", "2");
    } else if (scenario == "picture") {
      pc::PauseMs(50);
      if (core) {
        core->Do(host::HostAction::kScreenshot);
        core->Do(host::HostAction::kCopyText);
      }
      pc::Vga vga;
      host::CopyPicture(machine, vga);
      Keep("text", host::ScreenTextUtf8(vga));
      Say("acted", core ? "1" : "0");
      ReadUntilEscapes(1);
    } else {
      Say("error", "no scenario " + scenario);
    }
  } catch (const host::HostUnusable& unusable) {
    host->Finish();
    return unusable.exitCode;
  }
  host->Finish();
  machine.SetHost(nullptr);
  Say("exit", "0");
#ifdef __EMSCRIPTEN__
  vk_end(0);  // the page's end of a run
#endif
  return 0;
}
