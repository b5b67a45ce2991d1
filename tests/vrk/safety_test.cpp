// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk against what a hostile or unlucky user gives it: a full disk, links and devices as
// outputs, fifos and endless devices as inputs, numbers out of range, empty and damaged modules.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/tables.h"
#include "support/run.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

class VrkSafety : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir / "run"); }

  std::string Path(const std::string& name) const { return scratch.Path(name); }
  void Put(const std::string& name, const std::string& text) const { scratch.Write(name, text); }
  std::string Get(const std::string& name) const { return scratch.ReadText(name); }
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs "vrk ARGS" through sh in the folder run/ (after `prefix`, e.g. a ulimit), with a time
  // limit so that a vrk that blocks or runs away fails the test instead of hanging it. Standard
  // output goes to the file out unless stdoutTo names another; gives the exit code (124 on the
  // time limit).
  int Vrk(const std::string& args, const std::string& prefix = "", const std::string& stdoutTo = "") {
    const testsupport::Ran ran = testsupport::Run({.program = VRK_PATH,
                                                   .arguments = args,
                                                   .folder = dir / "run",
                                                   .before = prefix + " timeout 120",
                                                   .outputTo = stdoutTo.empty() ? Path("out") : stdoutTo});
    lastErr = ran.err;
    return ran.exitCode;
  }
  std::string Err() const { return lastErr; }

  // A module of tune 6's size, compiled from the shipped source.
  void MakeModule(const std::string& name) {
    // A failed ASSERT leaves just this helper: the calling test is marked as failed but runs on.
    ASSERT_EQ(Vrk(std::string("compile-tune ") + VORNAKLE_CONTENT_DIR +
                  "/tunes/6-vornakle-theme.tune -o " + Path(name)),
              0)
        << Err();
  }
  void MakeIssue(const std::string& name) {
    ASSERT_EQ(Vrk(std::string("build-issue --content ") + VORNAKLE_CONTENT_DIR + " -o " + Path(name)), 0)
        << Err();
  }

  testsupport::ScratchDir scratch;
  const fs::path dir = scratch.path();
  std::string lastErr;  // the standard error of the last Vrk
};

// The writers, each with an output that is more than the few blocks a file may take below.
struct Writer {
  const char* name;
  std::string args;  // OUT stands for the output's path
};

// The inputs come from the caller, which must have made them beforehand; their paths have to be
// absolute, because the command runs in run/.
std::vector<Writer> Writers(const std::string& issue, const std::string& module,
                            const std::string& regs) {
  return {
      {"build-issue", std::string("build-issue --content ") + VORNAKLE_CONTENT_DIR + " -o OUT"},
      {"compile-tune", std::string("compile-tune ") + VORNAKLE_CONTENT_DIR + "/tunes/6-vornakle-theme.tune -o OUT"},
      {"dump", "dump " + module + " -o OUT"},
      {"render", "render " + issue + " --tune 6 --seconds 2 -o OUT"},
      {"vgm", "vgm " + issue + " --tune 6 --seconds 3 -o OUT"},
      {"opl", "opl " + regs + " -o OUT"},
  };
}

std::string WithOut(std::string args, const std::string& out) {
  // Replaces the first "OUT" in a copy, so the same Writer serves for several outputs. The text
  // must contain it: otherwise find gives npos and replace throws.
  return args.replace(args.find("OUT"), 3, out);
}

