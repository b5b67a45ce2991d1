// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// ncursesw for the terminal's modes and terminfo; the keys are read here and decoded whole
// (terminal_input.h); the cells are written with terminfo's cursor addressing and SGR colours by
// TerminalPicture, so true colour works whatever TERM says.
#define NCURSES_WIDECHAR 1
#include "host/terminal/terminal_host.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/ioctl.h>

#include <string_view>

#include "host/common/picture.h"
#include "host/common/screen_text.h"
#include "host/common/screenshot.h"
#include "platform/base64.h"
#include "platform/quote.h"
#include "host/common/signals.h"

// term.h defines macros named after every capability (lines, columns, clear_screen...).
#undef lines
#undef columns

namespace host {
namespace {

constexpr int kFramesPerPicture = 2;  // 35 pictures a second: enough for the flash and blink
// A lone ESC is Escape once this long has passed without another byte (ESCDELAY, in
// milliseconds, as for curses programs, where set).
constexpr int kEscapeDelayMs = 25;
constexpr auto kLevelShown = std::chrono::milliseconds(1500);

// What the emergency restore writes: set up once the terminal is taken, used from signal
// handlers, so fixed storage and no allocation.
char restoreBytes[256];
std::size_t restoreLength = 0;
struct termios savedTermios;
bool haveTermios = false;
std::atomic<bool> continued{false};

void EmergencyRestore() {
  std::size_t done = 0;
  while (done < restoreLength) {
    const ssize_t n = write(STDOUT_FILENO, restoreBytes + done, restoreLength - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (haveTermios) tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
}

void OnContinue(int) { continued = true; }

// A capability string, nullptr where terminfo has none.
const char* Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  return value && value != reinterpret_cast<char*>(-1) ? value : nullptr;
}

// Capabilities go out through tputs, which turns terminfo's padding ($<5>) into what the
// terminal needs (nothing where it has flow control) instead of letting it reach the screen.
std::string* padded = nullptr;
int AppendPaddedByte(int c) {
  padded->push_back(static_cast<char>(c));
  return c;
}

void AppendPadded(std::string& out, const char* value) {
  if (!value) return;
  if (!std::strstr(value, "$<")) {
    out += value;  // what tputs would give
    return;
  }
  padded = &out;
  tputs(value, 1, &AppendPaddedByte);
  padded = nullptr;
}

void AppendCapability(std::string& out, const char* name) { AppendPadded(out, Capability(name)); }

const char* cursorAddress = nullptr;  // cup of the terminal in use

std::string MoveTo(int row, int column) {
  std::string out;
  if (cursorAddress) {
    if (const char* moved = tiparm(cursorAddress, row, column)) AppendPadded(out, moved);
  }
  if (out.empty()) out = "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
  return out;
}

// The screen's text for the terminal's clipboard: OSC 52, the text in base64.
std::string ClipboardSequence(const std::string& text) {
  return "\x1b]52;c;" + platform::Base64(text) + "\x07";
}

bool StartsWith(std::string_view name, std::string_view prefix) {
  return name.substr(0, prefix.size()) == prefix;
}

// Entries of terminal emulators that take xterm's private modes and title sequences (mouse
// reporting, Alt as ESC, the title and its stack), and tmux and screen, which pass them on or
// keep their own.
bool XtermFamily(std::string_view name) {
  for (std::string_view family : {"xterm", "screen", "tmux", "rxvt", "mlterm", "kitty", "alacritty",
                                  "foot", "st-", "vte", "gnome", "konsole", "putty", "Eterm",
                                  "wezterm", "iterm", "contour", "ghostty"}) {
    if (StartsWith(name, family)) return true;
  }
  return name == "st";
}

// The terminal's size from the kernel: curses learns of a change only when it reads the keys,
// which it does not here.
bool TerminalSize(int& width, int& height) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  width = size.ws_col;
  height = size.ws_row;
  return true;
}

}  // namespace

ColourMode ChooseColourMode(const char* colorterm, bool rgbFlag, int colours, bool brightByBold) {
  if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return ColourMode::kTrueColour;
  }
  if (rgbFlag) return ColourMode::kTrueColour;
  if (colours >= 256) return ColourMode::k256;
  if (colours >= 16) return ColourMode::k16;
  return brightByBold ? ColourMode::k8 : ColourMode::k16;
}

