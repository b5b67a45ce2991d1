// vrk trace and vrk trace-module: every register write and timer count of the player, tick by
// tick, from PlayerStart through N timer interrupts to PlayerStop.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assets/tables.h"
#include "command.h"
#include "tune_source.h"
#include "music/player.h"
#include "pc/machine.h"
#include "pc/ports.h"

namespace {

using vrk::Bytes;
using vrk::ReadFile;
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

void Trace(const Bytes& module, std::uint64_t ticks) {
  if (module.size() > 0xFFFF) throw vrk::Failure{"a module holds at most 65535 bytes"};
  pc::Machine machine;  // with the chip
  pc::SetCurrent(&machine);
  TracePrinter printer(machine);
  machine.SetObserver(&printer);
  vornakle::PlayerState state;
  const vornakle::Module view{module.data(), static_cast<std::uint16_t>(module.size())};
  vornakle::PlayerStart(view, &state, 0);
  // Every count the player writes is at least 9395 clocks (391 samples): a step of 64 samples
  // never holds two interrupts, so the run stops right after interrupt N.
  while (machine.TimerInterrupts() < ticks) machine.Run(64, nullptr);
  vornakle::PlayerStop();
  machine.SetObserver(nullptr);
  pc::SetCurrent(nullptr);
  std::fflush(stdout);
}

struct IssueOptions {
  std::string issue;
  int tune = 6;
  std::uint64_t ticks = 0;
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
      ->check(CLI::Range(1, vornakle::kTuneCount));
  command->add_option("--ticks", options.ticks, "timer interrupts to run")->required();
  command->callback([] { Trace(TuneFromIssue(options.issue, options.tune), options.ticks); });
}

void SetupTraceModule(CLI::App& app) {
  static ModuleOptions options;
  CLI::App* command = app.add_subcommand(
      "trace-module", "Print every register write and timer count of the player for a module");
  command->add_option("FILE", options.module, "the module (as compile-tune writes it)")
      ->required();
  command->add_option("--ticks", options.ticks, "timer interrupts to run")->required();
  command->callback([] { Trace(ReadFile(options.module), options.ticks); });
}

}  // namespace

VRK_COMMAND(SetupTrace);
VRK_COMMAND(SetupTraceModule);
