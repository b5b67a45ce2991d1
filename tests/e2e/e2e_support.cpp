// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Processes, tmux, Xvfb, the issue file and sound analysis for the end-to-end tests.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace e2e {

// Runs outside programs for the tests and turns what they leave behind into strings, numbers and
// pixels. Tool calls go through Shell, which the Tmux methods, the screenshot and the tune
// compiler share, while Process forks directly so that a test can hold a pid, signal it and wait
// with a limit. WaitUntil's polling sits under Process::Wait and both Tmux text waits. A terminal
// test types the line RecordedRun returns into a Tmux pane, and ExpectTerminalRestored then reads
// the files that script wrote. The sound part cuts raw samples into windows whose spectra
// Similarity can compare.
std::string ReaderPath() { return VORNAKLE_READER; }
std::string DemoPath() { return VORNAKLE_HOST_DEMO; }
std::string VrkPath() { return VORNAKLE_VRK; }
std::string BuiltIssuePath() { return VORNAKLE_BUILT_ISSUE; }
std::string ContentPath() { return VORNAKLE_CONTENT; }

// The name enters the shell line unquoted, so it has to be a plain program name. The exit status
// alone decides, since all output is thrown away.
bool HaveTool(const std::string& name) {
  int status = 0;
  Shell("command -v " + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

// The condition is tested before the clock, so it runs at least once even with a zero timeout. The
// 50 ms step is the resolution: a 20 ms timeout checks at 0, sleeps, checks again at about 50 and
// then gives up.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

Process::Process(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& env,
                 const std::filesystem::path& directory, const std::string& outPath,
                 const std::string& errPath) {
  // A failed fork leaves -1 here, which Signal, Wait and the destructor take as having no child.
  // The parent returns at once; everything after the next line runs in the child.
  pid_ = fork();
  if (pid_ != 0) return;
  // The child: its own process group, so a signal to the test does not reach it and back.
  setpgid(0, 0);
  // The exit codes follow the shell's habit: 126 when the folder cannot be entered, 127 below when
  // the program cannot be started. _exit keeps the child from flushing stdio buffers and running
  // exit handlers it copied from the test.
  if (chdir(directory.c_str()) != 0) _exit(126);
  for (const auto& [name, value] : env) {
    // An empty value removes the variable, which is how a test hides an inherited DISPLAY.
    // Variables not in the map pass through from the test's own environment.
    if (value.empty()) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  // Input from /dev/null means a program that reads gets end of file and does not wait. The two
  // output paths are opened after chdir, so relative ones land in the given directory.
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  // execv wants a null-terminated array and does not search PATH, so argv[0] has to be a path. The
  // pointers refer to the strings in argv, which live until the exec.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

Process::~Process() {
  // Once reaped, the pid may belong to some other process, so neither this nor Signal touches it
  // any more. The waitpid after the kill leaves no zombie behind.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Process::Signal(int signal) const {
  if (pid_ > 0 && !reaped_) kill(pid_, signal);
}

std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  int status = 0;
  // WNOHANG gives 0 while the child runs, so the poll goes on until the pid itself comes back. The
  // status can be collected once; a later call has no child left to wait for and ends in its
  // timeout.
  const bool done = WaitUntil(
      [&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
  if (!done) return std::nullopt;
  reaped_ = true;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // SIGTERM, 15, becomes 143 and SIGKILL, 9, becomes 137, so a killed child differs from one that
  // exits with 0.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Reads the pipe to its end before pclose, so a command with much output cannot block on a full
// pipe. Bytes are appended by count, which keeps embedded zeros. Standard error is not captured
// unless the command redirects it, and the status is -1 when the pipe fails or the shell does not
// exit normally.
std::string Shell(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    if (status) *status = -1;
    return out;
  }
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int result = pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return out;
}

// ---- tmux ----

Tmux::Tmux(int width, int height) {
  static int sessions = 0;
  // The pid keeps parallel test processes apart and the counter keeps sessions within one process
  // apart, so kill-server ends this object's server and no other.
  socket_ = "vornakle-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
  int status = 0;
  // No tmux configuration is read, and env -i with a bash that skips its startup files gives the
  // same shell on any account. PS1 is set to the prompt that the constructor waits for.
  Shell(Command("-f /dev/null new-session -d -s e2e -x " + std::to_string(width) + " -y " +
                std::to_string(height) + " 'env -i PATH=/usr/bin:/bin HOME=/tmp LANG=C.UTF-8 "
                "TERM=tmux-256color PS1=\"$ \" bash --norc --noprofile' 2>&1"),
        &status);
  ok_ = status == 0;
  if (ok_) Shell(Command("set-option -g status off"));
  // The shell is ready once its prompt shows.
  ok_ = ok_ && WaitForText("$");
}

Tmux::~Tmux() { Shell(Command("kill-server 2>/dev/null")); }

std::string Tmux::Command(const std::string& arguments) {
  // The arguments are raw shell text: callers quote whatever must reach tmux as one word.
  return "LANG=C.UTF-8 tmux -u -L " + socket_ + " " + arguments;
}

void Tmux::Type(const std::string& line) {
  // With -l tmux types the text letter by letter, so a line that reads "Up" or "Enter" is not
  // taken for a key. That is why the real Enter needs a call of its own.
  Shell(Command("send-keys -t e2e -l " + Quote(line)));
  Shell(Command("send-keys -t e2e Enter"));
}

void Tmux::Keys(const std::string& names) { Shell(Command("send-keys -t e2e " + names)); }

std::string Tmux::Capture(bool escapes) {
  return Shell(Command(std::string("capture-pane -t e2e -p") + (escapes ? " -e" : "")));
}

std::string Tmux::CaptureJoined() { return Shell(Command("capture-pane -t e2e -p -J")); }

std::vector<std::string> Tmux::Rows() {
  std::vector<std::string> rows;
  std::istringstream in(Capture());
  // Empty lines stay as empty entries, so the index is the screen row counted from 0.
  std::string row;
  while (std::getline(in, row)) rows.push_back(row);
  return rows;
}

std::string Tmux::Format(const std::string& format) {
  std::string out = Shell(Command("display-message -p -t e2e " + Quote(format)));
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

void Tmux::Resize(int width, int height) {
  Shell(Command("resize-window -t e2e -x " + std::to_string(width) + " -y " +
                std::to_string(height)));
}

std::string Tmux::Run(const std::string& arguments) { return Shell(Command(arguments)); }

void Tmux::Kill() { Shell(Command("kill-server 2>/dev/null")); }

bool Tmux::WaitForText(const std::string& text, std::chrono::milliseconds timeout) {
  // The search sees the visible screen with its line breaks, so a text wrapped at the pane's edge
  // is not found; CaptureJoined is there for that.
  return WaitUntil([&] { return Capture().find(text) != std::string::npos; }, timeout);
}

bool Tmux::WaitForNoText(const std::string& text, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return Capture().find(text) == std::string::npos; }, timeout);
}

void ExpectTerminalRestored(Tmux& tmux, const TempDir& dir, const std::string& code) {
  // Fatal on failure, because the checks below mean nothing while the program still holds the
  // terminal.
  ASSERT_TRUE(tmux.WaitForText("EXIT=" + code)) << tmux.Capture();
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(tmux.Format("#{keypad_flag}"), "0");
  EXPECT_EQ(tmux.Format("#{keypad_cursor_flag}"), "0");
  // The script echoes EXIT before it writes stty.after, so the file can lag behind the text on the
  // screen.
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir / "stty.after"); }));
  EXPECT_EQ(ReadFile(dir / "stty.before"), ReadFile(dir / "stty.after"));
}

