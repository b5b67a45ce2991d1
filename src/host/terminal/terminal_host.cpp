// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// ncursesw for the terminal's modes and keys; the cells are written with terminfo's cursor
// addressing and SGR colours by TerminalPicture, so true colour works whatever TERM says.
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
#include "host/common/signals.h"

// term.h defines macros named after every capability (lines, columns, clear_screen...).
#undef lines
#undef columns

namespace host {
namespace {

constexpr int kFramesPerPicture = 2;  // 35 pictures a second: enough for the flash and blink
constexpr int kEscapeDelayMs = 25;    // a lone Escape is taken as Escape after this long
constexpr wint_t kSuspendKey = 26;    // Ctrl+Z
constexpr wint_t kCopyLetter = 'c';   // Alt+C copies the screen's text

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

int ExtendedKey(const char* name) {
  const char* value = Capability(name);
  if (!value) return 0;
  const int code = key_defined(value);
  return code > 0 ? code : 0;
}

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
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "\x1b]52;c;";
  std::size_t i = 0;
  for (; i + 2 < text.size(); i += 3) {
    const auto bits = static_cast<unsigned>(static_cast<unsigned char>(text[i])) << 16 |
                      static_cast<unsigned>(static_cast<unsigned char>(text[i + 1])) << 8 |
                      static_cast<unsigned char>(text[i + 2]);
    out += kDigits[bits >> 18 & 63];
    out += kDigits[bits >> 12 & 63];
    out += kDigits[bits >> 6 & 63];
    out += kDigits[bits & 63];
  }
  if (i < text.size()) {
    const bool two = i + 1 < text.size();
    const auto bits = static_cast<unsigned>(static_cast<unsigned char>(text[i])) << 16 |
                      (two ? static_cast<unsigned>(static_cast<unsigned char>(text[i + 1])) << 8 : 0u);
    out += kDigits[bits >> 18 & 63];
    out += kDigits[bits >> 12 & 63];
    out += two ? kDigits[bits >> 6 & 63] : '=';
    out += '=';
  }
  return out + "\x07";
}

// Entries of terminals that draw SGR 90-97 and 100-107 as bright colours even where terminfo
// lists eight: every terminal emulator of the xterm family, and tmux and screen.
bool XtermLike(std::string_view name) {
  for (std::string_view family : {"xterm", "screen", "tmux", "rxvt"}) {
    if (name.substr(0, family.size()) == family) return true;
  }
  return false;
}

}  // namespace

ColourMode ChooseColourMode(const char* colorterm, bool rgbFlag, int colours, bool xtermLike) {
  if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return ColourMode::kTrueColour;
  }
  if (rgbFlag) return ColourMode::kTrueColour;
  if (colours >= 256) return ColourMode::k256;
  if (colours >= 16) return ColourMode::k16;
  if (colours >= 8 && xtermLike) return ColourMode::k16;
  return ColourMode::k8;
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
  const bool utf8 = std::strcmp(codeset, "UTF-8") == 0;
  haveTermios = tcgetattr(STDIN_FILENO, &savedTermios) == 0;
  const char* term = std::getenv("TERM");
  const std::string termName = term ? term : "";
  SCREEN* screen = termName.empty() ? nullptr : newterm(termName.c_str(), stdout, stdin);
  bool profile = false;
  if (!screen) {
    // Terminals unknown here (a new emulator's name sent over ssh, or no TERM at all) all speak
    // the xterm's language: the built-in profile is the xterm entry every system has.
    for (const char* name : {"xterm", "ansi"}) {
      screen = newterm(name, stdout, stdin);
      if (screen) break;
    }
    if (!screen) {
      const std::string what = termName.empty() ? "TERM is not set" : "TERM=" + termName + " is unknown here";
      std::fprintf(stderr,
                   "vornakle: %s and terminfo lacks the built-in xterm profile: this terminal "
                   "cannot be used\n",
                   what.c_str());
      throw HostUnusable{};
    }
    profile = true;
    Notice(termName.empty()
               ? "vornakle: TERM is not set; using the built-in xterm profile"
               : "vornakle: TERM=" + termName + " is unknown here; using the built-in xterm profile");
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
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  curs_set(0);
  clear_.clear();
  AppendCapability(clear_, "clear");
  if (clear_.empty()) clear_ = "\x1b[H\x1b[2J";
  // curses clears the screen once; from then on stdscr is never written, so get_wch never
  // repaints over the cells written here.
  erase();
  refresh();

  restoreLength = 0;
  std::string restore;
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

  controlKeys_ = {ExtendedKey("kLFT5"), ExtendedKey("kRIT5"), ExtendedKey("kHOM5"),
                  ExtendedKey("kEND5"), ExtendedKey("kPRV5"), ExtendedKey("kNXT5")};
  controlInsert_ = ExtendedKey("kIC5");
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
           "; for the real picture run the reader in a UTF-8 locale (e.g. LANG=C.UTF-8)");
  }
  picture_ = std::make_unique<TerminalPicture>(
      ChooseColourMode(std::getenv("COLORTERM"), rgb, colours, profile || XtermLike(termName)),
      utf8, &MoveTo, std::move(lineDrawing));
  return true;
}

