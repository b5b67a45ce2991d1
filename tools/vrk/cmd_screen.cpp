// vrk screen: runs the reader headless in the current directory, feeds it a key script and
// saves the screen it shows once the script is used up (or the screen it ends on).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "host/headless.h"
#include "host/keys.h"
#include "host/screenshot.h"
#include "launch/run.h"
#include "pc/machine.h"
#include "pc/screen_image.h"
#include "screen_page.h"

namespace {

struct Options {
  std::string keys;
  std::string format = "text";
  std::string output;
  bool font = false;
  std::vector<std::string> args;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

void WritePng(const pc::Vga& vga, std::FILE* out) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pc::kScreenWidth) * pc::kScreenHeight);
  pc::DrawScreen(vga, pixels.data(), 0);
  std::string error;
  if (!host::WritePng(out, pixels.data(), pc::kScreenWidth, pc::kScreenHeight, error)) {
    throw vrk::Failure{error};
  }
}

void WriteScreen(const pc::Vga& vga, const Options& options) {
  std::unique_ptr<std::FILE, FileCloser> file;
  std::FILE* out = stdout;
  if (!options.output.empty()) {
    file.reset(std::fopen(options.output.c_str(), "wb"));
    if (!file) throw vrk::Failure{"cannot create " + options.output};
    out = file.get();
  }
  if (options.format == "png") {
    WritePng(vga, out);
  } else if (options.format == "html") {
    vrk::ScreenPageOptions page;
    page.embedFont = options.font;
    const std::string html = vrk::ScreenPage(vga, page);
    std::fwrite(html.data(), 1, html.size(), out);
  } else if (options.format == "bin") {
    std::fwrite(vga.text.data(), 1, vga.text.size(), out);
  } else {
    const std::string text = pc::ScreenText(vga);
    std::fwrite(text.data(), 1, text.size(), out);
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    throw vrk::Failure{"cannot write " + (options.output.empty() ? "the screen" : options.output)};
  }
  if (file && std::fclose(file.release()) != 0) throw vrk::Failure{"cannot write " + options.output};
}

void Run(const Options& options) {
  std::vector<host::BiosKey> keys;
  std::string error;
  if (!host::ParseKeyScript(options.keys, keys, error)) throw vrk::Failure{error, 2};

  std::vector<const char*> argv{"vornakle"};
  for (const std::string& arg : options.args) argv.push_back(arg.c_str());

  pc::Machine machine;
  // The screen may go to standard output: the program's own text must not mix with it.
  const bool echo = !options.output.empty();
  host::HeadlessHost headless(machine, keys, host::HeadlessHost::WhenScriptEnds::kStop, echo);
  int exitCode = 0;
  try {
    exitCode = launch::RunReader(machine, headless, static_cast<int>(argv.size()), argv.data());
  } catch (const host::ScriptEnded&) {
    // The program waits for a key it will not get: the screen it shows now is the result.
  }
  WriteScreen(machine.vga(), options);
  vrk::SetExitCode(exitCode);
}

void Setup(CLI::App& app) {
  static Options options;
  CLI::App* command = app.add_subcommand(
      "screen", "Run the reader headless with a key script and save the screen it shows");
  command->add_option("--keys", options.keys,
                      "blank-separated key names, e.g. \"Down Enter PgDn\" (Enter Esc Up Down "
                      "Left Right PgUp PgDn Home End F1 F2 F3 Space, or one character)");
  command->add_option("--format", options.format,
                      "bin (4000 bytes of text memory), text (UTF-8), png, or html (a standalone "
                      "page with the colours and the blink)")
      ->check(CLI::IsMember({"bin", "text", "png", "html"}));
  command->add_flag("--font", options.font,
                    "html: embed the character set the screen shows as a web font");
  command->add_option("-o", options.output, "write the screen here instead of standard output");
  command->add_option("ARGS", options.args, "the reader's arguments (after --)");
  command->callback([] { Run(options); });
}

}  // namespace

VRK_COMMAND(Setup);
