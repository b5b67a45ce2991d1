// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Scratch folders for the reader, sample issue files and program runs for the issue-data tests.
#include "issue_test_support.h"

#include "assets/tables.h"
#include "builder.h"
#include "issue/article.h"
#include "issue/issue_file.h"
#include "launch/run.h"
#include "reader/program.h"

namespace testsupport {

TempDir::TempDir() {
  // A file here is not the one an earlier test read, even where it has that one's inode again.
  vornakle::ResetIssueFile();
}

// Result is zero-based while articles count from 1: article 4 is element 3. Line counts come from
// Article(k), so the articles sit where the reader's table expects them.
std::vector<std::vector<std::string>> SampleArticles() {
  std::vector<std::vector<std::string>> articles;
  for (int k = 1; k <= vornakle::kArticleCount; ++k) {
    std::vector<std::string> lines;
    for (int j = 1; j <= vornakle::Article(k).lineCount; ++j) {
      lines.push_back("Article " + std::to_string(k) + " line " + std::to_string(j));
    }
    articles.push_back(lines);
  }
  return articles;
}

std::vector<std::uint8_t> MakeIssueFile(const std::vector<std::vector<std::string>>& articles) {
  std::vector<std::uint8_t> file;
  auto endLine = [&] {
    file.push_back(0x0D);
    file.push_back(0x0A);
  };
  // These lines are stored as plain text, because the reader passes over them without decoding.
  for (int i = 0; i < vornakle::kLeadingLines; ++i) {
    const std::string lead = "leading line " + std::to_string(i + 1);
    file.insert(file.end(), lead.begin(), lead.end());
    endLine();
  }
  // Sets the program's global key text, then derives lineKey from it; the order matters, and both
  // stay set after the return.
  vornakle::keyText.Assign(vornakle::kKeyText);
  vornakle::DeriveLineKey();
  for (const auto& article : articles) {
    for (std::size_t j = 0; j < article.size(); ++j) {
      std::vector<std::uint8_t> plain(article[j].begin(), article[j].end());
      std::vector<std::uint8_t> stored;
      std::string error;
      if (!issue::EncodeArticleLine(static_cast<std::int16_t>(j + 1), plain, stored, error)) {
        throw std::runtime_error("sample line cannot be stored: " + error);
      }
      file.insert(file.end(), stored.begin(), stored.end());
      endLine();
    }
  }
  // The reader ends the text at 1Ah, so this padding closes it right after the last article.
  // resize would also cut, so the text must fit below the tune offset.
  file.resize(vornakle::kTunePartOffset, 0x1A);
  file.resize(vornakle::kIssueFileSize, 0x00);
  return file;
}

RunResult RunProgram(const std::vector<std::string>& args, const std::string& keys,
                     bool oplPresent) {
  pc::MachineOptions options;
  options.oplPresent = oplPresent;
  // Declared before the host built on it, so it is destroyed after the host.
  pc::Machine machine(options);
  std::vector<host::BiosKey> script;
  std::string error;
  host::ParseKeyScript(keys, script, error);
  host::HeadlessHost host(machine, script, host::HeadlessHost::WhenScriptEnds::kEscape, false);
  std::vector<std::string> argvStrings = {"vornakle"};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<const char*> argv;
  // The pointers refer into argvStrings, which must not grow or change from here until the run
  // returns.
  for (const auto& a : argvStrings) argv.push_back(a.c_str());
  RunResult result;
  result.exitCode = launch::RunReader(machine, host, static_cast<int>(argv.size()), argv.data());
  result.standardOutput = host.standardOutput();
  // Copied out because the machine ends with this function.
  result.text.assign(machine.vga().text.begin(), machine.vga().text.end());
  return result;
}

}  // namespace testsupport
