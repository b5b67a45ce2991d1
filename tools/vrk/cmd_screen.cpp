// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk screen: runs the reader headless in the current directory, feeds it a key script and
// saves the screen it shows once the script is used up (or the screen it ends on).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "files.h"
#include "host/headless/headless.h"
#include "host/common/keys.h"
#include "host/common/screenshot.h"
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

// The PNG image in memory, so that it reaches the output as one whole file.
std::string PngBytes(const pc::Vga& vga) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* memory = ::open_memstream(&data, &size);
  if (!memory) throw vrk::Failure{"cannot start the PNG image"};
  std::unique_ptr<std::FILE, FileCloser> file(memory);
  WritePng(vga, memory);
  const bool ok = std::fclose(file.release()) == 0;
  std::string bytes(data ? data : "", data ? size : 0);
  std::free(data);
  if (!ok) throw vrk::Failure{"cannot make the PNG image"};
  return bytes;
}

// Whether the screen goes to standard output ("-", as by default). A named file is put in place
// whole at the end, so what the program printed on standard output meanwhile is never in it.
bool ToStandardOutput(const std::string& output) { return output.empty() || output == "-"; }

void WriteScreen(const pc::Vga& vga, const Options& options) {
  std::string bytes;
  if (options.format == "png") {
    bytes = PngBytes(vga);
  } else if (options.format == "html") {
    vrk::ScreenPageOptions page;
    page.embedFont = options.font;
    bytes = vrk::ScreenPage(vga, page);
  } else if (options.format == "bin") {
    bytes.assign(reinterpret_cast<const char*>(vga.text.data()), vga.text.size());
  } else {
    bytes = pc::ScreenText(vga);
  }
  vrk_io::OutputFile out(options.output.empty() ? "-" : options.output);
  out.Write(bytes);
  out.Commit();
}

void Run(const Options& options) {
  std::vector<host::BiosKey> keys;
  std::string error;
  if (!host::ParseKeyScript(options.keys, keys, error)) throw vrk::Failure{error, 2};

  std::vector<const char*> argv{"vornakle"};
  for (const std::string& arg : options.args) argv.push_back(arg.c_str());

  pc::Machine machine;
  // The screen may go to standard output: the program's own text must not mix with it.
  const bool echo = !ToStandardOutput(options.output);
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