TEST_F(VrkSafety, AFullDiskLeavesTheOldFileAndNoPieceOfTheNewOne) {
  MakeIssue("issue.dat");
  MakeModule("tune.mod");
  // This stream ends later than the one in the link test, since opl's output must pass the 2048
  // bytes checked below.
  Put("stream.regs", "0 01 20\n0 B0 31\nend 20000\n");
  for (const Writer& w : Writers(Path("issue.dat"), Path("tune.mod"), Path("stream.regs"))) {
    SCOPED_TRACE(w.name);
    // Written anew for each writer, because the unlimited run at the end of the loop replaces it.
    Put("run/out.bin", "old");
    // Two blocks (of 512 or 1024 bytes, as the shell counts) may be written, then writes fail with EFBIG as on a full disk.
    EXPECT_EQ(Vrk(WithOut(w.args, "out.bin"), "trap \"\" XFSZ; ulimit -f 2;"), 1);
    // The message can appear only because the empty trap makes the shell, and so vrk, ignore
    // SIGXFSZ. Otherwise the signal would end vrk at the limit before it could report or tidy up.
    EXPECT_NE(Err().find("out.bin: cannot be written"), std::string::npos) << Err();
    EXPECT_EQ(Get("run/out.bin"), "old");
    // A temporary file left in the folder would show up here as a second name.
    EXPECT_EQ(Names("run"), std::vector<std::string>{"out.bin"});
    // Without the limit the same command succeeds, so the limit was what failed it.
    EXPECT_EQ(Vrk(WithOut(w.args, "out.bin")), 0) << Err();
    // 2048 is two blocks of 1024, the larger of the two readings of the limit. An output above it
    // would have hit the limit under either, so the failure above doesn't hang on the shell.
    EXPECT_GT(fs::file_size(Path("run/out.bin")), 2048u);
    EXPECT_EQ(Names("run"), std::vector<std::string>{"out.bin"});
  }
}

TEST_F(VrkSafety, OutputsNeverGoThroughALinkAndDevicesStayDevices) {
  MakeIssue("issue.dat");
  MakeModule("tune.mod");
  Put("stream.regs", "0 01 20\nend 2000\n");
  for (const Writer& w : Writers(Path("issue.dat"), Path("tune.mod"), Path("stream.regs"))) {
    SCOPED_TRACE(w.name);
    // The folder is rebuilt for each writer, since the one before has turned the links into
    // regular files.
    fs::remove_all(dir / "run");
    fs::create_directories(dir / "run");
    Put("victim", "kept");
    fs::create_symlink(Path("victim"), Path("run/out.bin"));
    // A link at a name that could be guessed for a temporary file; writing there would change the
    // victim.
    fs::create_symlink(Path("victim"), Path("run/out.bin.part"));
    fs::create_symlink(Path("run/nowhere"), Path("run/dangling"));
    EXPECT_EQ(Vrk(WithOut(w.args, "out.bin")), 0) << Err();
    // Opening this link for writing in the plain way would create run/nowhere, which is checked
    // below.
    EXPECT_EQ(Vrk(WithOut(w.args, "dangling")), 0) << Err();
    EXPECT_EQ(Get("victim"), "kept");
    EXPECT_FALSE(fs::is_symlink(Path("run/out.bin")));
    EXPECT_TRUE(fs::is_regular_file(Path("run/out.bin")));
    EXPECT_FALSE(fs::exists(Path("run/nowhere")));
    // A fifo as the output is written into, not replaced.
    ASSERT_EQ(::mkfifo(Path("run/fifo").c_str(), 0600), 0);
    // The prefix ends in "&", so cat reads the fifo in the background while vrk writes it. Each
    // has its own time limit, because either would block if the other never opened its end. The
    // `wait` in Vrk makes sure that copy is whole before it is read.
    EXPECT_EQ(Vrk(WithOut(w.args, "fifo"), "timeout 120 cat fifo >../copy & "), 0) << Err();
    EXPECT_TRUE(fs::is_fifo(Path("run/fifo")));
    // A fifo can't be rewound, so equal bytes also show that nothing at the start of the output is
    // left to be patched in later. The comparison relies on two runs with the same arguments
    // giving the same bytes.
    EXPECT_EQ(Get("copy"), Get("run/out.bin"));
  }
}

TEST_F(VrkSafety, StandardOutputThatFailsFailsTheCommand) {
  MakeIssue("issue.dat");
  MakeModule("tune.mod");
  // The commands range from short output to long, and "-o -" sends the output to standard output
  // as well. Short output may sit in a buffer until the end, so the last flush has to be checked
  // too, not just each write.
  for (const std::string& args :
       {std::string("key"), "dump " + Path("tune.mod"), "trace " + Path("issue.dat") + " --tune 6 --ticks 20",
        "trace-module " + Path("tune.mod") + " --ticks 20000", "dump " + Path("tune.mod") + " -o -",
        "render " + Path("issue.dat") + " --tune 6 --seconds 1 -o -"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Vrk(args, "", "/dev/full"), 1);
    EXPECT_NE(Err().find("cannot be written"), std::string::npos) << Err();
  }
}

