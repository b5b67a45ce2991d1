// vrk build-issue: the issue file from content/ (articles, leading lines, tunes).
#include <filesystem>
#include <fstream>

#include "builder.h"
#include "command.h"

namespace {

struct Options {
  std::string contentDir;
  std::string output;
};

void Run(const Options& options) {
  issue::IssueSources sources;
  std::string error;
  std::vector<std::uint8_t> file;
  if (!issue::LoadSources(options.contentDir, sources, error) ||
      !issue::BuildIssue(sources, file, error)) {
    throw vrk::Failure{error, 1};
  }
  // Written beside the target and renamed into place, so a refusal or a failure never leaves a
  // half-written issue file.
  const std::filesystem::path target(options.output);
  std::filesystem::path temporary = target;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw vrk::Failure{options.output + ": cannot be written", 1};
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, target, ec);
  if (ec) throw vrk::Failure{options.output + ": " + ec.message(), 1};
  std::printf("vrk build-issue: wrote %s (%zu bytes)\n", options.output.c_str(), file.size());
}

void Setup(CLI::App& app) {
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand("build-issue", "Build m-vrk00h.dat from a content folder");
  command->add_option("--content", options->contentDir,
                      "Folder with lead.txt, articles/01.txt..10.txt and tunes/")
      ->required();
  command->add_option("-o,--output", options->output, "The issue file to write")->required();
  command->callback([options] { Run(*options); });
}

VRK_COMMAND(Setup);

}  // namespace
