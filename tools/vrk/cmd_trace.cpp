// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk trace and vrk trace-module: every register write and timer count of the player, tick by
// tick, from PlayerStart through N timer interrupts to PlayerStop.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/tables.h"
#include "command.h"
#include "files.h"
#include "music/play/module_player.h"
#include "options.h"
#include "platform/quote.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "reader/program.h"
#include "reader/tune_slot.h"
#include "tune_source.h"

namespace {

using vrk::Bytes;
using vrk::TuneFromIssue;

// Prints the trace lines as the accesses happen: writes to 389h with the register last written
// to 388h, and each count once its high byte reaches 40h.
class TracePrinter : public pc::PortObserver {
 public:
  explicit TracePrinter(const pc::Machine& machine) : machine_(machine) {}
  void OnOut(std::uint16_t port, std::uint8_t value) override {
    if (port == pc::kPortOplIndex) {
      index_ = value;
    } else if (port == pc::kPortOplData) {
      std::printf("T %llu W %02X %02X\n", Tick(), index_, value);
    } else if (port == pc::kPortPitCounter0) {
      if (!highByteNext_) {
        lowByte_ = value;
        highByteNext_ = true;
      } else {
        highByteNext_ = false;
        std::printf("T %llu PIT %u\n", Tick(), static_cast<unsigned>(value << 8 | lowByte_));
      }
    }
  }
  void OnIn(std::uint16_t, std::uint8_t) override {}

 private:
  unsigned long long Tick() const { return machine_.TimerInterrupts(); }
  const pc::Machine& machine_;
  std::uint8_t index_ = 0;
  std::uint8_t lowByte_ = 0;
  bool highByteNext_ = false;
};

// 24 hours of ticks at 50 Hz.
constexpr std::uint64_t kMaxTicks = 4320000;

// Runs until timer interrupt `tick` has been delivered, 64 ticks at a time: a failed write to
// standard output ends the run early.
void RunToTick(play::ModulePlayer& player, std::uint64_t tick) {
  for (std::uint64_t done = player.Machine().TimerInterrupts(); done < tick;) {
    done = std::min<std::uint64_t>(tick, (done | 0x3F) + 1);
    player.RunToTick(done);
    vrk_io::CheckStandardOutput();
  }
}

void Trace(const Bytes& module, std::uint64_t ticks) {
  play::ModulePlayer player;  // with the chip
  TracePrinter printer(player.Machine());
  player.Observe(&printer);
  player.Start(module, 0);
  RunToTick(player, ticks);
  player.Stop();
  vrk_io::CheckStandardOutput();
}

struct Switch {
  std::uint64_t tick = 0;
  int tune = 0;
};

// "TICK:K" with TICK in 0..kMaxTicks and K a tune number.
bool ParseSwitch(const std::string& text, Switch& result) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  std::uint64_t tune = 0;
  if (!vrk::ParseWholeNumber(text.substr(0, colon), kMaxTicks, result.tick) ||
      !vrk::ParseWholeNumber(text.substr(colon + 1), vornakle::kTuneCount, tune) || tune < 1) {
    return false;
  }
  result.tune = static_cast<int>(tune);
  return true;
}

// The issue file reached as the program reaches it: by its bare name in the current directory.
// A fresh folder holds a link of that name to the file for the length of the run.
class IssueFolder {
 public:
  explicit IssueFolder(const std::string& issue) {
    const std::filesystem::path target = std::filesystem::absolute(issue);
    std::string pattern = (std::filesystem::temp_directory_path() / "vrk-trace-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw vrk::Failure{"cannot make a folder for the trace"};
    folder_ = pattern;
    back_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::error_code error;
    std::filesystem::create_symlink(target, folder_ / vornakle::kIssueFileName, error);
    if (back_ < 0 || error || ::chdir(folder_.c_str()) != 0) {
      Remove();
      throw vrk::Failure{"cannot make a folder for the trace"};
    }
  }
  ~IssueFolder() {
    if (back_ >= 0 && ::fchdir(back_) != 0) std::perror("vrk: cannot go back to the folder");
    Remove();
  }
  IssueFolder(const IssueFolder&) = delete;
  IssueFolder& operator=(const IssueFolder&) = delete;

 private:
  void Remove() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    if (back_ >= 0) ::close(back_);
    back_ = -1;
  }
  std::filesystem::path folder_;
  int back_ = -1;
};

