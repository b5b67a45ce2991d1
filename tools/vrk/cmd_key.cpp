// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk key: the line-scrambling key, a constant of the file format.
#include <cstdio>

#include "command.h"
#include "issue/article.h"

namespace {

void Setup(CLI::App& app) {
  CLI::App* command = app.add_subcommand("key", "Print the key the article lines are scrambled with");
  command->callback([] {
    std::printf("keyText: %s\n", vornakle::kKeyText);
    std::printf("start: 0x%08X\n", static_cast<unsigned>(vornakle::kKeyStart));
  });
}

VRK_COMMAND(Setup);

}  // namespace
