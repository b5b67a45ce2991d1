// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk compile-tune: turns a tune source (the text tune format) into a packed module of the exact
// size its tune number asks for.
#include <filesystem>
#include <regex>

#include "assets/tables.h"
#include "command.h"
#include "platform/quote.h"
#include "compiler.h"
#include "files.h"
#include "options.h"

namespace {

struct Options {
  std::string source;
  std::string output;
  // 0 means that --size was not given; the check in Setup refuses 0 from the user, so the two
  // cannot be confused.
  std::size_t size = 0;
};

void Run(const Options& options) {
  const std::vector<std::uint8_t> bytes =
      vrk_io::ReadInput(options.source, vrk_io::kMaxTuneSourceBytes, "a tune source");
  const std::string text(bytes.begin(), bytes.end());

  std::size_t size = options.size;
  // --size wins over the name. Without it, 2-x.tune gives '2' - '0' = 2 and so the size of tune 2.
  // A name that does not fit is refused here, where check-tune would go on without padding.
  if (size == 0) {
    // N-name.tune is tune N of the issue.
    static const std::regex kTuneName{R"(([1-7])-[^/]*\.tune)"};
    std::smatch match;
    // match holds iterators into name, so name must stay alive while match[1] is read.
    const std::string name = std::filesystem::path(options.source).filename().string();
    if (std::regex_match(name, match, kTuneName))
      size = vornakle::Tune(match[1].str()[0] - '0').size;
    else
      throw vrk::Failure{platform::QuoteName(options.source) +
                         ": the tune number comes from a name like 1-ignition.tune; give "
                         "--size N for any other name"};
  }

  std::vector<std::uint8_t> module;
  std::string error;
  if (!tune::CompileTune(text, options.source, size, module, error)) throw vrk::Failure{error};
  // Created only after the compile has succeeded, so a source with errors ends the command before
  // the output is touched.
  vrk_io::OutputFile out(options.output);
  out.Write(module);
  out.Commit();
}

void Setup(CLI::App& app) {
  // Static because the parser fills these fields after Setup has returned.
  static Options options;
  CLI::App* command = app.add_subcommand(
      "compile-tune", "Compile a tune source (N-name.tune) into a module of tune N's exact size");
  command->add_option("SRC", options.source, "the tune source")->required();
  command->add_option("-o", options.output, "the module to write (- for standard output)")->required();
  command->add_option("--size", options.size,
                      "pad to this many bytes (default: the size of tune N from the file name)")
      ->check(vrk::WholeNumber(1, 65535));
  command->callback([] { Run(options); });
}

}  // namespace

VRK_COMMAND(Setup);
