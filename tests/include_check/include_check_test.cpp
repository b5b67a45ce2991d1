// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The include check on a small tree built by the test under the project's own rules: each
// planted include the rules forbid is named by file and line, and the allowed ones are not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "include_check.h"
#include "support/files.h"
#include "support/run.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ReadFile;

// One file to write into the tree and the verdict expected for it. An allowed entry leaves why
// empty and must draw no violation at all.
struct Planted {
  const char* file;
  const char* include;  // the whole line
  bool forbidden;
  const char* why;      // a part of the message (forbidden ones)
};

// Every file gets one include on its first line.
const Planted kPlanted[] = {
    {"src/music/effects.cpp", "#include \"host/common/keys.h\"", true, "src/host"},
    {"src/opl2/chip.cpp", "#include \"pc/ports.h\"", true, "src/opl2 may not include"},
    {"src/issue/article.cpp", "#include \"reader/program.h\"", true, "src/reader"},
    {"src/ui/viewer.cpp", "#include \"../reader/menu.h\"", true, "src/reader/menu.h"},
    {"src/shell/console.cpp", "#include <SDL.h>", true, "platform"},
    {"src/video/font.cpp", "#include \"video/missing.h\"", true, "no header of the tree"},
    {"tools/vrk/tune/pack.cpp", "#include \"music/player.h\"", true, "tools/vrk/tune may not"},
    {"src/newfolder/thing.cpp", "#include <cstdint>", true, "no layer"},
    {"src/ui/screen.cpp", "#include \"issue/article.h\"", false, ""},
    {"src/reader/menu.cpp", "  #  include \"ui/screen.h\"", false, ""},
    {"tools/vrk/tune/parse.cpp", "#include \"music/module_layout.h\"", false, ""},
    {"src/host/window/window_host.cpp", "#include <SDL.h>", false, ""},
    {"src/pc/machine.cpp", "#include \"standard_font.h\"", false, ""},
    {"src/music/sequencer.cpp", "#include \"player.h\"", false, ""},
};

// The headers the planted includes reach, so only the rules decide.
const char* const kHeaders[] = {
    "src/host/common/keys.h", "src/pc/ports.h",   "src/reader/program.h",
    "src/reader/menu.h",      "src/issue/article.h", "src/ui/screen.h",
    "src/music/player.h",     "src/music/module_layout.h", "src/pc/rom/standard_font.h",
};

// GoogleTest builds a new fixture for each test, so each gets its own tree and may delete files
// from it without disturbing the other.
class IncludeCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* header : kHeaders) Write(header, "#pragma once\n");
    for (const Planted& p : kPlanted) Write(p.file, std::string(p.include) + "\nint x;\n");
    rules = include_check::ParseRules(ReadFile(VORNAKLE_RULES));
  }
  void Write(const std::string& file, const std::string& text) {
    // The folders must exist before the file can be written; ones already there are no error.
    fs::create_directories((top / file).parent_path());
    testsupport::WriteFile(top / file, text);
  }
  testsupport::ScratchDir scratch;
  // Initialised from scratch, so it has to stay declared after it.
  const fs::path top = scratch.path();
  include_check::Rules rules;
};

TEST_F(IncludeCheckTest, EveryPlantedForbiddenIncludeIsNamedByFileAndLine) {
  const include_check::Report report = include_check::Check(top, rules);
  for (const Planted& p : kPlanted) {
    SCOPED_TRACE(std::string(p.file) + ": " + p.include);
    // Counting the matches catches a file reported twice as well as one missed.
    int named = 0;
    for (const include_check::Violation& v : report.violations) {
      if (v.file != p.file) continue;
      ++named;
      EXPECT_EQ(v.line, std::string(p.why) == "no layer" ? 0 : 1);
      EXPECT_NE(v.message.find(p.why), std::string::npos) << v.message;
    }
    EXPECT_EQ(named, p.forbidden ? 1 : 0);
  }
}

TEST_F(IncludeCheckTest, TheCommandFailsAndSaysWhere) {
  // The arguments are one string, so the tree's path is quoted to stay a single word before the
  // rules file.
  const testsupport::Command command{.program = INCLUDE_CHECK_PATH,
                                     .arguments = testsupport::ShellQuote(top.string()) + " " + VORNAKLE_RULES,
                                     .errorsToOutput = true};
  const testsupport::Ran ran = testsupport::Run(command);
  const std::string& output = ran.out;
  EXPECT_EQ(ran.exitCode, 1);
  EXPECT_NE(output.find("src/music/effects.cpp:1: \"host/common/keys.h\""), std::string::npos)
      << output;

  // The same tree without the forbidden ones passes.
  for (const Planted& p : kPlanted) {
    // The allowed files and the headers stay, so the second run still has includes to accept.
    if (p.forbidden) fs::remove(top / p.file);
  }
  EXPECT_EQ(testsupport::Run(command).exitCode, 0);
}

TEST(IncludeRules, ALineThatNamesNoFolderIsRefused) {
  // Only the last rule is at fault: "music" has no folder path, while the src/pc line is accepted
  // further down.
  EXPECT_THROW(include_check::ParseRules("```rules\nscan src\nsrc/pc src/opl2\nmusic src/pc\n```\n"),
               std::runtime_error);
  EXPECT_THROW(include_check::ParseRules("no rules here\n"), std::runtime_error);
  // Text before the block, comments and repeated spaces are skipped, and the scan line adds no
  // layer, which leaves one.
  const include_check::Rules rules =
      include_check::ParseRules("text\n```rules\n# comment\nscan src\nsrc/pc   src/opl2 # why\n```\n");
  // Stops the test here if the count is wrong, before layers[0] is read.
  ASSERT_EQ(rules.layers.size(), 1u);
  EXPECT_EQ(rules.layers[0].folder, "src/pc");
  EXPECT_EQ(rules.layers[0].allowed, std::vector<std::string>{"src/opl2"});
}

}  // namespace
