// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// What the reader says about the settings it was given repeats them with every control byte
// escaped: a VORNAKLE_KEYS or VORNAKLE_HOST holding ESC [ 2 J never clears the user's screen.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(ReaderMessages, SettingsAreRepeatedWithTheirControlBytesEscaped) {
  const fs::path dir = fs::temp_directory_path() / ("vornakle-messages-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(VORNAKLE_ISSUE_FILE, dir / "m-vrk00h.dat");
  const struct {
    std::string environment;  // as the shell's printf makes it: \033 is ESC
    std::string says;
  } cases[] = {
      {"VORNAKLE_HOST=headless VORNAKLE_KEYS=\"$(printf 'Down \\033[2J')\"",
       "VORNAKLE_KEYS: unknown key name \"\\x1B[2J\""},
      {"VORNAKLE_HOST=\"$(printf '\\033[2J')\" VORNAKLE_KEYS=Esc DISPLAY= WAYLAND_DISPLAY=",
       "VORNAKLE_HOST=\"\\x1B[2J\": use"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment);
    const std::string command = "cd " + dir.string() + " && " + c.environment +
                                " VORNAKLE_AUDIO=none timeout 60 " + VORNAKLE_PATH +
                                " -n </dev/null >out 2>err";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(dir / "err", std::ios::binary);
    const std::string err{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    for (unsigned char byte : err) EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F)) << err;
  }
  fs::remove_all(dir);
}

}  // namespace