bool BrightByBoldOnly(std::string_view term) {
  if (StartsWith(term, "linux")) return true;
  if (StartsWith(term, "con") && term.size() > 3 && term[3] >= '0' && term[3] <= '9') return true;
  for (std::string_view console : {"ansi.sys", "nansi.sys", "pcansi", "cons25"}) {
    if (StartsWith(term, console)) return true;
  }
  return false;
}

TerminalHost::TerminalHost(pc::Machine& machine, HostOptions options)
    : HostCore(machine, {"terminal", kFramesPerPicture, false}), options_(options) {}

TerminalHost::~TerminalHost() { Finish(); }

bool TerminalHost::Open() {
  // What is said meanwhile waits until the terminal is back: it would land in the picture.
  HoldOutput();
  // The sound device is looked for before the screen is taken, with the audio libraries'
  // messages kept off the terminal.
  clock_ = std::make_unique<Clock>(machine(), Clock::Options{options_.sound, true});
  if (const std::string line = clock_->NoSoundLine(); !line.empty()) Notice("vornakle: " + line);

  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  // VORNAKLE_UTF8=1 for a UTF-8 terminal reached with a locale that is not (LANG=C over ssh).
  const char* utf8Setting = std::getenv("VORNAKLE_UTF8");
  const bool utf8 = utf8Setting && *utf8Setting ? std::strcmp(utf8Setting, "0") != 0
                                                : std::strcmp(codeset, "UTF-8") == 0;
  utf8_ = utf8;
  escapeTime_ = std::chrono::milliseconds(kEscapeDelayMs);
  if (const char* delay = std::getenv("ESCDELAY")) {
    const int ms = std::atoi(delay);
    if (ms > 0 && ms <= 10000) escapeTime_ = std::chrono::milliseconds(ms);
  }
  haveTermios = tcgetattr(STDIN_FILENO, &savedTermios) == 0;
  const char* term = std::getenv("TERM");
  const std::string termName = term ? term : "";
  SCREEN* screen = termName.empty() ? nullptr : newterm(termName.c_str(), stdout, stdin);
  bool profile = false;
  if (!screen) {
    // Terminals unknown here (a new emulator's name sent over ssh, or no TERM at all) all speak
    // the xterm's language: the built-in profile is xterm-256color's, whose fixed colours are the
    // issue's own, where a terminal's sixteen are its theme's.
    for (const char* name : {"xterm-256color", "xterm", "ansi"}) {
      screen = newterm(name, stdout, stdin);
      if (screen) break;
    }
    if (!screen) {
      const std::string what = termName.empty() ? "TERM is not set" : "TERM=" + platform::QuoteName(termName) + " is unknown here";
      std::fprintf(stderr,
                   "vornakle: %s and terminfo lacks the built-in xterm profile: this terminal "
                   "cannot be used\n",
                   what.c_str());
      throw HostUnusable{};
    }
    profile = true;
    Notice(termName.empty() ? "vornakle: TERM is not set; using the built-in xterm-256color profile"
                            : "vornakle: TERM=" + platform::QuoteName(termName) +
                                  " is unknown here; using the built-in xterm-256color profile");
  }
  set_term(screen);
  screen_ = screen;
  // A terminal that cannot place its cursor would show a stream of cells, and its keys could not
  // be told from Escape.
  cursorAddress = Capability("cup");
  if (!cursorAddress) {
    endwin();
    delscreen(screen);
    screen_ = nullptr;
    std::fprintf(stderr,
                 "vornakle: this terminal (TERM=%s) cannot place its cursor, which the reader's "
                 "screen needs: run it in a terminal that can, such as xterm, or read the text "
                 "edition with -a\n",
                 termName.c_str());
    throw HostUnusable{};
  }
  active_ = true;
  raw();  // Ctrl+C is a key, as the break key is off; Ctrl+Z is the host's
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // The keypad's strings are terminfo's in keypad-transmit mode; the keys themselves are read
  // here, not by curses (meta mode is left alone: xterm's would make Alt set the eighth bit).
  keypad(stdscr, TRUE);
  curs_set(0);
  clear_.clear();
  AppendCapability(clear_, "clear");
  if (clear_.empty()) clear_ = "\x1b[H\x1b[2J";
  // curses clears the screen once; from then on stdscr is never written and curses reads no
  // keys (this host reads and decodes the bytes), so it never repaints over the cells written
  // here.
  erase();
  refresh();

  // The xterm family's modes: the wheel reported (SGR form, X10 where that is all there is),
  // Alt sent as ESC with the key instead of as an eighth bit (its old state saved and put back).
  const bool family = profile || XtermFamily(termName);
  modesOn_.clear();
  modesOff_.clear();
  if (family) {
    modesOn_ += "\x1b[?1036s\x1b[?1036h";
    modesOff_ += "\x1b[?1036r";
  }
  if (family || Capability("kmous")) {
    modesOn_ += "\x1b[?1000h\x1b[?1006h";
    modesOff_ += "\x1b[?1006l\x1b[?1000l";
  }
  Write(modesOn_);
  alternateScreen_ = Capability("smcup") != nullptr;
  terminfo_ = TerminfoKeys();
  for (const std::string& name : TerminfoKeys::Names()) {
    if (const char* value = Capability(name.c_str())) terminfo_.Add(name, value);
  }
  // The volume is shown in the title in xterm's family, which keeps the title before it on a
  // stack; elsewhere in the status line, where terminfo has one.
  levelBegin_.clear();
  levelOn_.clear();
  levelOff_.clear();
  levelHide_.clear();
  const char* toStatus = Capability("tsl");
  const char* fromStatus = Capability("fsl");
  if (family) {
    // Where there is no stack, the title is left as the program's name.
    levelBegin_ = "\x1b[22;0t";
    levelOn_ = "\x1b]2;";
    levelOff_ = "\x07";
    levelHide_ = "\x1b]2;vornakle\x07\x1b[23;0t";
  } else if (tigetflag(const_cast<char*>("hs")) > 0 && toStatus && fromStatus) {
    if (const char* moved = tiparm(toStatus, 0)) AppendPadded(levelOn_, moved);
    AppendPadded(levelOff_, fromStatus);
    if (const char* hide = Capability("dsl")) {
      AppendPadded(levelHide_, hide);
    } else {
      levelHide_ = levelOn_ + levelOff_;
    }
  }

  restoreLength = 0;
  std::string restore = modesOff_;
  AppendCapability(restore, "sgr0");
  AppendCapability(restore, "cnorm");
  AppendCapability(restore, "rmkx");
  AppendCapability(restore, "rmcup");
  restoreLength = std::min(restore.size(), sizeof restoreBytes);
  std::memcpy(restoreBytes, restore.data(), restoreLength);
  signals::Install(&EmergencyRestore);
  struct sigaction action {};
  action.sa_handler = &OnContinue;
  sigemptyset(&action.sa_mask);
  sigaction(SIGCONT, &action, nullptr);

  const bool rgb = tigetflag(const_cast<char*>("RGB")) > 0;
  const int colours = tigetnum(const_cast<char*>("colors"));
  LineDrawing lineDrawing;
  if (!utf8) {
    std::string enter;
    std::string exit;
    AppendCapability(enter, "smacs");
    AppendCapability(exit, "rmacs");
    lineDrawing = LineDrawingFrom(Capability("acsc"), enter, exit);
    Notice(std::string("vornakle: the locale's character set (") + codeset +
           ") is not UTF-8, so boxes and blocks were drawn " +
           (lineDrawing.usable() ? "with the terminal's line-drawing set" : "in ASCII") +
           "; for the real picture run the reader in a UTF-8 locale (e.g. LANG=C.UTF-8), or "
           "with VORNAKLE_UTF8=1 where the terminal is UTF-8 and only the locale is not");
  }
  picture_ = std::make_unique<TerminalPicture>(
      ChooseColourMode(std::getenv("COLORTERM"), rgb, profile ? 256 : colours,
                       !profile && BrightByBoldOnly(termName)),
      utf8, &MoveTo, std::move(lineDrawing));
  return true;
}

