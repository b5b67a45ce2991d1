// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The hosts' contract (src/host/common/host.h), held against every host that can run here: the
// headless host as it is, the terminal host under a pseudo-terminal, the window under Xvfb.
// Each case runs the contract probe (tests/host/contract_probe.cpp) through one host and looks
// at what it wrote, what reached its standard output and, for the terminal, every byte it sent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"

namespace e2e {
namespace {

// Runs one probe program through three hosts and holds the results against shared expectations.
// SetUp prepares what the host needs, and Run starts the probe as a Process or, for the terminal,
// through RunUnderPty, and returns a ProbeRun. Probe and test talk through a file of key=value
// lines: once it has "ready", the test's callback gets a Driver to type, signal or read the
// clipboard. A test calls Run first, then skips if the probe reported the host unavailable, then
// checks the status before it looks at values.
std::string ContractProbePath() { return VORNAKLE_CONTRACT_PROBE; }

// kPlain and kXvfb start the probe as an ordinary Process with its output in files; kPty gives it
// a terminal of its own through forkpty.
enum class Launch { kPlain, kPty, kXvfb };

struct HostCase {
  // Also the probe's first argument, part of the results file's name and the suffix of the test's
  // name, where gtest accepts letters, digits and underscores.
  const char* name;
  Launch launch;
};

std::string PrintHost(const testing::TestParamInfo<HostCase>& info) { return info.param.name; }

// Splits at the first '=', so a value may contain more of them, and a repeated key keeps its last
// value. The file is also read while the probe is still running; a line without '=' is passed
// over.
std::map<std::string, std::string> ReadResults(const std::string& path) {
  std::map<std::string, std::string> results;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) results[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return results;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  // Moves on by one character, not by the length of the match, so overlapping finds count too:
  // "aa" is in "aaa" twice.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// Stops at the first character that is no digit, so it can be given the rest of a terminal's
// output and ends at the sequence's terminator. "SGk=" has the digits 18, 6, 36: after two, 12
// bits give 72, 'H', with 4 left over; the third makes 10 bits and gives 105, 'i'. Old high bits
// are masked off.
std::string Base64Decode(const std::string& text) {
  static const std::string kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int have = 0;
  for (char c : text) {
    const std::size_t value = kDigits.find(c);
    if (value == std::string::npos) break;  // '=' or the end
    bits = bits << 6 | static_cast<unsigned>(value);
    have += 6;
    if (have >= 8) {
      have -= 8;
      out += static_cast<char>(bits >> have & 0xFF);
    }
  }
  return out;
}

// One run of the probe through a host.
struct ProbeRun {
  std::map<std::string, std::string> results;
  std::string output;  // standard output; under a pseudo-terminal, all the host sent it
  std::string error;
  // Stays empty when the probe outlives the deadline, so a comparison with 0 fails then too.
  std::optional<int> status;
  // Also the stem for the files beside it, such as ".sent" and ".text".
  std::string resultsPath;
};

// What a test does to a running host once it is up.
class Driver {
 public:
  // Holds no resources of its own. master is a real descriptor only under kPty, and display is
  // filled only under kXvfb, so the methods branch on launch before they use either.
  Driver(Launch launch, pid_t pid, int master, std::string display)
      : launch_(launch), pid_(pid), master_(master), display_(std::move(display)) {}
  // Types the character c count times, as fast as the platform takes them.
  void Type(char c, int count) const {
    if (launch_ == Launch::kPty) {
      // One write puts all the bytes into the terminal's input at once, faster than the program
      // reads them.
      const std::string bytes(static_cast<std::size_t>(count), c);
      EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    } else if (launch_ == Launch::kXvfb) {
      std::string keys;
      for (int i = 0; i < count; ++i) keys += std::string(" ") + c;
      // Retried until xdotool reports success, since the window may not be there to take the focus
      // at the first try.
      EXPECT_TRUE(WaitUntil([&] { return Xdotool("key --delay 2" + keys); }));
    }
  }
  void Escape() const {
    if (launch_ == Launch::kPty) {
      EXPECT_EQ(write(master_, "\x1b", 1), 1);
    } else if (launch_ == Launch::kXvfb) {
      Xdotool("key Escape");
    }
  }
  // Asks the host for the end as a user or the system does: a signal (the headless host's
  // script is empty from the start, so it asks itself).
  void AskForTheEnd() const {
    if (launch_ != Launch::kPlain) kill(pid_, SIGTERM);
  }
  // The text on the window's clipboard.
  std::string Clipboard() const {
    return Shell("DISPLAY=" + display_ + " xclip -o -selection clipboard 2>/dev/null");
  }

 private:
  bool Xdotool(const std::string& arguments) const {
    int status = 0;
    // One xdotool chain: wait for the visible window, give it the focus, then run the arguments.
    // The focus step matters because no window manager runs in this display to hand it out.
    Shell("DISPLAY=" + display_ +
              " xdotool search --sync --onlyvisible --name 'Vornakle 00h' windowfocus --sync " +
              arguments + " >/dev/null 2>&1",
          &status);
    return status == 0;
  }
  Launch launch_;
  pid_t pid_;
  int master_;
  std::string display_;
};

using WhenReady = std::function<void(const Driver&, ProbeRun&)>;

class HostContract : public testing::TestWithParam<HostCase> {
 protected:
  void SetUp() override {
    const HostCase& host = GetParam();
    // GTEST_SKIP returns from SetUp and gtest then leaves the test's body out, so a body that runs
    // for the window has a working xvfb_. For the other hosts it stays null.
    if (host.launch == Launch::kPty) {
#ifndef VORNAKLE_HAVE_CURSES
      GTEST_SKIP() << "built without the terminal host (ncursesw, Debian package libncurses-dev)";
#endif
    }
    if (host.launch == Launch::kXvfb) {
#ifndef VORNAKLE_HAVE_SDL
      GTEST_SKIP() << "built without the window host (SDL2, Debian package libsdl2-dev)";
#endif
      if (!HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
      if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
      if (!HaveTool("xclip")) GTEST_SKIP() << "xclip is not installed (Debian package xclip)";
      xvfb_ = std::make_unique<Xvfb>(720, 540);
      if (!xvfb_->ok()) GTEST_SKIP() << "Xvfb did not start";
    }
  }

  std::map<std::string, std::string> Environment(const HostCase& host) const {
    std::map<std::string, std::string> env = {
        {"VORNAKLE_SCREENSHOTS", dir_ / "shots"}, {"VORNAKLE_AUDIO", "none"}, {"LANG", "C.UTF-8"}};
    if (host.launch == Launch::kXvfb) {
      env["DISPLAY"] = xvfb_->display();
      // Process removes a variable whose value is empty, so this takes back the "none" set above
      // and lets the host open SDL's dummy device.
      env["VORNAKLE_AUDIO"] = "";
      env["SDL_AUDIODRIVER"] = "dummy";  // its callbacks drive the clock
    }
    if (host.launch == Launch::kPty) env["TERM"] = "xterm";
    return env;
  }

  // Runs the probe's scenario through host; whenReady runs once the host is up.
  ProbeRun Run(const HostCase& host, const std::string& scenario, const WhenReady& whenReady = {}) {
    ProbeRun run;
    // Host and scenario both go into the name, so the headless reference run of the picture test
    // does not overwrite the terminal's or the window's results.
    run.resultsPath = dir_ / (std::string(host.name) + "-" + scenario + ".txt");
    std::filesystem::create_directories(dir_ / "shots");
    const std::vector<std::string> argv = {ContractProbePath(), host.name, scenario, run.resultsPath};
    const auto env = Environment(host);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool readied = false;
    // Called on every pass of the polling loop, but whenReady runs at most once. It runs inside
    // that loop, so under a pseudo-terminal the probe's output waits unread until the callback
    // returns.
    auto checkReady = [&](const Driver& driver) {
      if (readied) return;
      run.results = ReadResults(run.resultsPath);
      if (run.results.count("ready") == 0) return;
      readied = true;
      if (whenReady) whenReady(driver, run);
    };
    if (host.launch == Launch::kPty) {
      RunUnderPty(argv, env, run, checkReady, deadline);
    } else {
      Process process(argv, env, dir_.path(), dir_ / "out.txt", dir_ / "err.txt");
      const Driver driver(host.launch, process.pid(), -1, xvfb_ ? xvfb_->display() : "");
      // Waiting in short turns lets the ready check run between them. Past the deadline the status
      // stays empty, and the Process destructor kills the probe at the end of this block, after
      // its output has been read.
      while (!run.status && std::chrono::steady_clock::now() < deadline) {
        checkReady(driver);
        run.status = process.Wait(std::chrono::milliseconds(20));
      }
      run.output = ReadFile(dir_ / "out.txt");
      run.error = ReadFile(dir_ / "err.txt");
    }
    // Read once more, because the copy taken at "ready" lacks what the probe wrote afterwards.
    run.results = ReadResults(run.resultsPath);
    if (run.results.count("unavailable")) {
      unavailable_ = run.results["unavailable"];
    }
    return run;
  }

  void RunUnderPty(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                   ProbeRun& run, const std::function<void(const Driver&)>& checkReady,
                   std::chrono::steady_clock::time_point deadline) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const std::string errPath = dir_ / "err.txt";
    // The child gets the new terminal as its standard streams and controlling terminal, while the
    // test keeps the master side.
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    // A fatal gtest assertion needs a function that returns void, which is why the run comes in as
    // a reference and is not returned.
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Unlike Process, this sets empty values as they are; Environment gives the terminal case
      // none.
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      // Standard error goes to a file, so run.output holds what went to the terminal and messages
      // do not mix into the byte checks.
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, STDERR_FILENO);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    const Driver driver(Launch::kPty, pid, master, "");
    char buffer[4096];
    for (;;) {
      checkReady(driver);
      pollfd fd{master, POLLIN, 0};
      // The 20 ms limit gives the ready check and the deadline their turn even when the host sends
      // nothing.
      if (poll(&fd, 1, 20) > 0) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
          run.output.append(buffer, static_cast<std::size_t>(n));
          continue;
        }
        // On Linux a read from the master fails with EIO once the last descriptor on the other
        // side is closed, so an error other than EINTR means the end just as 0 does.
        if (n < 0 && errno == EINTR) continue;
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) {
          // The same encoding as Process::Wait, so tests compare one kind of status for all hosts.
          run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        break;  // the other side is closed: the probe has gone
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        // The status is left empty here, which the tests' check for 0 turns into a failure. The
        // waitpid still collects the killed child.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        break;
      }
    }
    close(master);
    run.error = ReadFile(errPath);
  }