void TerminalHost::Close() {
  clock_.reset();
  if (active_) {
    if (!gone_) {
      std::string reset;
      AppendCapability(reset, "sgr0");
      Write(reset.empty() ? "\x1b[0m" : reset);
    }
    curs_set(1);
    endwin();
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

void TerminalHost::OnFrame() { clock_->Check(); }

void TerminalHost::OnLoudness(int percent) {
  if (clock_) clock_->SetVolume(percent);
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
  // Everything the terminal has sent is read at each wait. A key that finds the BIOS buffer
  // full is dropped, as on a PC: keys left waiting in the terminal would take effect long after
  // they were typed (each F1 or F2 flashes for 0.4 s).
  for (;;) {
    wint_t value = 0;
    const int status = get_wch(&value);
    if (status == ERR) return;
    if (status == KEY_CODE_YES && value == KEY_RESIZE) {
      drawnOnce_ = false;
      continue;
    }
    if (status == OK && value == kSuspendKey) {
      Suspend();
      continue;
    }
    if (status == KEY_CODE_YES && value == KEY_F(12)) {
      Do(HostAction::kScreenshot);
      continue;
    }
    if (status == KEY_CODE_YES && controlInsert_ != 0 && static_cast<int>(value) == controlInsert_) {
      Do(HostAction::kCopyText);
      continue;
    }
    if (status == KEY_CODE_YES || value != 27) {
      if (auto key = TerminalKeyToBios(status == KEY_CODE_YES, static_cast<std::uint32_t>(value),
                                       controlKeys_)) {
        Press(*key);
      }
    } else {
      ReadAfterEscape();
    }
  }
}

void TerminalHost::ReadAfterEscape() {
  // curses gives Escape alone when what follows is no key it knows. Terminals send Alt+key as
  // Escape and the key together, and the keypad's keys in application mode as Escape, O and a
  // letter; a lone Escape comes alone.
  wint_t next = 0;
  const int nextStatus = get_wch(&next);
  if (nextStatus == OK && next == 'O') {
    wint_t third = 0;
    const int thirdStatus = get_wch(&third);
    if (thirdStatus == OK && third < 128) {
      if (auto key = KeypadApplicationKey(static_cast<char>(third))) {
        Press(*key);
        return;
      }
    }
    Press(*AltCharacterKey('O'));
    if (thirdStatus != ERR) {
      if (auto key = TerminalKeyToBios(thirdStatus == KEY_CODE_YES,
                                       static_cast<std::uint32_t>(third), controlKeys_)) {
        Press(*key);
      }
    }
    return;
  }
  if (nextStatus == OK && next == kCopyLetter) {
    Do(HostAction::kCopyText);
    return;
  }
  if (nextStatus == OK && next > 32 && next < 127) {
    if (auto key = AltCharacterKey(static_cast<char>(next))) {
      Press(*key);
      return;
    }
  }
  Press(*BiosKeyFor(Key::kEscape));
  if (nextStatus == ERR) return;
  if (nextStatus == KEY_CODE_YES && next == KEY_RESIZE) {
    drawnOnce_ = false;
    return;
  }
  if (auto key = TerminalKeyToBios(nextStatus == KEY_CODE_YES, static_cast<std::uint32_t>(next),
                                   controlKeys_)) {
    Press(*key);
  }
}

bool TerminalHost::Present(const pc::Vga& picture, std::uint64_t frame, bool changed) {
  if (continued.exchange(false)) {
    picture_->Invalidate();
    drawnOnce_ = false;
  }
  int height = 0;
  int width = 0;
  getmaxyx(stdscr, height, width);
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