void TerminalHost::Close() {
  clock_.reset();
  if (active_) {
    if (!gone_) {
      if (levelUntil_ != SteadyClock::time_point{}) HideLevel();
      Write(modesOff_);
      std::string reset;
      AppendCapability(reset, "sgr0");
      Write(reset.empty() ? "\x1b[0m" : reset);
    }
    curs_set(1);
    endwin();
    // Without an alternate screen the last picture would stay above what follows ("bye...");
    // the program's own exit clears the screen.
    if (!gone_ && !alternateScreen_) Write(clear_);
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
    cursorAddress = nullptr;
    // endwin leaves the keypad in application mode on some terminals; put it back.
    if (!gone_) {
      std::string local;
      AppendCapability(local, "rmkx");
      Write(local);
    }
    active_ = false;
    signals::Uninstall();
    signal(SIGCONT, SIG_DFL);
  }
}

std::string TerminalHost::DescribeClock() const { return clock_ ? clock_->Describe() : ""; }

void TerminalHost::OnFrame() {
  clock_->Check();
  if (levelUntil_ != SteadyClock::time_point{} && Now() >= levelUntil_) HideLevel();
}

void TerminalHost::OnLoudness(int percent) {
  if (clock_) clock_->SetVolume(percent);
  ShowLevel();
}