  // The probe found the host unusable here: the test says why and stops.
  bool Unavailable() const { return !unavailable_.empty(); }

  TempDir dir_;
  std::unique_ptr<Xvfb> xvfb_;
  std::string unavailable_;
};

// A macro, not a function, because GTEST_SKIP returns from the function it stands in, which has to
// be the test. It belongs after Run, which sets unavailable_. The do/while makes it one statement.
#define SKIP_IF_UNAVAILABLE()                                                           \
  do {                                                                                  \
    if (Unavailable()) GTEST_SKIP() << GetParam().name << " cannot run here: " << unavailable_; \
  } while (false)

TEST_P(HostContract, IdleNeverAdvancesTheClock) {
  const ProbeRun run = Run(GetParam(), "idle");
  SKIP_IF_UNAVAILABLE();
  ASSERT_EQ(run.status, 0) << run.error;
  const double ms = std::stod(run.results.at("idle_machine_ms"));
  if (GetParam().launch == Launch::kPlain) {
    // By design: the headless host, which has no clock driver, runs a virtual millisecond.
    EXPECT_NEAR(ms, 20.0, 0.05);
  } else {
    // Exactly zero, with no tolerance: a single step of the clock while the program waits would
    // show.
    EXPECT_EQ(ms, 0.0) << "the host ran the clock while the program waited";
  }
}

