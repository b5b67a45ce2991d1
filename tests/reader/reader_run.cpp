// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The reader in a scratch directory: a headless host that stops when the script is used up.
#include "reader_run.h"

#include <cstdio>
#include <stdexcept>

#include "assets/tables.h"
#include "builder.h"
#include "host/headless/headless.h"
#include "host/common/keys.h"
#include "launch/run.h"
#include "support/scratch.h"

namespace vornakle::testing {
namespace {

// A module that plays nothing: one pattern of nine copies of track 0, which is one run of 64
// empty rows; the rest up to the tune's size is padding the player never reads.
std::vector<std::uint8_t> SilentModule(std::size_t size) {
  std::vector<std::uint8_t> module(size, 0);
  module[932] = 1;     // songLength
  module[933] = 0;     // lastPattern
  module[1090] = 1;    // trackCount, behind the 18-byte track table
  module[1094] = 0xC0; // track 0: 64 empty rows
  return module;
}

class ScriptedHost : public host::HeadlessHost {
 public:
  ScriptedHost(pc::Machine& machine, std::vector<host::BiosKey> script,
               std::function<void(std::size_t, pc::Machine&)> beforeKey)
      : HeadlessHost(machine, std::move(script), WhenScriptEnds::kStop, false),
        machine_(machine),
        beforeKey_(std::move(beforeKey)) {}

  void Idle() override {
    // The base feeds the next key only into an empty buffer: that is the moment the program
    // has used every earlier key.
    if (beforeKey_ && machine_.KeysWaiting() == 0 && keysFed() == announced_) {
      beforeKey_(announced_, machine_);
      ++announced_;
    }
    HeadlessHost::Idle();
  }

 private:
  pc::Machine& machine_;
  std::function<void(std::size_t, pc::Machine&)> beforeKey_;
  std::size_t announced_ = 0;
};

}  // namespace

std::string TestArticleLine(int k, int j) {
  char text[96];
  std::snprintf(text, sizeof text, "Article %02d line %03d", k, j);
  std::string line = text;
  // Every seventh line fills all 80 columns, so the right edge is seen too.
  if (j % 7 == 0) line.resize(80, '=');
  return line;
}

const std::vector<std::uint8_t>& TestIssueFile() {
  static const std::vector<std::uint8_t> file = [] {
    issue::IssueSources sources;
    const std::string lead = "Vornakle 00h test issue\nline 2\nline 3\nline 4\n";
    sources.leadText.assign(lead.begin(), lead.end());
    for (int k = 1; k <= kArticleCount; ++k) {
      std::string text;
      for (int j = 1; j <= Article(k).lineCount; ++j) text += TestArticleLine(k, j) + "\n";
      sources.articles.emplace_back(text.begin(), text.end());
      sources.articleNames.push_back("article " + std::to_string(k));
    }
    for (int n = 1; n <= kTuneCount; ++n) sources.modules.push_back(SilentModule(Tune(n).size));
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!issue::BuildIssue(sources, bytes, error)) throw std::runtime_error(error);
    return bytes;
  }();
  return file;
}

std::uint8_t ReaderResult::Char(int column, int row) const {
  return vga.text[static_cast<std::size_t>(2 * ((row - 1) * 80 + column - 1))];
}

std::uint8_t ReaderResult::Attr(int column, int row) const {
  return vga.text[static_cast<std::size_t>(2 * ((row - 1) * 80 + column - 1) + 1)];
}

std::string ReaderResult::Text(int column, int row, int count) const {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(Char(column + i, row));
  return text;
}

ReaderResult RunReader(const ReaderOptions& options) {
  std::vector<host::BiosKey> keys;
  std::string error;
  if (!host::ParseKeyScript(options.keys, keys, error)) throw std::invalid_argument(error);

  testsupport::WorkDir scratch;
  if (options.withIssueFile) scratch.Write(kIssueFileName, TestIssueFile());

  std::vector<const char*> argv{"vornakle"};
  for (const std::string& arg : options.args) argv.push_back(arg.c_str());

  pc::Machine machine;
  ScriptedHost headless(machine, keys, options.beforeKey);
  if (options.beforeStart) options.beforeStart(machine);

  ReaderResult result;
  try {
    result.exitCode =
        launch::RunReader(machine, headless, static_cast<int>(argv.size()), argv.data());
  } catch (const host::ScriptEnded&) {
    result.scriptEnded = true;
  }
  result.vga = machine.vga();
  result.savedMenu = savedMenu;
  result.standardOutput = headless.standardOutput();
  result.timerInterrupts = machine.TimerInterrupts();
  machine.SetObserver(nullptr);
  return result;
}

}  // namespace vornakle::testing