std::string RecordedRun(const TempDir& dir, const std::string& environment,
                        const std::string& command) {
  // The sanitizer run's settings reach the program too: the pane's shell starts with an
  // environment of its own.
  std::string settings;
  // These become assignments in front of the command, ahead of the caller's environment. In a
  // shell the later assignment of a name wins, so the caller can still override them.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) settings += std::string(name) + "=" + Quote(value) + " ";
  }
  const std::string script = dir / "run.sh";
  // The echo has to follow the command directly, since $? holds the status of the last command
  // run.
  WriteFile(script,
            "cd " + Quote(dir.path().string()) + "\n"
            "stty -g > stty.before\n" +
                settings + environment + " " + command + "\n"
                "echo \"EXIT=$?\"\n"
                "stty -g > stty.after\n");
  // Clearing first removes an EXIT line of an earlier run, which a wait could otherwise match. The
  // pane sees just the script's path typed, not the command inside it.
  return "clear; sh " + Quote(script);
}

// ---- Xvfb ----

Xvfb::Xvfb(int width, int height) : width_(width), height_(height) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    // With -displayfd the server picks a free display number itself and reports it on the pipe, so
    // tests running side by side do not fight over one.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent has to drop its copy of the write end: if Xvfb cannot start, the read below ends
  // only when no writer is left. The number then stays empty and ok() is false.
  close(fds[1]);
  // Xvfb writes the display number it took once it accepts connections.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    // SIGTERM lets the server end in order and remove its lock file and socket, which SIGKILL
    // would leave in /tmp.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::vector<std::uint8_t> Xvfb::Screenshot(const TempDir& dir) const {
  const std::string file = dir / "screen.rgb";
  int status = 0;
  Shell("DISPLAY=" + display_ + " import -window root -depth 8 rgb:" + Quote(file) +
            " 2>/dev/null",
        &status);
  const std::string bytes = ReadFile(file);
  // Raw rgb has no header, so the size is exact: 720 x 540 gives 1,166,400 bytes. The cast comes
  // first so that the product is computed as size_t.
  if (status != 0 || bytes.size() != static_cast<std::size_t>(width_) * height_ * 3) return {};
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// ---- the issue file ----