TEST_P(HostContract, ARunOfPausesLastsItsSum) {
  const ProbeRun run = Run(GetParam(), "pauses");
  SKIP_IF_UNAVAILABLE();
  ASSERT_EQ(run.status, 0) << run.error;
  if (GetParam().launch == Launch::kPlain) {
    EXPECT_NEAR(std::stod(run.results.at("pause_machine_ms")), 300.0, 0.05);
    return;
  }
  // Each pause is measured from where the last one ended: neither oversleeping a step nor
  // presenting a picture inside one makes the run longer.
  const long ms = std::stol(run.results.at("pause_real_ms"));
  // Less than 300 means a pause was cut short. Lateness in single pauses would add up over the
  // run, and the upper bound leaves 150 ms for all of it together.
  EXPECT_GE(ms, 300);
  EXPECT_LT(ms, 450);
}

TEST_P(HostContract, KeysBeyondTheBiosBufferAreDropped) {
  if (GetParam().launch == Launch::kPlain) {
    GTEST_SKIP() << "the headless host feeds its script one key at a time into an empty buffer";
  }
  const ProbeRun run = Run(GetParam(), "keys", [&](const Driver& driver, ProbeRun& r) {
    // The marker file is written only after the keys have gone out, so its presence means that all
    // 40 were sent.
    driver.Type('a', 40);
    WriteFile(r.resultsPath + ".sent", "");
  });
  SKIP_IF_UNAVAILABLE();
  ASSERT_EQ(run.status, 0) << run.error;
  // Of the 40 keys 15 stay and 25 are lost; the next check shows that none of those 25 turns up
  // once the buffer has been emptied.
  EXPECT_EQ(run.results.at("keys_waiting"), "15") << "the BIOS buffer holds 15 keys";
  EXPECT_EQ(run.results.at("keys_later"), "0") << "the host kept dropped keys for later";
}