// The names a shell user writes for standard output are standard output, as "-" is: written
// into, never replaced. (/dev/stdout only when not root: were it replaced, a root run would
// break the system's link; the other two live in /proc, where nothing can be put in place.)
TEST_F(VrkSafety, TheNamesOfStandardOutputAreStandardOutput) {
  MakeModule("tune.mod");
  ASSERT_EQ(Vrk("dump " + Path("tune.mod") + " -o -"), 0) << Err();
  const std::string expected = Get("out");
  std::vector<std::string> names = {"/dev/fd/1", "/proc/self/fd/1"};
  if (::geteuid() != 0) names.push_back("/dev/stdout");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    fs::remove(Path("out"));
    EXPECT_EQ(Vrk("dump " + Path("tune.mod") + " -o " + name), 0) << Err();
    EXPECT_EQ(Get("out"), expected);
  }
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
}

// Standard output closed (>&-): what was to go there fails the command, before the work when it
// is the output; no file of vrk's takes its place.
TEST_F(VrkSafety, ClosedStandardOutputFailsTheCommandAndLeavesNothing) {
  MakeIssue("issue.dat");
  MakeModule("tune.mod");
  const struct {
    std::string args;
    std::vector<std::string> left;  // in run/ afterwards
  } cases[] = {
      {"render " + Path("issue.dat") + " --tune 6 --seconds 600 -o -", {}},
      {"dump " + Path("tune.mod"), {}},
      {"vgm " + Path("issue.dat") + " --tune 6 -o -", {}},
      // Nothing was to go to standard output: the file is written.
      {"compile-tune " + std::string(VORNAKLE_CONTENT_DIR) + "/tunes/6-vornakle-theme.tune -o x.mod", {"x.mod"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove_all(dir / "run");
    fs::create_directories(dir / "run");
    EXPECT_EQ(Vrk(c.args, "", "&-"), c.args.starts_with("compile-tune") ? 0 : 1);
    if (!c.args.starts_with("compile-tune")) {
      EXPECT_NE(Err().find("standard output: cannot be written: Bad file descriptor"), std::string::npos) << Err();
    }
    EXPECT_EQ(Names("run"), c.left);
  }
  EXPECT_EQ(fs::file_size(Path("run/x.mod")), fs::file_size(Path("tune.mod")));
}

// Interrupted in mid-output, vrk dies by the signal and leaves the old file and no piece of the
// new one; held by strace in the link that gives the new file a hidden name, it removes that.
TEST_F(VrkSafety, AnInterruptedCommandDiesByTheSignalAndLeavesNoPiece) {
  MakeIssue("issue.dat");
  auto start = [&](const std::vector<std::string>& argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(Path("run").c_str()) != 0) ::_exit(9);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    return pid;
  };
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(signal);
    Put("run/x.wav", "old");
    const pid_t pid = start({VRK_PATH, "render", Path("issue.dat"), "--tune", "6", "--seconds", "40000",
                             "-o", "x.wav"});
    ::usleep(500000);
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(Get("run/x.wav"), "old");
    EXPECT_EQ(Names("run"), std::vector<std::string>{"x.wav"});
  }
  if (std::system("strace -o /dev/null true 2>/dev/null") != 0) GTEST_SKIP() << "no strace here";
  fs::remove(Path("run/x.wav"));
  Put("run/x.mod", "old");
  // The first link tries the name itself and finds the old file; the second makes the hidden name.
  const std::string log = Path("strace.log");
  // A leak check cannot run in a traced process (it traces the process itself).
  const char* asan = std::getenv("ASAN_OPTIONS");
  ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
  const pid_t tracer = start({"strace", "-f", "-o", log, "-e", "trace=linkat", "-e",
                              "inject=linkat:delay_enter=1000000:when=2", VRK_PATH, "compile-tune",
                              std::string(VORNAKLE_CONTENT_DIR) + "/tunes/6-vornakle-theme.tune", "-o",
                              "x.mod"});
  pid_t traced = 0;
  for (int i = 0; i < 500 && traced == 0; ++i) {
    ::usleep(10000);
    const std::string text = Get("strace.log");
    const std::size_t first = text.find(" linkat(");
    const std::size_t second = first == std::string::npos ? first : text.find(" linkat(", first + 1);
    if (second != std::string::npos) traced = std::atoi(text.c_str() + text.rfind('\n', second) + 1);
  }
  ASSERT_GT(traced, 0) << Get("strace.log");
  ::kill(traced, SIGTERM);
  int status = 0;
  ::waitpid(tracer, &status, 0);
  EXPECT_NE(Get("strace.log").find("killed by SIGTERM"), std::string::npos) << Get("strace.log");
  EXPECT_EQ(Get("run/x.mod"), "old");
  EXPECT_EQ(Names("run"), std::vector<std::string>{"x.mod"});
}

