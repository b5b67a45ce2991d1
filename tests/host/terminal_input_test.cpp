// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// What the terminal host makes of the bytes terminals send: every key's sequence read whole,
// through terminfo or the common forms, Alt as ESC with a key, and only a lone ESC as Escape.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/terminal/terminal_input.h"

namespace host {
namespace {

// Small terminfo entries, with the key strings that matter here.
TerminfoKeys Entry(const std::vector<std::pair<std::string, std::string>>& strings) {
  TerminfoKeys keys;
  for (const auto& [name, sequence] : strings) keys.Add(name, sequence);
  return keys;
}

const TerminfoKeys& None() {  // a TERM terminfo does not know: the common forms alone
  static const TerminfoKeys keys;
  return keys;
}
const TerminfoKeys& Xterm() {
  static const TerminfoKeys keys = Entry({{"kcuu1", "\x1bOA"}, {"khome", "\x1bOH"}, {"kend", "\x1bOF"},
                                          {"kf1", "\x1bOP"}, {"kf12", "\x1b[24~"},
                                          {"kIC5", "\x1b[2;5~"}, {"kLFT5", "\x1b[1;5D"}});
  return keys;
}
const TerminfoKeys& Screen() {  // screen, linux and vt220 name no Ctrl+Insert
  static const TerminfoKeys keys = Entry({{"kf1", "\x1bOP"}, {"khome", "\x1b[1~"}, {"kend", "\x1b[4~"}});
  return keys;
}
const TerminfoKeys& Linux() {
  static const TerminfoKeys keys = Entry({{"kf1", "\x1b[[A"}, {"kf5", "\x1b[[E"}, {"khome", "\x1b[1~"}});
  return keys;
}
const TerminfoKeys& Vt100() {  // no Home, End, PgUp, PgDn or F12
  static const TerminfoKeys keys = Entry({{"kcuu1", "\x1bOA"}, {"kf1", "\x1bOP"}, {"kf4", "\x1bOS"}});
  return keys;
}
const TerminfoKeys& Vt52() {
  static const TerminfoKeys keys = Entry({{"kcuu1", "\x1b" "A"}, {"kcud1", "\x1b" "B"}});
  return keys;
}
const TerminfoKeys& Rxvt() {  // names its keys in forms of its own
  static const TerminfoKeys keys = Entry({{"kf13", "\x1b[25~"}, {"kf27", "\x1b[25^"}, {"ka1", "\x1bOw"},
                                          {"kc3", "\x1bOs"}, {"kent", "\x1bOM"}, {"kNXT5", "\x1b[6^"},
                                          {"kb2", "\x1bOu"}});
  return keys;
}
const TerminfoKeys& Sco() {  // F1 where xterm reports the mouse
  static const TerminfoKeys keys = Entry({{"kf1", "\x1b[M"}});
  return keys;
}

TerminalEvent K(std::uint16_t word) {
  return {TerminalAction::kKey, BiosKey{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)}};
}
TerminalEvent A(TerminalAction action) { return {action, BiosKey{0, 0}}; }

// Decodes bytes as they came in one read, the escape time passing after the last of them; the
// events that do something.
std::vector<TerminalEvent> Events(std::string_view bytes, const TerminfoKeys& terminfo, bool utf8) {
  std::vector<TerminalEvent> events;
  while (!bytes.empty()) {
    DecodedInput d = DecodeTerminalInput(bytes, terminfo, utf8, false);
    if (d.length == 0) d = DecodeTerminalInput(bytes, terminfo, utf8, true);
    EXPECT_GT(d.length, 0u);
    if (d.length == 0) break;
    EXPECT_LE(d.length, bytes.size());
    const TerminalEvent event = TerminalKeyEvent(d.key);
    if (event.action != TerminalAction::kNothing) events.push_back(event);
    bytes.remove_prefix(std::min(d.length, bytes.size()));
  }
  return events;
}

std::string Show(const std::vector<TerminalEvent>& events) {
  std::string s;
  char buffer[32];
  for (const TerminalEvent& e : events) {
    std::snprintf(buffer, sizeof buffer, " %d:%04X", static_cast<int>(e.action), e.key.Word());
    s += buffer;
  }
  return s.empty() ? " nothing" : s;
}

struct InputCase {
  const char* what;
  const TerminfoKeys& (*terminfo)();
  std::string bytes;
  std::vector<TerminalEvent> expected;  // empty: no key at all
  bool utf8 = true;
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.what; }

class TerminalInput : public testing::TestWithParam<InputCase> {};

TEST_P(TerminalInput, GivesTheBiosKeyOrHostActionOrNothing) {
  const InputCase& c = GetParam();
  EXPECT_EQ(Show(Events(c.bytes, c.terminfo(), c.utf8)), Show(c.expected)) << c.what;
}

const TerminalEvent kEscape = K(0x011B);
const TerminalEvent kUp = K(0x4800);
const TerminalEvent kDown = K(0x5000);
const TerminalEvent kHome = K(0x4700);
const TerminalEvent kEnd = K(0x4F00);
const TerminalEvent kF1 = K(0x3B00);
const TerminalEvent kWheelUp = A(TerminalAction::kWheelUp);
const TerminalEvent kWheelDown = A(TerminalAction::kWheelDown);

INSTANTIATE_TEST_SUITE_P(
    Sequences, TerminalInput,
    testing::Values(
        // Keys terminfo does not know, read in the forms terminals send them.
        InputCase{"urxvt's F1 under an unknown TERM", None, "\x1b[11~", {kF1}},
        InputCase{"tmux's Home under xterm-256color", Xterm, "\x1b[1~", {kHome}},
        InputCase{"tmux's End under xterm-256color", Xterm, "\x1b[4~", {kEnd}},
        InputCase{"rxvt's Home and End", None, "\x1b[7~\x1b[8~", {kHome, kEnd}},
        InputCase{"vt100: PgUp", Vt100, "\x1b[5~", {K(0x4900)}},
        InputCase{"vt100: PgDn", Vt100, "\x1b[6~", {K(0x5100)}},
        InputCase{"vt100: Home and End as xterm sends them", Vt100, "\x1b[H\x1b[F", {kHome, kEnd}},
        InputCase{"vt100: F12 takes a screenshot", Vt100, "\x1b[24~", {A(TerminalAction::kScreenshot)}},
        InputCase{"Ctrl+Insert on screen", Screen, "\x1b[2;5~", {A(TerminalAction::kCopyText)}},
        InputCase{"Ctrl+Insert on rxvt", None, "\x1b[2^", {A(TerminalAction::kCopyText)}},
        InputCase{"an unknown CSI", Xterm, "\x1b[99~", {}},
        InputCase{"bracketed paste marks", Xterm, "\x1b[200~a\x1b[201~", {K(0x1E61)}},
        InputCase{"keypad 5 and focus reports", None, "\x1b[E\x1b[G\x1bOu\x1b[I\x1b[O", {}},
        InputCase{"a reply nobody asked for", None, "\x1b[?1;2c\x1b[>0;95;0c", {}},
        // terminfo first: its forms of no family.
        InputCase{"vt52's Up", Vt52, "\x1b" "A", {kUp}},
        InputCase{"the Linux console's F1 and F5", Linux, "\x1b[[A\x1b[[E", {kF1, K(0x3F00)}},
        InputCase{"the Linux console's F-keys, unknown TERM", None, "\x1b[[B\x1b[[C", {K(0x3C00), K(0x3D00)}},
        InputCase{"SCO's F1 is no mouse report", Sco, "\x1b[M", {kF1}},
        InputCase{"terminfo's Shift+F1 (F13) and Ctrl+F3 (F27)", Rxvt, "\x1b[25~\x1b[25^",
                  {K(0x5400), K(0x6000)}},
        InputCase{"terminfo's keypad corners, Enter and 5, Ctrl+PgDn", Rxvt,
                  "\x1bOw\x1bOs\x1bOM\x1bOu\x1b[6^", {kHome, K(0x5100), K(0x1C0D), K(0x7600)}},
        // SS3 and the application keypad.
        InputCase{"SS3 cursor and F-keys", None, "\x1bOA\x1bOH\x1bOP\x1bOR", {kUp, kHome, kF1, K(0x3D00)}},
        InputCase{"the keypad in application mode", None, "\x1bOx\x1bOs\x1bOM\x1bOk",
                  {kUp, K(0x5100), K(0x1C0D), K(0x0D2B)}},
        // Modifiers: xterm's parameter, rxvt's finals, old xterm's SS3 form.
        InputCase{"xterm's Ctrl+Left, Ctrl+PgUp, Shift+F1, Alt+F1", None,
                  "\x1b[1;5D\x1b[5;5~\x1b[1;2P\x1b[1;3P", {K(0x7300), K(0x8400), K(0x5400), K(0x6800)}},
        InputCase{"rxvt's Ctrl+PgUp, Ctrl+Left, Shift+Up", None, "\x1b[5^\x1bOd\x1b[a",
                  {K(0x8400), K(0x7300), kUp}},
        InputCase{"old xterm's Ctrl+Left", None, "\x1bO5D", {K(0x7300)}},
        InputCase{"Ctrl+Up has no code", None, "\x1b[1;5A", {}},
        InputCase{"Ctrl+Enter by modifyOtherKeys", None, "\x1b[27;5;13~", {K(0x1C0A)}},
        InputCase{"Alt+Enter in the kitty form", None, "\x1b[13;3u", {}},
        // Alt: ESC and a key.
        InputCase{"Alt+Enter", Xterm, "\x1b\r", {}},
        InputCase{"Alt+Space", Xterm, "\x1b ", {}},
        InputCase{"Alt+Backspace", Xterm, "\x1b\x7f\x1b\b", {}},
        InputCase{"Alt+Tab", Xterm, "\x1b\t", {}},
        InputCase{"Alt+[ alone", Xterm, "\x1b[", {}},
        InputCase{"Alt+O alone", Xterm, "\x1bO", {K(0x1800)}},
        InputCase{"Alt+Esc", Xterm, "\x1b\x1b", {}},
        InputCase{"Ctrl+Alt+letter is Alt+letter", Xterm, "\x1b\x01\x1b\x18", {K(0x1E00), K(0x2D00)}},
        InputCase{"Alt+letter", Xterm, "\x1bx\x1bQ", {K(0x2D00), K(0x1000)}},
        InputCase{"Alt+1..3 are F1..F3", Xterm, "\x1b" "1\x1b" "2\x1b" "3", {kF1, K(0x3C00), K(0x3D00)}},
        InputCase{"Alt+C copies", Xterm, "\x1b" "c\x1b" "C", {A(TerminalAction::kCopyText), A(TerminalAction::kCopyText)}},
        InputCase{"Alt+M mutes", Xterm, "\x1bm", {A(TerminalAction::kMute)}},
        InputCase{"Alt with a key of its own sequence (rxvt)", None, "\x1b\x1b[B\x1b\x1b[11~", {A(TerminalAction::kVolumeDown), K(0x6800)}},
        InputCase{"Alt+é", Xterm, "\x1b\xc3\xa9", {}},
        // Volume, the wheel.
        InputCase{"Alt+Up, Ctrl+Shift+Down", None, "\x1b[1;3A\x1b[1;6B",
                  {A(TerminalAction::kVolumeUp), A(TerminalAction::kVolumeDown)}},
        InputCase{"the wheel in the SGR form", None, "\x1b[<64;10;5M\x1b[<65;10;5M\x1b[<69;1;1M",
                  {kWheelUp, kWheelDown, kWheelDown}},
        InputCase{"mouse buttons are no keys", None, "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<35;3;3M", {}},
        InputCase{"the wheel in the X10 form", None, "\x1b[M`!!\x1b[Ma!!\x1b[M !!", {kWheelUp, kWheelDown}},
        // A lone ESC, and sequences that never end.
        InputCase{"a lone Esc", Xterm, "\x1b", {kEscape}},
        InputCase{"a CSI cut short", None, "\x1b[1;5", {}},
        InputCase{"a CSI broken by a control byte", None, "\x1b[1\r", {K(0x1C0D)}},
        InputCase{"an endless CSI", None, "\x1b[" + std::string(200, '1') + "~", {}},
        // Characters.
        InputCase{"Enter, Backspace, Tab, Ctrl+C", None, "\r\n\x7f\b\t\x03",
                  {K(0x1C0D), K(0x1C0D), K(0x0E08), K(0x0E08), K(0x0F09), K(0x2E03)}},
        InputCase{"Ctrl+Z suspends", None, "\x1a", {A(TerminalAction::kSuspend)}},
        InputCase{"characters and the laptop alternatives", None, "q b", {K(0x1071), K(0x5100), K(0x4900)}},
        InputCase{"UTF-8 into the code page", None, "\xc3\xa9\xe2\x96\x91\xe4\xb8\xad", {K(0x0082), K(0x00B0)}},
        InputCase{"broken UTF-8", None, "\xc3q\xe0\x80\x80\xed\xa0\x80\xff\xc3", {K(0x1071)}},
        InputCase{"Latin-1 without UTF-8", None, "\xe9\x85", {K(0x0082)}, false},
        InputCase{"8-bit CSI and SS3 without UTF-8", None, "\x9b" "A\x8fP\x9b" "4~", {kUp, kF1, kEnd}, false},
        InputCase{"8-bit CSI is no character in UTF-8", None, "\x9b" "A", {K(0x1E41)}}),
    [](const testing::TestParamInfo<InputCase>& param) {
      std::string name;
      for (const char* p = param.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(TerminalInputTiming, ALoneEscWaitsForTheEscapeTime) {
  // Until the escape time has passed, ESC may be the start of a key; then it is Escape.
  EXPECT_EQ(DecodeTerminalInput("\x1b", None(), true, false).length, 0u);
  const DecodedInput settled = DecodeTerminalInput("\x1b", None(), true, true);
  ASSERT_EQ(settled.length, 1u);
  EXPECT_EQ(TerminalKeyEvent(settled.key), kEscape);
  // A sequence waits for its final byte; a character after ESC is Alt with it at once.
  EXPECT_EQ(DecodeTerminalInput("\x1b[", None(), true, false).length, 0u);
  EXPECT_EQ(DecodeTerminalInput("\x1b[2;", None(), true, false).length, 0u);
  EXPECT_EQ(DecodeTerminalInput("\x1bO", None(), true, false).length, 0u);
  EXPECT_EQ(DecodeTerminalInput("\x1b\x1b", None(), true, false).length, 0u);
  EXPECT_EQ(DecodeTerminalInput("\x1b[[", None(), true, false).length, 0u);
  EXPECT_EQ(DecodeTerminalInput("\x1b[M`", None(), true, false).length, 0u);
  EXPECT_EQ(DecodeTerminalInput("\xe2\x96", None(), true, false).length, 0u);
  EXPECT_EQ(DecodeTerminalInput("\x1bx", None(), true, false).length, 2u);
  // A prefix of a terminfo string waits too (vt52 has no final byte to wait for).
  EXPECT_EQ(DecodeTerminalInput("\x1b[[", Linux(), true, false).length, 0u);
  // Two keys in one read: the first is taken alone.
  EXPECT_EQ(DecodeTerminalInput("\x1b[A\x1b[B", None(), true, false).length, 3u);
}

}  // namespace
}  // namespace host