TEST_P(HostContract, TheEndRequestPressesEscapeUntilTheProgramEnds) {
  const ProbeRun run = Run(GetParam(), "end", [](const Driver& driver, ProbeRun&) {
    driver.AskForTheEnd();
  });
  SKIP_IF_UNAVAILABLE();
  // A status of 0 also shows that the host caught the SIGTERM: a probe killed by it would give
  // 143.
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.results.at("others"), "0");
  EXPECT_EQ(run.results.count("exit"), 1u);
}

TEST_P(HostContract, FinishIsIdempotentAndHeldOutputComesAfterTheTerminal) {
  const ProbeRun run = Run(GetParam(), "finish");
  SKIP_IF_UNAVAILABLE();
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.results.at("finished"), "2");
  // A single occurrence shows that the second finish does not print the held text again.
  EXPECT_EQ(Count(run.output, "held output"), 1u) << run.output;
  if (GetParam().launch == Launch::kPty) {
    // xterm's way back from the alternate screen: once, and before the held line.
    const std::string restore = "\x1b[?1049l";
    EXPECT_EQ(Count(run.output, restore), 1u);
    // Takes the last restore sequence and the first held line, so the text cannot have gone to the
    // alternate screen, where it would vanish with it.
    EXPECT_LT(run.output.rfind(restore), run.output.find("held output"));
  }
}

TEST_P(HostContract, ScreenshotAndCopyGiveTheSameBytesFromEveryHost) {
  std::string clipboard;
  const ProbeRun run = Run(GetParam(), "picture", [&](const Driver& driver, ProbeRun& r) {
    // Escape may end the probe, so the callback first waits until the screenshot and copy are
    // reported. A failed assertion here leaves just the callback; the checks after Run still
    // follow.
    ASSERT_TRUE(WaitUntil([&] {
      r.results = ReadResults(r.resultsPath);
      return r.results.count("acted") == 1;
    }));
    // Has to be read while the window lives, because in X11 the program that owns a selection
    // hands out its content.
    if (GetParam().launch == Launch::kXvfb) clipboard = driver.Clipboard();
    driver.Escape();
  });
  SKIP_IF_UNAVAILABLE();
  ASSERT_EQ(run.status, 0) << run.error;
  ASSERT_EQ(run.results.at("acted"), "1");
  const std::string text = ReadFile(run.resultsPath + ".text");
  ASSERT_NE(text.find("HOST CONTRACT"), std::string::npos);
  if (GetParam().launch == Launch::kPty) {
    // The terminal host copies with OSC 52, whose payload is base64. The prefix is 7 bytes long
    // (ESC, ], 5, 2, ;, c, ;), hence the offset below.
    const std::size_t start = run.output.find("\x1b]52;c;");
    ASSERT_NE(start, std::string::npos);
    clipboard = Base64Decode(run.output.substr(start + 7));
  }
  if (GetParam().launch != Launch::kPlain) {
    EXPECT_EQ(clipboard, text);
  }

  // The screenshot files, against the headless host's for the same screen.
  auto pictures = [](const std::filesystem::path& folder) {
    std::vector<std::string> files;
    // A directory is listed in no fixed order, so the indices 0 and 1 used below depend on the
    // sort.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());  // vornakle-T-4x3.png before vornakle-T.png
    std::vector<std::string> bytes;
    for (const std::string& name : files) bytes.push_back(ReadFile(folder / name));
    return bytes;
  };
  const std::vector<std::string> shots = pictures(dir_.path() / "shots");
  ASSERT_EQ(shots.size(), 2u);
  // Moves the first run's pictures away, so Run creates an empty folder for the reference. Left in
  // place, they would mix with the new ones and upset the count of two.
  std::filesystem::rename(dir_.path() / "shots", dir_.path() / "host-shots");
  // For the headless case this compares two runs of the same host, which checks that its pictures
  // come out the same each time.
  const ProbeRun reference = Run({"headless", Launch::kPlain}, "picture");
  ASSERT_EQ(reference.status, 0) << reference.error;
  EXPECT_EQ(ReadFile(reference.resultsPath + ".text"), text);
  const std::vector<std::string> expected = pictures(dir_.path() / "shots");
  ASSERT_EQ(expected.size(), 2u);
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print the raw bytes of both PNG files on
  // a failure.
  EXPECT_TRUE(shots[0] == expected[0]) << "the 4:3 screenshot differs from the headless host's";
  EXPECT_TRUE(shots[1] == expected[1]) << "the screenshot differs from the headless host's";
}

// Each TEST_P above runs once per entry here. The name is what the probe receives as its host, and
// the Launch value decides how it is started and driven.
INSTANTIATE_TEST_SUITE_P(EveryHost, HostContract,
                         testing::Values(HostCase{"headless", Launch::kPlain},
                                         HostCase{"terminal", Launch::kPty},
                                         HostCase{"window", Launch::kXvfb}),
                         PrintHost);

}  // namespace
}  // namespace e2e
