// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Names swapped while an output is being put in place, made deterministic: strace holds the
// reader (-a) or vrk in the call that looks at the name or opens it, and the swap happens
// during that pause. Whatever stood at the name before or after, nothing is written through it.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ReadFile;

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Race {
  const char* what;
  const char* before;   // shell commands that put something at NAME (in the run folder)
  const char* pauseIn;  // the call held, with how: a look is held after it, an open before it
  const char* swap;     // run during the pause
};

// NAME is the output's name, ../victim a file beside the run folder that must stay as it is.
const Race kRaces[] = {
    {"a second name of another file, swapped for a fresh file", "ln ../victim NAME",
     "newfstatat:delay_exit", "touch fresh && mv fresh NAME"},
    {"a fifo, swapped for a link after the look", "mkfifo NAME", "newfstatat:delay_exit",
     "ln -s ../victim link && mv -T link NAME"},
    {"a fifo, swapped for a link before the open", "mkfifo NAME", "openat:delay_enter",
     "ln -s ../victim link && mv -T link NAME"},
    {"a fifo that vanishes before the open", "mkfifo NAME", "openat:delay_enter", "rm NAME"},
    {"a link, swapped for a hard link to the victim", "ln -s ../victim NAME",
     "newfstatat:delay_exit", "ln ../victim hard && mv hard NAME"},
};

class OutputRace : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    if (Shell("strace -o /dev/null true 2>/dev/null") != 0) GTEST_SKIP() << "strace cannot trace here";
  }

  // Runs `program` in a fresh run folder (with the issue file) once without a race, to learn
  // what it writes, then once for the race; returns what stands at the name afterwards.
  void Run(const Race& race, const std::string& name, const std::string& program,
           std::string& expected) {
    SCOPED_TRACE(race.what);
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    fs::copy_file(VORNAKLE_ISSUE_FILE, dir / "run" / "m-vrk00h.dat");
    const std::string run = (dir / "run").string();
    if (expected.empty()) {
      ASSERT_EQ(Shell("cd " + run + " && " + program + " >/dev/null 2>&1"), 0);
      expected = ReadFile(dir / "run" / name);
      fs::remove(dir / "run" / name);
      ASSERT_FALSE(expected.empty());
    }
    testsupport::WriteFile(dir / "victim", "victim");
    auto withName = [&name](std::string text) {
      for (std::size_t at; (at = text.find("NAME")) != std::string::npos;) text.replace(at, 4, name);
      return text;
    };
    ASSERT_EQ(Shell("cd " + run + " && " + withName(race.before)), 0);
    // A 32-bit C library looks at a name with statx (64-bit times), a 64-bit one with newfstatat.
    std::string pauseIn = race.pauseIn;
    if (sizeof(void*) == 4 && pauseIn.rfind("newfstatat:", 0) == 0) pauseIn.replace(0, 10, "statx");
    const std::string call(pauseIn, 0, pauseIn.find(':'));
    const std::string log = (dir / "strace.log").string();
    // Held for a second at the first such call on the name; the swap waits for it.
    // A leak check cannot run in a traced process (it traces the process itself).
    const std::string traced = "cd " + run + " && ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" timeout 60 strace -f -o " + log + " -P " + name +
                               " -e trace=" + call + " -e inject=" + pauseIn +
                               "=1000000:when=1 " + program + " >../out 2>&1";
    std::thread swapper([&] {
      for (int i = 0; i < 400 && ReadFile(log).find(call + "(") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      Shell("cd " + run + " && " + withName(race.swap));
    });
    const int exitCode = Shell(traced);
    swapper.join();
    EXPECT_NE(ReadFile(log).find("(DELAYED)"), std::string::npos) << "the pause was never taken";
    EXPECT_EQ(exitCode, 0) << ReadFile(dir / "out");
    EXPECT_EQ(ReadFile(dir / "victim"), "victim") << "written through the name";
    const fs::path output = dir / "run" / name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(output)));
    EXPECT_EQ(fs::hard_link_count(output), 1u);
    EXPECT_EQ(ReadFile(output), expected);
    for (const auto& entry : fs::directory_iterator(dir / "run")) {
      EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos)
          << entry.path() << " left behind";
    }
  }

  testsupport::ScratchDir scratch;
  const fs::path dir = scratch.path();
};

TEST_F(OutputRace, TheReadersTextEditionIsNeverWrittenThroughASwappedName) {
  std::string expected;
  for (const Race& race : kRaces) Run(race, "m-vrk00h.txt", std::string(VORNAKLE_PATH) + " -a", expected);
}

TEST_F(OutputRace, VrksOutputIsNeverWrittenThroughASwappedName) {
  std::string expected;
  for (const Race& race : kRaces) {
    Run(race, "out.mod",
        std::string(VRK_PATH) + " compile-tune " + VORNAKLE_CONTENT_DIR +
            "/tunes/6-vornakle-theme.tune -o out.mod",
        expected);
  }
}

}  // namespace