TEST_F(VrkSafety, InputsThatAreNoRegularFilesAreRefusedAtOnce) {
  MakeIssue("issue.dat");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  // A copy, so that one article can be swapped without touching the shipped content.
  fs::copy(VORNAKLE_CONTENT_DIR, Path("content"), fs::copy_options::recursive);
  fs::remove(Path("content/articles/05.txt"));
  // A link stands in for the device. Unlike an output, an input link is followed, and the file is
  // judged by what it leads to.
  fs::create_symlink("/dev/zero", Path("content/articles/05.txt"));
  // The fifo has no writer and /dev/zero never ends, so a command that opened or read them in the
  // ordinary way would run into the time limit and give 124 instead of 1. Each message must also
  // say what was wanted there, such as a module, a tune source or article 5.
  const struct {
    std::string args;
    std::string says;
  } cases[] = {
      {"render --module /dev/zero --seconds 1 -o x.wav", "/dev/zero: is a character device; a module"},
      {"render --module " + Path("fifo") + " --seconds 1 -o x.wav", "fifo: is a fifo; a module"},
      {"vgm --module " + Path("fifo") + " --seconds 1 -o x.vgm", "fifo: is a fifo; a module"},
      {"trace-module /dev/zero --ticks 1", "is a character device; a module"},
      {"dump " + Path("fifo"), "is a fifo; a module"},
      {"compile-tune /dev/zero --size 100 -o x.mod", "is a character device; a tune source"},
      {"compile-tune " + Path("fifo") + " --size 100 -o x.mod", "is a fifo; a tune source"},
      {"trace " + Path("fifo") + " --tune 6 --ticks 1", "is a fifo; tune 6"},
      {"render /dev/zero --tune 6 --seconds 1 -o x.wav", "is a character device; tune 6"},
      {"opl " + Path("fifo") + " -o x.wav", "is a fifo; a register stream"},
      {"build-issue --content " + Path("content") + " -o x.dat",
       "articles/05.txt: is a character device; article 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Vrk(c.args), 1);
    EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
    // The -o names are relative, so an output begun before the input was refused would lie in
    // run/.
    EXPECT_TRUE(Names("run").empty()) << "nothing written";
  }
}

TEST_F(VrkSafety, InputsLongerThanTheirFormatAllowsAreRefused) {
  // One byte past the 65535 that the message names. The tune source below is 4 * 1048576 + 1 =
  // 4194305 bytes, one past 4 MiB.
  Put("big.mod", std::string(65536, '\x01'));
  Put("big.tune", std::string((4 << 20) + 1, ';'));
  EXPECT_EQ(Vrk("render --module " + Path("big.mod") + " --seconds 1 -o x.wav"), 1);
  EXPECT_NE(Err().find("65536 bytes is too long for a module (at most 65535 bytes)"), std::string::npos) << Err();
  EXPECT_EQ(Vrk("compile-tune " + Path("big.tune") + " --size 100 -o x.mod"), 1);
  EXPECT_NE(Err().find("is too long for a tune source"), std::string::npos) << Err();
  EXPECT_TRUE(Names("run").empty());
}

TEST_F(VrkSafety, NumericOptionsOutsideTheirRangeAreRefusedWithTheRange) {
  MakeIssue("issue.dat");
  MakeModule("tune.mod");
  const std::string issue = Path("issue.dat");
  const struct {
    std::string args;
    std::string says;
  } cases[] = {
      {"trace " + issue + " --tune 6 --ticks -1", "--ticks: must be a whole number from 0 to 4320000"},
      {"trace " + issue + " --tune 6 --ticks 18446744073709551616", "from 0 to 4320000"},
      {"trace " + issue + " --tune 6 --ticks 18446744073709551615", "from 0 to 4320000"},
      {"trace " + issue + " --tune 6 --ticks 4320001", "from 0 to 4320000"},
      {"trace " + issue + " --tune 6 --ticks 1.5", "from 0 to 4320000"},
      {"trace " + issue + " --tune 8 --ticks 1", "--tune: must be a whole number from 1 to 7"},
      {"trace " + issue + " --tune -1 --ticks 1", "from 1 to 7"},
      {"trace " + issue + " --tune 6 --ticks 10 --switch 5:0", "--switch: must be TICK:K"},
      {"trace " + issue + " --tune 6 --ticks 10 --switch -5:1", "--switch: must be TICK:K"},
      {"trace-module " + Path("tune.mod") + " --ticks -1", "from 0 to 4320000"},
      {"render " + issue + " --tune 6 --seconds -1 -o x.wav", "--seconds: must be a number of seconds above 0"},
      {"render " + issue + " --tune 6 --seconds 0 -o x.wav", "above 0"},
      {"render " + issue + " --tune 6 --seconds nan -o x.wav", "above 0"},
      {"render " + issue + " --tune 6 --seconds inf -o x.wav", "above 0"},
      {"render " + issue + " --tune 6 --seconds 50000 -o x.wav", "at most 43195"},
      {"vgm " + issue + " --tune 6 --seconds 0 -o x.vgm", "above 0"},
      {"compile-tune x.tune --size 0 -o x.mod", "--size: must be a whole number from 1 to 65535"},
      {"compile-tune x.tune --size 65536 -o x.mod", "from 1 to 65535"},
      {"compile-tune x.tune --size -1 -o x.mod", "from 1 to 65535"},
      // Plain finite decimals only, in every command.
      {"render " + issue + " --tune 6 --seconds 0x10 -o x.wav", "above 0 and at most 43195, not \"0x10\""},
      {"render " + issue + " --tune 6 --seconds \" 5\" -o x.wav", "not \" 5\""},
      {"render " + issue + " --tune 6 --seconds 1e-300 -o x.wav", "not \"1e-300\""},
      {"render " + issue + " --tune 6 --seconds 0.00000001 -o x.wav", "must last at least one sample"},
      {"vgm " + issue + " --tune 6 --seconds 1e3 -o x.vgm", "not \"1e3\""},
      {"check-tune " + issue + " --limit nan", "--limit: must be a number of seconds above 0 and at most 3600"},
      {"check-tune " + issue + " --tolerance nan", "--tolerance: must be a number of LU from 0 to 100"},
      {"check-tune " + issue + " --target nan", "--target: must be a number of LUFS from -100 to 0"},
      {"check-tune " + issue + " --target inf", "from -100 to 0"},
      {"check-tune " + issue + " --target 1", "from -100 to 0"},
      {"check-tune " + issue + " --seconds 0.5", "--seconds: must be a number of seconds from 1 to 3600"},
      {"check-tune " + issue + " --cut -3", "--cut: must be a number of dB above 0 and at most 200"},
      {"check-tune " + issue + " --min-loop 5.", "--min-loop: must be a number of seconds from 0 to 3600"},
      {"check-tune " + issue + " --lead 1.0", "--lead: must be a whole number from 1 to 9"},
      {"check-tune " + issue + " --tune +6", "--tune: must be a whole number from 1 to 7"},
      // Dates that are on the calendar.
      {"vgm " + issue + " --tune 6 --date 2023/02/31 -o x.vgm", "--date: must be a date on the calendar"},
      {"vgm " + issue + " --tune 6 --date 2023/02/29 -o x.vgm", "on the calendar"},
      {"vgm " + issue + " --tune 6 --date 0000/01/01 -o x.vgm", "on the calendar"},
      {"vgm " + issue + " --tune 6 --date 2023/13/01 -o x.vgm", "on the calendar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Vrk(c.args), 2);
    EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
    EXPECT_TRUE(Names("run").empty());
  }
}

// A module is a regular file of 1 to 65535 bytes and an issue file one of exactly the issue's
// size, whichever command reads it.
TEST_F(VrkSafety, EveryCommandTakesTheSameFilesForModulesAndIssueFiles) {
  Put("empty", "");
  ASSERT_EQ(std::system(("truncate -s 10G " + Path("huge")).c_str()), 0);
  const struct {
    std::string args;
    std::string says;
  } cases[] = {
      {"check-tune ../empty", "empty: is empty, which is no module"},
      {"render --module ../empty --seconds 1 -o x.wav", "empty: is empty, which is no module"},
      {"check-tune ../empty --tune 6", "empty: is empty, which is no issue file"},
      {"render ../empty --tune 6 --seconds 1 -o x.wav", "empty: is empty, which is no issue file"},
      {"trace ../empty --tune 6 --ticks 1", "empty: is empty, which is no issue file"},
      {"check-tune ../huge", "huge: 10737418240 bytes is too long for a module (at most 65535 bytes)"},
      {"render --module ../huge --seconds 1 -o x.wav", "huge: 10737418240 bytes is too long for a module"},
      {"check-tune ../huge --tune 6", "huge: 10737418240 bytes is no issue file (an issue file has 91763 bytes)"},
      {"render ../huge --tune 6 --seconds 1 -o x.wav", "huge: 10737418240 bytes is no issue file"},
      {"vgm ../huge --tune 6 -o x.vgm", "huge: 10737418240 bytes is no issue file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Vrk(c.args), 1);
    EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
    EXPECT_TRUE(Names("run").empty());
  }
}

TEST_F(VrkSafety, AnEmptyModuleIsRefusedAndADamagedOnePlaysWithAWarning) {
  Put("empty.mod", "");
  for (const std::string& args : {std::string("render --module ../empty.mod --seconds 1 -o x.wav"),
                                  std::string("vgm --module ../empty.mod --seconds 1 -o x.vgm"),
                                  std::string("trace-module ../empty.mod --ticks 10")}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Vrk(args), 1);
    EXPECT_NE(Err().find("empty.mod: is empty, which is no module"), std::string::npos) << Err();
    EXPECT_TRUE(Names("run").empty());
    // This matters for trace-module, which writes its trace to standard output and must print none
    // of it.
    EXPECT_TRUE(Get("out").empty());
  }
  // Bytes with no room for the module's header: the player still plays them as it defines.
  Put("junk.mod", std::string(100, '\x07'));
  // The damage is reported on standard error, yet the exit code stays 0. trace-module has to come
  // last: each run truncates out, and the check after the loop reads its trace.
  for (const std::string& args : {std::string("render --module ../junk.mod --seconds 1 -o x.wav"),
                                  std::string("vgm --module ../junk.mod --seconds 1 -o x.vgm"),
                                  std::string("trace-module ../junk.mod --ticks 10")}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Vrk(args), 0) << Err();
    EXPECT_NE(Err().find("warning: ../junk.mod: not a well-formed module (the module is 100 bytes, "
                         "shorter than its header)"),
              std::string::npos)
        << Err();
  }
  EXPECT_NE(Get("out").find("T 0 W 01 20"), std::string::npos) << "the trace still runs";
}

// Every diagnostic that repeats what the user gave (a file name, a key name, a token of a tune
// source, an option's value) shows a control byte as an escape: none reaches the terminal.
TEST_F(VrkSafety, NoDiagnosticCarriesAControlByteOfTheUsersText) {
  // ESC [ 2 J clears the screen, ESC [ 31 m turns it red: as the shell's printf makes them.
  const std::string esc = "\"$(printf \"\\033[2J\")\"";
  const std::string red = "\"$(printf \"x\\033[31m\")\"";
  Put("run/1-bad.tune", "\x1b[2J\n");
  const struct {
    std::string args;
    std::string says;  // the escaped text, as the message shows it
  } cases[] = {
      {"render --module " + red + " --seconds 1 -o x.wav", "\"x\\x1B[31m\": cannot be opened"},
      {"dump " + red, "\"x\\x1B[31m\": cannot be opened"},
      {"check-tune " + red, "\"x\\x1B[31m\": cannot be opened"},
      {"trace " + red + " --tune 6 --ticks 1", "\"x\\x1B[31m\": cannot be opened"},
      {"render ../issue.dat --tune 6 --seconds 1 -o " + red + "/x.wav", "\"x\\x1B[31m/x.wav\": cannot be written"},
      {"compile-tune 1-bad.tune -o x.mod", "unknown keyword \"\\x1B[2J\""},
      {"compile-tune " + red + " -o x.mod", "\"x\\x1B[31m\": cannot be opened"},
      {"check-tune 1-bad.tune", "unknown keyword \"\\x1B[2J\""},
      {"screen --keys " + esc, "unknown key name \"\\x1B[2J\""},
      {"render ../issue.dat --tune 6 --seconds " + esc + " -o x.wav", "not \"\\x1B[2J\""},
      {"check-tune ../issue.dat --limit " + esc, "not \"\\x1B[2J\""},
      {"vgm ../issue.dat --tune 6 --date " + esc + " -o x.vgm", "not \"\\x1B[2J\""},
      {"trace ../issue.dat --tune 6 --ticks 9 --switch " + esc, "not \"\\x1B[2J\""},
      {"build-issue --content " + red + " -o x.dat", "\"x\\x1B[31m/lead.txt\": cannot be opened"},
  };
  MakeIssue("issue.dat");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_NE(Vrk(c.args), 0);
    const std::string err = Err();
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    for (unsigned char byte : err) EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F)) << err;
  }
}

