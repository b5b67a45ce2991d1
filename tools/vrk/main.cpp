// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk, the toolbox: builds the issue file and exports what is inside it.
#include <cstdio>
#include <exception>
#include <vector>

#include "command.h"
#include "files.h"

namespace vrk {
namespace {
std::vector<SetupFunction>& Registry() {
  static std::vector<SetupFunction> registry;
  return registry;
}
int exitCode = 0;
}  // namespace

int RegisterCommand(SetupFunction setup) {
  Registry().push_back(setup);
  return static_cast<int>(Registry().size());
}

void SetExitCode(int code) { exitCode = code; }
}  // namespace vrk

int main(int argc, char** argv) {
  CLI::App app{"vrk: the Vornakle 00h toolbox (build the issue, export its music, screens and traces)"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "vrk 0.1");
  for (vrk::SetupFunction setup : vrk::Registry()) setup(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  } catch (const vrk::Failure& failure) {
    std::fprintf(stderr, "vrk: %s\n", failure.message.c_str());
    return failure.exitCode;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vrk: %s\n", e.what());
    return 1;
  }
  // What went to standard output counts as written only once it has reached it.
  try {
    vrk_io::FinishStandardOutput();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vrk: %s\n", e.what());
    return 1;
  }
  return vrk::exitCode;
}