void TerminalHost::ShowLevel() {
  if (levelOn_.empty() || gone_) return;
  std::string text = muted() ? "vornakle: muted" : "vornakle: volume " + std::to_string(volume()) + "%";
  if (clock_ && !clock_->NoSoundLine().empty()) text += " (no sound device)";
  std::string out;
  if (levelUntil_ == SteadyClock::time_point{}) out += levelBegin_;
  out += levelOn_ + text + levelOff_;
  Write(out);
  levelUntil_ = Now() + kLevelShown;
}

void TerminalHost::HideLevel() {
  Write(levelHide_);
  levelUntil_ = {};
}

void TerminalHost::Gone() {
  gone_ = true;  // the terminal went away: the program is led to its end
  RequestEnd();
}

void TerminalHost::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Gone();
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

void TerminalHost::TakeEvents(Waiting) {
  if (!gone_) ReadKeys();
}

void TerminalHost::ReadKeys() {
  // Everything the terminal has sent is read at each wait (the core drops a key that finds the
  // BIOS buffer full).
  const auto now = Now();
  // Bytes that waited out the escape time alone are all there is: a lone ESC is Escape.
  if (!pending_.empty() && now - lastByte_ >= escapeTime_) DecodePending(true);
  char buffer[1024];
  for (;;) {
    int waiting = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting <= 0) return;
    const ssize_t n = read(STDIN_FILENO, buffer, std::min(sizeof buffer, static_cast<std::size_t>(waiting)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    pending_.append(buffer, static_cast<std::size_t>(n));
    lastByte_ = now;
    DecodePending(false);
  }
}

void TerminalHost::DecodePending(bool settled) {
  while (!pending_.empty()) {
    const DecodedInput decoded = DecodeTerminalInput(pending_, terminfo_, utf8_, settled);
    if (decoded.length == 0) return;  // the rest of a sequence may still come
    pending_.erase(0, decoded.length);
    Act(TerminalKeyEvent(decoded.key));
  }
}

void TerminalHost::Act(const TerminalEvent& event) {
  switch (event.action) {
    case TerminalAction::kNothing: break;
    case TerminalAction::kKey: Press(event.key); break;
    case TerminalAction::kScreenshot: Do(HostAction::kScreenshot); break;
    case TerminalAction::kCopyText: Do(HostAction::kCopyText); break;
    case TerminalAction::kSuspend: Suspend(); break;
    case TerminalAction::kMute: Do(HostAction::kMute); break;
    case TerminalAction::kVolumeUp: Do(HostAction::kVolumeUp); break;
    case TerminalAction::kVolumeDown: Do(HostAction::kVolumeDown); break;
    case TerminalAction::kWheelUp: Wheel(1); break;
    case TerminalAction::kWheelDown: Wheel(-1); break;
  }
}

bool TerminalHost::Present(const pc::Vga& picture, std::uint64_t frame, bool changed) {
  if (continued.exchange(false)) {
    picture_->Invalidate();
    drawnOnce_ = false;
  }
  int height = 0;
  int width = 0;
  if (!TerminalSize(width, height)) getmaxyx(stdscr, height, width);
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    drawnOnce_ = false;
  }
  if (width < pc::kColumns || height < pc::kRows - 1) {
    if (!tooSmall_ || !drawnOnce_) {
      Write(TooSmallMessage(width, height, &MoveTo, clear_));
      tooSmall_ = true;
      drawnOnce_ = true;
      picture_->Invalidate();
      if (cursorShown_) curs_set(0);
      cursorShown_ = false;
      return true;
    }
    return false;
  }
  const RowSpan rows = RowsToShow(picture, height);
  const int top = (height - rows.count) / 2;
  const int left = (width - pc::kColumns) / 2;
  std::string out;
  if (tooSmall_ || !drawnOnce_ || top != top_ || left != left_) {
    out += "\x1b[0m" + clear_ + PaintMargins(picture_->mode(), width, height, top, left, rows.count, &MoveTo);
    picture_->Invalidate();
    tooSmall_ = false;
    drawnOnce_ = true;
  }
  top_ = top;
  left_ = left;
  if (out.empty() && !changed) return false;
  picture_->Render(picture, frame, top, left, out, rows);
  const int offset = picture.CursorOffset();
  const int cursorRow = offset / pc::kColumns - rows.first;
  const bool cursor = CursorShows(picture) && cursorRow >= 0 && cursorRow < rows.count;
  if (cursor) out += MoveTo(top + cursorRow, left + offset % pc::kColumns);
  Write(out);
  if (cursor != cursorShown_) {
    curs_set(cursor ? 1 : 0);
    cursorShown_ = cursor;
  }
  return true;
}