// A stream's segment notes are user text too: opl-compare shows the one where the first
// difference falls, its control bytes escaped as the stream reader keeps them.
TEST_F(VrkSafety, OplCompareShowsASegmentNoteEscaped) {
  Put("run/hostile.regs", "0 01 20\n# @10: \x1b[2J\n10 A0 44\n10 B0 32\n10 43 00\n10 63 F0\nend 50\n");
  // Silence up to the note, then samples that the chip does not make.
  Put("run/hostile.raw", std::string(20, '\0') + std::string(80, '\x7f'));
  EXPECT_EQ(Vrk("opl-compare hostile.regs"), 1);
  const std::string out = Get("out");
  EXPECT_NE(out.find("(@10: \\x1B[2J)"), std::string::npos) << out;
  for (unsigned char byte : out) EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F)) << out;
}

// Short of memory (an address-space limit a little over what the program needs to start), the
// music commands end with vrk's own message instead of a crash, whatever fails first: a thread,
// the loudness meter, a buffer.
TEST_F(VrkSafety, ShortOfMemoryTheMusicCommandsSaySo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than any such limit";
#else
  if (sizeof(void*) != 8) GTEST_SKIP() << "the limit is sized for a 64-bit process";
  MakeIssue("issue.dat");
  for (const char* args : {"check-tune ../issue.dat --tune 6", "check-tune ../issue.dat --tune 6 --lead 5"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Vrk(args, "ulimit -v 40000;"), 1);
    EXPECT_NE(Err().find("vrk: out of memory"), std::string::npos) << Err();
  }
#endif
}

