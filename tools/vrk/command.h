// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk's command registry: each command lives in its own file and registers a setup function
// that adds its subcommand to the CLI11 application.
#pragma once
#include <CLI/CLI.hpp>

#include <string>

namespace vrk {

using SetupFunction = void (*)(CLI::App& app);

// Adds a command; used through VRK_COMMAND at namespace scope in the command's file.
int RegisterCommand(SetupFunction setup);

// The exit code that vrk ends with once the chosen command has run.
void SetExitCode(int code);

// A failure that ends vrk with the message on standard error and the given exit code.
struct Failure {
  std::string message;
  int exitCode = 1;
};

}  // namespace vrk

#define VRK_CONCAT_INNER(a, b) a##b
#define VRK_CONCAT(a, b) VRK_CONCAT_INNER(a, b)
#define VRK_COMMAND(setup) \
  [[maybe_unused]] static const int VRK_CONCAT(vrkCommand, __LINE__) = ::vrk::RegisterCommand(setup)
