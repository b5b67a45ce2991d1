// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk, the toolbox: builds the issue file and exports what is inside it.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>
#include <vector>

#include "command.h"
#include "files.h"
#include "platform/placed_file.h"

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

namespace {

// An interrupted vrk leaves no piece of an output behind: the hidden name it holds is removed,
// then it dies by the signal, so that whoever started it sees why it ended.
void OnEndSignal(int signal) {
  platform::RemoveTemporaryNames();
  ::raise(signal);  // the handler was reset to the default on entry and the signal not blocked
}

// A signal ignored when vrk started (nohup, a shell's background job) stays ignored.
void InstallEndSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = &OnEndSignal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace
}  // namespace vrk

int main(int argc, char** argv) {
  // A closed standard descriptor would be handed to the first file vrk opens, which would then
  // take its messages or be taken for standard output.
  if (platform::OpenClosedStandardDescriptors() < 0) return 127;
  vrk::InstallEndSignals();
  CLI::App app{"vrk: the Vornakle 00h toolbox (build the issue, export its music, screens and traces)"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "vrk " VORNAKLE_VERSION);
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
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vrk: out of memory\n");
    return 1;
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