namespace {
// These sizes have to agree: the seven tunes add up to 24,872 bytes, and 66,891 + 24,872 = 91,763.
// A changed tune size needs a changed total, and it moves every tune after it.
constexpr std::size_t kTextPartBytes = 66891;
constexpr std::size_t kIssueBytes = 91763;
constexpr std::array<std::size_t, 7> kTuneBytes = {3924, 2982, 3348, 3447, 5888, 2829, 2454};
constexpr int kLines = 4 + 1606;
}  // namespace

bool PutIssueFile(const TempDir& dir) {
  const std::string target = dir / "m-vrk00h.dat";
  if (std::filesystem::exists(BuiltIssuePath())) {
    std::filesystem::copy_file(BuiltIssuePath(), target,
                               std::filesystem::copy_options::overwrite_existing);
    return true;
  }
  std::string issue;
  // The 1,610 empty lines take 3,220 bytes, the DOS end-of-text mark follows at offset 3,220, and
  // zeros fill the rest so that the first tune starts at kTextPartBytes.
  for (int i = 0; i < kLines; ++i) issue += "\r\n";
  issue += '\x1A';
  issue.resize(kTextPartBytes, '\0');
  for (std::size_t n = 1; n <= kTuneBytes.size(); ++n) {
    std::string module;
    for (const auto& entry : std::filesystem::directory_iterator(ContentPath() + "/tunes")) {
      const std::string name = entry.path().filename().string();
      // The tune number is the file name's prefix, dash included, so tune 1 does not pick up a
      // name that starts with "10-".
      if (name.rfind(std::to_string(n) + "-", 0) == 0 && entry.path().extension() == ".tune") {
        const std::string out = dir / ("tune" + std::to_string(n) + ".mod");
        int status = 0;
        Shell(Quote(VrkPath()) + " compile-tune " + Quote(entry.path().string()) + " -o " +
                  Quote(out) + " >/dev/null 2>&1",
              &status);
        if (status == 0) module = ReadFile(out);
      }
    }
    // A tune that is absent, fails to compile or has another size becomes zeros of the expected
    // length, so the later tunes keep their offsets.
    if (module.size() != kTuneBytes[n - 1]) module.assign(kTuneBytes[n - 1], '\0');
    issue += module;
  }
  issue.resize(kIssueBytes, '\0');
  WriteFile(target, issue);
  return false;
}