void TerminalHost::PutOnClipboard(const std::string& utf8) { Write(ClipboardSequence(utf8)); }

void TerminalHost::Suspend() {
  // As the terminal's own Ctrl+Z would: the terminal as the shell had it, then the whole job
  // stopped; `fg` continues it here, and the screen is drawn anew.
  Write(modesOff_);
  std::string reset;
  AppendCapability(reset, "sgr0");
  Write(reset);
  endwin();
  std::string local;
  AppendCapability(local, "rmkx");
  Write(local);
  struct sigaction stop {};
  struct sigaction saved {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &saved);
  kill(0, SIGTSTP);
  sigaction(SIGTSTP, &saved, nullptr);
  refresh();  // curses takes the terminal again: its modes, keypad and alternate screen
  Write(modesOn_);
  curs_set(cursorShown_ ? 1 : 0);
  picture_->Invalidate();
  drawnOnce_ = false;
  continued = false;
}

void TerminalHost::OnEndSignal(int signal) {
  // A hang-up: nothing more can be drawn or read.
  if (signal == SIGHUP) gone_ = true;
}

void TerminalHost::Wait(SteadyClock::duration wait) {
  if (wait <= decltype(wait)::zero()) return;
  if (!active_ || gone_ || wait < std::chrono::milliseconds(1)) {
    std::this_thread::sleep_for(wait);
    return;
  }
  // The first bytes of a sequence wait for the rest only as long as the escape time.
  if (!pending_.empty()) {
    wait = std::clamp<SteadyClock::duration>(lastByte_ + escapeTime_ - Now(), std::chrono::milliseconds(1), wait);
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&input, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
  if (ready <= 0) return;
  // The terminal went away: a hang-up, or end of file (readable with nothing to read).
  int waiting = 0;
  if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 ||
      ((input.revents & POLLIN) != 0 && ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 &&
       waiting == 0)) {
    Gone();
  }
}

}  // namespace host
