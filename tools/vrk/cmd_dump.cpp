// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk dump: prints a packed module in the text tune format, which compile-tune reads back.

#include "command.h"
#include "platform/quote.h"
#include "compiler.h"
#include "files.h"

namespace {

// Decodes a packed module into text in memory and only then opens the output; Setup ties the
// command line to one shared Options, which the callback passes to Run.
struct Options {
  std::string module;
  std::string output;
};

void Run(const Options& options) {
  const std::vector<std::uint8_t> bytes =
      vrk_io::ReadInput(options.module, vrk_io::kMaxModuleBytes, "a module");
  std::string text;
  std::string error;
  // A module that DumpTune refuses ends the command here, before the output is opened, so an
  // existing -o file is left alone.
  if (!tune::DumpTune(bytes, text, error)) throw vrk::Failure{platform::QuoteName(options.module) + ": " + error};
  vrk_io::OutputFile out(options.output.empty() ? "-" : options.output);
  out.Write(text);
  out.Commit();
}

void Setup(CLI::App& app) {
  static Options options;
  CLI::App* command =
      app.add_subcommand("dump", "Print a tune module in the text tune format");
  command->add_option("FILE", options.module, "the module (as compile-tune writes it)")->required();
  command->add_option("-o", options.output, "write the text here instead of standard output");
  command->callback([] { Run(options); });
}

}  // namespace

VRK_COMMAND(Setup);