TEST_F(VrkSafety, Gd3TextMustBeUtf8) {
  MakeModule("tune.mod");
  // In octal, as the shell's printf takes bytes: C0 AF, ED A0 80, F4 90 80 80, E2 94.
  for (const char* bad : {"\\300\\257", "ab\\355\\240\\200", "\\364\\220\\200\\200", "x\\342\\224"}) {
    // The four are an overlong form, a surrogate after two good letters, a value above U+10FFFF
    // and a sequence cut short after a letter.
    SCOPED_TRACE(bad);
    // The argument becomes "$(printf "\300\257")", which the inner sh expands: octal 300 is 3 * 64
    // = 192, the byte C0. The quotes within $( ) start afresh, so they don't end the outer ones,
    // which keep the bytes together as one argument.
    const std::string arg = std::string("\"$(printf \"") + bad + "\")\"";
    EXPECT_EQ(Vrk("vgm --module ../tune.mod --seconds 1 --title " + arg + " -o x.vgm"), 2);
    EXPECT_NE(Err().find("--title: column"), std::string::npos) << Err();
    EXPECT_NE(Err().find("bytes that are not UTF-8"), std::string::npos) << Err();
    EXPECT_EQ(Vrk("vgm --module ../tune.mod --seconds 1 --author " + arg + " -o x.vgm"), 2);
    // The same text under the other option, so that the message is seen to name the option at
    // fault.
    EXPECT_NE(Err().find("--author: column"), std::string::npos) << Err();
    EXPECT_TRUE(Names("run").empty());
  }
}

}  // namespace
