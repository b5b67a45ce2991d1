// vrk dump: prints a packed module in the text tune format, which compile-tune reads back.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "command.h"
#include "compiler.h"

namespace {

struct Options {
  std::string module;
  std::string output;
};

void Run(const Options& options) {
  std::ifstream in(options.module, std::ios::binary);
  if (!in) throw vrk::Failure{"cannot open " + options.module};
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  std::string text;
  std::string error;
  if (!tune::DumpTune(bytes, text, error)) throw vrk::Failure{options.module + ": " + error};
  if (options.output.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw vrk::Failure{"cannot write " + options.output};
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