// The trace of the reader's music as it plays with F3 pressed after the given ticks: tune `first`
// started as at start-up, and at each switch what F3 does (the old tune stopped, the next one's
// title shown, the next one started), all from the program's own tune slot.
void TraceWithSwitches(const std::string& issue, int first, std::uint64_t ticks,
                       std::vector<Switch> switches) {
  // Every tune named must be in the file: refused here with a clear message, not in mid-trace.
  TuneFromIssue(issue, first);
  for (const Switch& s : switches) TuneFromIssue(issue, s.tune);
  std::stable_sort(switches.begin(), switches.end(),
                   [](const Switch& a, const Switch& b) { return a.tick < b.tick; });
  IssueFolder folder(issue);
  // The machine alone: the program's own tune slot starts and stops the player on it.
  play::ModulePlayer player;
  TracePrinter printer(player.Machine());
  player.Observe(&printer);
  try {
    vornakle::currentTune = first;
    vornakle::StartTune(first);
    vornakle::musicOn = 1;
    for (const Switch& s : switches) {
      RunToTick(player, s.tick);
      vornakle::currentTune = s.tune;
      vornakle::SwitchTune(s.tune);
    }
    RunToTick(player, ticks);
    vornakle::StopMusic();
  } catch (const vornakle::ProgramEnd&) {
    throw vrk::Failure{platform::QuoteName(issue) + ": a tune could not be read"};
  }
  vrk_io::CheckStandardOutput();
}

struct IssueOptions {
  std::string issue;
  int tune = 6;
  std::uint64_t ticks = 0;
  std::vector<std::string> switches;
};

struct ModuleOptions {
  std::string module;
  std::uint64_t ticks = 0;
};

void SetupTrace(CLI::App& app) {
  static IssueOptions options;
  CLI::App* command = app.add_subcommand(
      "trace", "Print every register write and timer count of the player for a tune");
  command->add_option("ISSUE", options.issue, "the issue file (m-vrk00h.dat)")->required();
  command->add_option("--tune", options.tune, "tune number 1..7")
      ->required()
      ->check(vrk::WholeNumber(1, vornakle::kTuneCount));
  command->add_option("--ticks", options.ticks, "timer interrupts to run")
      ->required()
      ->check(vrk::WholeNumber(0, kMaxTicks));
  const std::string range = "TICK from 0 to " + std::to_string(kMaxTicks) + " and K from 1 to " +
                            std::to_string(vornakle::kTuneCount);
  command
      ->add_option("--switch", options.switches,
                   "TICK:K: after timer interrupt TICK, switch to tune K as F3 does (repeatable)")
      ->check(CLI::Validator(
          [range](std::string& text) -> std::string {
            Switch s;
            return ParseSwitch(text, s) ? std::string() : "must be TICK:K with " + range + ", not " + platform::Quote(text);
          },
          "TICK:K"));
  command->callback([] {
    if (options.switches.empty()) {
      Trace(TuneFromIssue(options.issue, options.tune), options.ticks);
      return;
    }
    std::vector<Switch> switches;
    for (const std::string& text : options.switches) {
      Switch s;
      ParseSwitch(text, s);
      if (s.tick > options.ticks) {
        throw vrk::Failure{"--switch " + text + ": tick " + std::to_string(s.tick) +
                           " comes after the last tick traced (--ticks " +
                           std::to_string(options.ticks) + ")"};
      }
      switches.push_back(s);
    }
    TraceWithSwitches(options.issue, options.tune, options.ticks, switches);
  });
}

void SetupTraceModule(CLI::App& app) {
  static ModuleOptions options;
  CLI::App* command = app.add_subcommand(
      "trace-module", "Print every register write and timer count of the player for a module");
  command->add_option("FILE", options.module, "the module (as compile-tune writes it)")
      ->required();
  command->add_option("--ticks", options.ticks, "timer interrupts to run")
      ->required()
      ->check(vrk::WholeNumber(0, kMaxTicks));
  command->callback([] { Trace(vrk::ReadModule(options.module), options.ticks); });
}

}  // namespace

VRK_COMMAND(SetupTrace);
VRK_COMMAND(SetupTraceModule);