bool IssueHasTunes(const TempDir& dir) {
  const std::string issue = ReadFile(dir / "m-vrk00h.dat");
  if (issue.size() != kIssueBytes) return false;
  std::size_t offset = kTextPartBytes;
  for (std::size_t size : kTuneBytes) {
    // Finds the first non-zero byte from the tune's start. If it lies past the tune's end, or
    // there is none (npos is the largest value), the tune is all zeros. The first tune covers
    // 66,891 to 70,814.
    if (issue.find_first_not_of('\0', offset) >= offset + size) return false;
    offset += size;
  }
  return true;
}

// ---- sound ----

namespace {
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // Puts the values in bit-reversed order, which lets the passes below work in place. j counts
  // with its bits mirrored: for n = 8, i = 1 pairs with 4 and i = 3 with 6. Swapping only when i <
  // j keeps a pair from being swapped back. The size must be a power of two.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Joins transforms of half the length into whole ones, doubling from 2 to n, with w turning by
  // one step per bin. The result is not scaled by n.
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const double angle = -2 * M_PI / static_cast<double>(length);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += length) {
      std::complex<double> w(1);
      for (std::size_t k = 0; k < length / 2; ++k) {
        const auto u = a[i + k];
        const auto v = a[i + k + length / 2] * w;
        a[i + k] = u + v;
        a[i + k + length / 2] = u - v;
        w *= step;
      }
    }
  }
}
}  // namespace

std::vector<SoundWindow> AnalyseStereo16(const std::string& raw, int rate, int windowSamples) {
  std::vector<SoundWindow> windows;
  // A frame is four bytes, two per channel; frames that do not fill a last window are dropped.
  // windowSamples must be at least 2, since the loop advances by it and the Hann formula divides
  // by one less.
  const std::size_t frames = raw.size() / 4;
  std::size_t fftSize = 1;
  while (fftSize < static_cast<std::size_t>(windowSamples)) fftSize <<= 1;
  for (std::size_t start = 0; start + static_cast<std::size_t>(windowSamples) <= frames;
       start += static_cast<std::size_t>(windowSamples)) {
    SoundWindow w;
    // Places beyond windowSamples stay zero. A window of 4,800 gets an FFT of 8,192, so at 48,000
    // Hz a bin is about 5.86 Hz wide and bin 75 stands for about 439.5 Hz.
    std::vector<std::complex<double>> data(fftSize);
    double sum = 0;
    for (int i = 0; i < windowSamples; ++i) {
      const std::size_t at = (start + static_cast<std::size_t>(i)) * 4;
      // Low byte first; going through uint8_t stops a negative char from spreading its sign into
      // the high byte. Bytes 00 80 give -32768.
      const auto left = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[at]) |
                                                  static_cast<std::uint8_t>(raw[at + 1]) << 8);
      // The level uses the bare sample, so the Hann weighting does not lower the RMS.
      sum += static_cast<double>(left) * left;
      // A Hann window keeps one note's energy in its own bins.
      const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (windowSamples - 1));
      data[static_cast<std::size_t>(i)] = left * hann;
    }
    w.rms = std::sqrt(sum / windowSamples);
    Fft(data);
    w.spectrum.resize(fftSize / 2 + 1);
    double best = 0;
    for (std::size_t k = 0; k <= fftSize / 2; ++k) {
      w.spectrum[k] = std::abs(data[k]);
      const double hz = static_cast<double>(k) * rate / static_cast<double>(fftSize);
      // Bins under 40 Hz stay in the spectrum but cannot be the peak, so a constant offset does
      // not win. Silence leaves peakHz at 0.
      if (hz >= 40 && w.spectrum[k] > best) {
        best = w.spectrum[k];
        w.peakHz = hz;
      }
    }
    windows.push_back(std::move(w));
  }
  return windows;
}

double Similarity(const std::vector<double>& a, const std::vector<double>& b) {
  double dot = 0, na = 0, nb = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    dot += a[i] * b[i];
    na += a[i] * a[i];
    nb += b[i] * b[i];
  }
  // Loudness cancels out, since both lengths are divided away. If either spectrum is all zeros the
  // answer is 1, so a caller that cares about silence has to look at rms.
  return na > 0 && nb > 0 ? dot / std::sqrt(na * nb) : 1;
}

}  // namespace e2e
