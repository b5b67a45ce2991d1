// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// What the end-to-end tests need to run the real programs as a user would: processes, a tmux
// terminal, an Xvfb display with screenshots, the issue file, and a look at captured sound.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run.h"
#include "support/scratch.h"

namespace e2e {

// Paths the build gives the tests.
std::string ReaderPath();    // bin/vornakle
std::string DemoPath();      // the host demo (tests/host/host_demo.cpp)
std::string VrkPath();       // bin/vrk
std::string BuiltIssuePath();  // build/issue/m-vrk00h.dat, present once content/ is complete
std::string ContentPath();   // content/

// True when name is a program on PATH.
bool HaveTool(const std::string& name);

using testsupport::ReadFile;
using testsupport::WriteFile;

// Polls until done() or timeout; true when done() became true.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

// A scratch folder; dir / "name" is the path of a file in it.
class TempDir : public testsupport::ScratchDir {
 public:
  std::string operator/(const std::string& name) const { return Path(name); }
};

// A child process with its standard output and error in files.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::filesystem::path& directory, const std::string& outPath,
          const std::string& errPath);
  ~Process();  // kills it if it still runs
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  void Signal(int signal) const;
  // The exit status as a shell gives it (128 + signal when killed); nullopt on timeout.
  std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Runs a shell command line; its standard output, the status in *status.
std::string Shell(const std::string& command, int* status = nullptr);
inline std::string Quote(const std::string& text) { return testsupport::ShellQuote(text); }

// A tmux server of its own with one pane of width x height running a shell, UTF-8 throughout.
class Tmux {
 public:
  Tmux(int width, int height);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;
  bool ok() const { return ok_; }
  // Types a command line into the pane's shell and presses Enter.
  void Type(const std::string& line);
  // tmux key names: Up Down Enter Escape F1 C-c...
  void Keys(const std::string& names);
  // The pane's text, rows without trailing blanks; with escapes, SGR sequences included.
  std::string Capture(bool escapes = false);
  // The pane's text with lines wrapped at its edge joined, so a long message is found whole.
  std::string CaptureJoined();
  std::vector<std::string> Rows();
  // A tmux format on the pane, e.g. #{alternate_on}.
  std::string Format(const std::string& format);
  void Resize(int width, int height);
  // Ends the server: the pane closes as a terminal window does.
  void Kill();
  // Any other tmux command on this server (set-option, show-buffer...); its output.
  std::string Run(const std::string& arguments);
  bool WaitForText(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  bool WaitForNoText(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

 private:
  std::string Command(const std::string& arguments);
  std::string socket_;
  bool ok_ = false;
};

// A script that runs a program in dir with the given environment, then records its exit code
// and the terminal settings before and after, for a tmux pane to run (with the sanitizer
// settings of the test run, which the pane's own environment would lose).
std::string RecordedRun(const TempDir& dir, const std::string& environment,
                        const std::string& command);

// After a RecordedRun in tmux: the pane's shell is back, the program's exit code was code, and
// the terminal is as before (main screen, cursor shown, keypad modes off, the same stty).
void ExpectTerminalRestored(Tmux& tmux, const TempDir& dir, const std::string& code);

// An Xvfb display of width x height at 24 bits.
class Xvfb {
 public:
  Xvfb(int width, int height);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }
  // The whole screen as 8-bit R, G, B rows; empty when the screenshot fails.
  std::vector<std::uint8_t> Screenshot(const TempDir& dir) const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  int width_;
  int height_;
};

// Puts an issue file into dir: the built one when it exists, else a minimal one of the right
// size whose articles are empty lines and whose tunes are compiled from content/tunes (zeros
// where a tune does not compile). Returns true for the built issue.
bool PutIssueFile(const TempDir& dir);
// True when the issue in dir has real tunes (every module non-zero).
bool IssueHasTunes(const TempDir& dir);

// Sound analysis of 16-bit stereo at 48 kHz: per window of `windowSamples` frames, the RMS
// level of the left channel and its magnitude spectrum's strongest frequency.
struct SoundWindow {
  double rms = 0;
  double peakHz = 0;
  std::vector<double> spectrum;  // magnitudes of bins 0..N/2
};
std::vector<SoundWindow> AnalyseStereo16(const std::string& raw, int rate, int windowSamples);
// Cosine similarity of two spectra (1 = the same pitch content).
double Similarity(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace e2e
