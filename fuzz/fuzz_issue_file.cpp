// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Arbitrary issue files through the line reader and DecodeLine: all ten articles loaded, as the
// text edition does. A load must never read outside its buffers, and every line stays within 80.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "assets/tables.h"
#include "issue/article.h"
#include "pc/machine.h"
#include "reader/program.h"
#include "shell/console.h"

namespace {

void EnterScratchDirectory() {
  static bool done = false;
  if (done) return;
  done = true;
  auto dir = std::filesystem::temp_directory_path() / ("vornakle-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterScratchDirectory();
  static pc::Machine machine;  // no host: what the program would print goes to stdout
  const pc::CurrentMachine current(machine);
  vornakle::ResetProgram();  // each input starts from a freshly loaded program
  vornakle::InitConsole();
  vornakle::SetStandardOutputEcho(false);
  if (std::FILE* file = std::fopen(vornakle::kIssueFileName, "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  try {
    for (int k = 1; k <= vornakle::kArticleCount; ++k) {
      vornakle::LoadArticle(k);
      for (int j = 1; j <= vornakle::Article(k).lineCount; ++j) {
        if (vornakle::lineBuffer[static_cast<std::size_t>(j)].length > 80) std::abort();
      }
    }
  } catch (const vornakle::ProgramEnd&) {
  }
  return 0;
}
