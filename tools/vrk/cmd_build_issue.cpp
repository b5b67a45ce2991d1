// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk build-issue: the issue file from content/ (articles, leading lines, tunes).
#include <cstdio>

#include "builder.h"
#include "command.h"
#include "platform/quote.h"
#include "files.h"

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
  // Written whole or not at all: a refusal or a failure never leaves a half-written issue file.
  vrk_io::OutputFile out(options.output);
  out.Write(file);
  out.Commit();
  if (out.IsStandardOutput()) {
    std::fprintf(stderr, "vrk build-issue: wrote %zu bytes\n", file.size());
    return;
  }
  std::printf("vrk build-issue: wrote %s (%zu bytes)\n", platform::QuoteName(options.output).c_str(), file.size());
}

void Setup(CLI::App& app) {
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand("build-issue", "Build m-vrk00h.dat from a content folder");
  command->add_option("--content", options->contentDir,
                      "Folder with lead.txt, articles/01.txt..10.txt and tunes/")
      ->required();
  command->add_option("-o,--output", options->output, "The issue file to write (- for standard output)")->required();
  command->callback([options] { Run(*options); });
}

VRK_COMMAND(Setup);

}  // namespace
