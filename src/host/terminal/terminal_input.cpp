// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Terminal bytes to keys: escape sequences read to their final byte, terminfo first, then the
// common forms; the terminal host's key table.
#include "host/terminal/terminal_input.h"

#include <algorithm>

#include "pc/cp437.h"
#include "platform/utf8.h"

namespace host {
namespace {

constexpr char kEsc = 0x1B;
// Longer than any key's sequence: an unfinished sequence of this many bytes is no key, and is
// dropped without waiting for its end.
constexpr std::size_t kLongestSequence = 64;

TerminalKey Nothing() { return {}; }

TerminalKey Named(Key key, Modifiers modifiers = {}) {
  TerminalKey k;
  k.kind = TerminalKey::Kind::kKey;
  k.key = key;
  k.modifiers = modifiers;
  return k;
}

TerminalKey Wheel(TerminalKey::Kind kind) {
  TerminalKey k;
  k.kind = kind;
  return k;
}

TerminalKey Character(char32_t c, Modifiers modifiers = {}) {
  TerminalKey k;
  k.kind = TerminalKey::Kind::kCharacter;
  k.character = c;
  k.modifiers = modifiers;
  return k;
}

Key FunctionKey(int n) { return static_cast<Key>(static_cast<int>(Key::kF1) + n - 1); }

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8 (Meta taken as Alt).
Modifiers FromParameter(int parameter) {
  if (parameter < 2) return {};
  const int bits = parameter - 1;
  return {(bits & 1) != 0, (bits & 4) != 0, (bits & 10) != 0};
}

struct Capability {
  std::string name;
  TerminalKey key;
};

const std::vector<Capability>& Capabilities() {
  static const std::vector<Capability> table = [] {
    std::vector<Capability> t;
    const Modifiers shift{true, false, false};
    const Modifiers ctrl{false, true, false};
    const Modifiers alt{false, false, true};
    const Modifiers ctrlShift{true, true, false};
    for (const auto& [name, key] : std::vector<std::pair<std::string, Key>>{
             {"kcuu1", Key::kUp}, {"kcud1", Key::kDown}, {"kcub1", Key::kLeft},
             {"kcuf1", Key::kRight}, {"khome", Key::kHome}, {"kend", Key::kEnd},
             {"kpp", Key::kPageUp}, {"knp", Key::kPageDown}, {"kich1", Key::kInsert},
             {"kdch1", Key::kDelete}, {"kent", Key::kEnter}, {"ka1", Key::kHome},
             {"ka3", Key::kPageUp}, {"kc1", Key::kEnd}, {"kc3", Key::kPageDown}}) {
      t.push_back({name, Named(key)});
    }
    t.push_back({"kb2", Nothing()});  // the keypad's 5
    t.push_back({"kcbt", Named(Key::kTab, shift)});
    // terminfo numbers Shift+F1-F12 as F13-F24, Ctrl as F25-F36, Ctrl+Shift as F37-F48 and
    // Alt as F49-F60.
    const Modifiers byTwelve[] = {{}, shift, ctrl, ctrlShift, alt};
    for (int n = 1; n <= 60; ++n) {
      t.push_back({"kf" + std::to_string(n), Named(FunctionKey((n - 1) % 12 + 1), byTwelve[(n - 1) / 12])});
    }
    // Shifted keys (kLFT...) and the extended names with xterm's modifier number (kUP5 is
    // Ctrl+Up).
    const std::pair<std::string, Key> bases[] = {
        {"UP", Key::kUp},    {"DN", Key::kDown},    {"LFT", Key::kLeft},    {"RIT", Key::kRight},
        {"HOM", Key::kHome}, {"END", Key::kEnd},    {"PRV", Key::kPageUp},  {"NXT", Key::kPageDown},
        {"IC", Key::kInsert}, {"DC", Key::kDelete}};
    for (const auto& [base, key] : bases) {
      t.push_back({"k" + base, Named(key, shift)});
      for (int n = 3; n <= 8; ++n) t.push_back({"k" + base + std::to_string(n), Named(key, FromParameter(n))});
    }
    return t;
  }();
  return table;
}

// The number parameters of a CSI sequence, after an optional private marker (< = > ?); kitty's
// sub-parameters after ':' are left out. A missing number is 0.
struct Parameters {
  char marker = 0;
  std::vector<int> values;
  int At(std::size_t i, int absent = 0) const { return i < values.size() ? values[i] : absent; }
};

Parameters ParseParameters(std::string_view text) {
  Parameters p;
  if (!text.empty() && text[0] >= '<' && text[0] <= '?') {
    p.marker = text[0];
    text.remove_prefix(1);
  }
  if (text.empty()) return p;
  p.values.push_back(0);
  bool sub = false;
  for (const char c : text) {
    if (c == ';') {
      p.values.push_back(0);
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub) {
      int& v = p.values.back();
      v = std::min(v * 10 + (c - '0'), 1 << 20);
    }
  }
  return p;
}

// vt220's numbered keys as xterm, rxvt, tmux and the Linux console send them (ESC [ n ~).
std::optional<Key> NumberedKey(int n) {
  switch (n) {
    case 1: case 7: return Key::kHome;  // vt220's Find; rxvt's Home
    case 2: return Key::kInsert;
    case 3: return Key::kDelete;
    case 4: case 8: return Key::kEnd;   // vt220's Select; rxvt's End
    case 5: return Key::kPageUp;
    case 6: return Key::kPageDown;
    case 11: case 12: case 13: case 14: case 15: return FunctionKey(n - 10);
    case 17: case 18: case 19: case 20: case 21: return FunctionKey(n - 11);
    case 23: case 24: return FunctionKey(n - 12);
    default: return std::nullopt;
  }
}

std::optional<Key> CursorKey(char final) {
  switch (final) {
    case 'A': return Key::kUp;
    case 'B': return Key::kDown;
    case 'C': return Key::kRight;
    case 'D': return Key::kLeft;
    case 'H': return Key::kHome;
    case 'F': return Key::kEnd;
    case 'P': case 'Q': case 'R': case 'S': return FunctionKey(final - 'P' + 1);
    default: return std::nullopt;
  }
}

TerminalKey CsiKey(std::string_view parameters, char final) {
  const Parameters p = ParseParameters(parameters);
  if (p.marker == '<') {
    // An SGR mouse report: buttons 64 and 65 are the wheel (4, 8, 16: Shift, Alt, Ctrl).
    if (final != 'M') return Nothing();
    const int button = p.At(0) & ~28;
    if (button == 64) return Wheel(TerminalKey::Kind::kWheelUp);
    if (button == 65) return Wheel(TerminalKey::Kind::kWheelDown);
    return Nothing();
  }
  if (p.marker != 0) return Nothing();  // a report nobody asked for
  switch (final) {
    case '~': case '^': case '$': case '@': {
      // xterm's modifyOtherKeys: ESC [ 27 ; modifier ; character ~
      if (final == '~' && p.At(0) == 27 && p.values.size() >= 3) {
        return Character(static_cast<char32_t>(p.At(2)), FromParameter(p.At(1)));
      }
      const auto key = NumberedKey(p.At(0));
      if (!key) return Nothing();
      // rxvt says the modifiers by the final byte: ^ Ctrl, $ Shift, @ Ctrl+Shift.
      Modifiers modifiers = FromParameter(p.At(1));
      if (final == '^' || final == '@') modifiers.ctrl = true;
      if (final == '$' || final == '@') modifiers.shift = true;
      return Named(*key, modifiers);
    }
    case 'u':  // the fixterms / kitty form: ESC [ character ; modifier u
      return Character(static_cast<char32_t>(p.At(0)), FromParameter(p.At(1)));
    case 'Z':
      return Named(Key::kTab, {true, false, false});
    case 'a': case 'b': case 'c': case 'd':  // rxvt's Shift with the cursor keys
      return Named(*CursorKey(static_cast<char>(final - 'a' + 'A')), {true, false, false});
    default:
      break;
  }
  if (const auto key = CursorKey(final)) return Named(*key, FromParameter(p.At(1)));
  return Nothing();  // keypad 5 (E, G), focus reports, and everything else
}

TerminalKey Ss3Key(std::string_view parameters, char final) {
  // Old xterms put the modifier alone before the final byte (ESC O 5 A).
  const Parameters p = ParseParameters(parameters);
  const Modifiers modifiers = FromParameter(p.values.empty() ? 0 : p.values.back());
  if (const auto key = CursorKey(final)) return Named(*key, modifiers);
  switch (final) {
    case 'a': case 'b': case 'c': case 'd':  // rxvt's Ctrl with the cursor keys
      return Named(*CursorKey(static_cast<char>(final - 'a' + 'A')), {false, true, false});
    // The keypad in application mode, its digits as the cursor keys (Num Lock off).
    case 'M': return Named(Key::kEnter, modifiers);
    case 'x': return Named(Key::kUp, modifiers);
    case 'r': return Named(Key::kDown, modifiers);
    case 't': return Named(Key::kLeft, modifiers);
    case 'v': return Named(Key::kRight, modifiers);
    case 'w': return Named(Key::kHome, modifiers);
    case 'q': return Named(Key::kEnd, modifiers);
    case 'y': return Named(Key::kPageUp, modifiers);
    case 's': return Named(Key::kPageDown, modifiers);
    case 'p': return Named(Key::kInsert, modifiers);
    case 'n': return Named(Key::kDelete, modifiers);
    case 'j': return Character('*');
    case 'k': return Character('+');
    case 'l': return Character(',');
    case 'm': return Character('-');
    case 'o': return Character('/');
    case 'X': return Character('=');
    default: return Nothing();
  }
}

DecodedInput Wait() { return {0, Nothing()}; }

DecodedInput WithAlt(DecodedInput inner) {
  if (inner.length == 0) return inner;
  inner.length += 1;
  inner.key.modifiers.alt = true;
  return inner;
}

// One character: an ASCII or control byte; without UTF-8 a Latin-1 byte; with UTF-8 one whole
// character (an invalid byte is no key and is passed over alone).
DecodedInput DecodeCharacter(std::string_view bytes, bool utf8, bool settled) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first < 0x80) return {1, Character(first)};
  if (!utf8) return {1, first < 0xA0 ? Nothing() : Character(first)};
  const platform::Utf8Step step = platform::DecodeUtf8(bytes, 0);
  switch (step.kind) {
    case platform::Utf8Step::Kind::kCharacter: return {step.length, Character(step.code)};
    case platform::Utf8Step::Kind::kCutShort:
      if (step.canComplete) return settled ? DecodedInput{bytes.size(), Nothing()} : Wait();
      return {1, Nothing()};
    case platform::Utf8Step::Kind::kMalformed: break;
  }
  return {1, Nothing()};
}

// A sequence's bytes from `start` (after its introducer) up to its final byte: parameters
// (30h-3Fh), intermediates (20h-2Fh) and the final (40h-7Eh, or rxvt's $). The length of the
// whole sequence; 0 while it is unfinished.
struct Extent {
  std::size_t length = 0;
  bool malformed = false;  // a byte that belongs to no sequence came first: it is read anew
};

Extent SequenceExtent(std::string_view bytes, std::size_t start, bool intermediates) {
  for (std::size_t i = start; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x30 && c <= 0x3F) continue;
    if (c == '$' && intermediates) return {i + 1, false};
    if (c >= 0x20 && c <= 0x2F && intermediates) continue;
    if (c >= 0x40 && c <= 0x7E) return {i + 1, false};
    return {i, true};
  }
  return {};
}

DecodedInput DecodeCsi(std::string_view bytes, std::size_t start, bool settled) {
  if (start == bytes.size()) {
    return settled ? DecodedInput{bytes.size(), Character('[', {false, false, true})} : Wait();
  }
  // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
  if (bytes[start] == '[') {
    if (start + 1 == bytes.size()) return settled ? DecodedInput{bytes.size(), Nothing()} : Wait();
    const char f = bytes[start + 1];
    return {start + 2, f >= 'A' && f <= 'E' ? Named(FunctionKey(f - 'A' + 1)) : Nothing()};
  }
  // A mouse report in the X10 form: ESC [ M and three bytes, button first (+32).
  if (bytes[start] == 'M') {
    if (bytes.size() < start + 4) return settled ? DecodedInput{bytes.size(), Nothing()} : Wait();
    const int button = (static_cast<unsigned char>(bytes[start + 1]) - 32) & ~28;
    if (button == 64) return {start + 4, Wheel(TerminalKey::Kind::kWheelUp)};
    if (button == 65) return {start + 4, Wheel(TerminalKey::Kind::kWheelDown)};
    return {start + 4, Nothing()};
  }
  const Extent extent = SequenceExtent(bytes, start, true);
  if (extent.malformed) return {extent.length, Nothing()};
  if (extent.length == 0) {
    return settled || bytes.size() - start >= kLongestSequence ? DecodedInput{bytes.size(), Nothing()}
                                                                : Wait();
  }
  const std::string_view parameters = bytes.substr(start, extent.length - 1 - start);
  return {extent.length, CsiKey(parameters, bytes[extent.length - 1])};
}

DecodedInput DecodeSs3(std::string_view bytes, std::size_t start, bool settled) {
  if (start == bytes.size()) {
    return settled ? DecodedInput{bytes.size(), Character('O', {false, false, true})} : Wait();
  }
  const Extent extent = SequenceExtent(bytes, start, false);
  if (extent.malformed) return {extent.length, Nothing()};
  if (extent.length == 0) {
    return settled || bytes.size() - start >= kLongestSequence ? DecodedInput{bytes.size(), Nothing()}
                                                                : Wait();
  }
  return {extent.length,
          Ss3Key(bytes.substr(start, extent.length - 1 - start), bytes[extent.length - 1])};
}

DecodedInput DecodeEscape(std::string_view bytes, const TerminfoKeys& terminfo, bool utf8,
                          bool settled) {
  if (bytes.size() == 1) return settled ? DecodedInput{1, Named(Key::kEscape)} : Wait();
  // terminfo first: it knows the forms of no family (vt52's ESC A).
  std::size_t length = 0;
  if (auto key = terminfo.Match(bytes, length)) return {length, *key};
  if (!settled && terminfo.Begins(bytes)) return Wait();
  switch (bytes[1]) {
    case '[': return DecodeCsi(bytes, 2, settled);
    case 'O': return DecodeSs3(bytes, 2, settled);
    // Alt with a key that sends a sequence of its own (rxvt's Alt+Up: ESC ESC [ A), or with Esc.
    case kEsc: return WithAlt(DecodeEscape(bytes.substr(1), terminfo, utf8, settled));
    default: return WithAlt(DecodeCharacter(bytes.substr(1), utf8, settled));
  }
}

bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

TerminalEvent Bios(std::optional<BiosKey> key) {
  if (!key) return {};
  return {TerminalAction::kKey, WithAlternatives(*key)};
}

TerminalEvent CharacterEvent(char32_t c, Modifiers m) {
  const auto lower = [](char32_t x) { return x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x; };
  if (m.alt) {
    if (!m.ctrl && lower(c) == 'c') return {TerminalAction::kCopyText};
    if (!m.ctrl && lower(c) == 'm') return {TerminalAction::kMute};
    // ESC with a control character: Alt+Enter, Alt+Tab, Alt+Backspace, Alt+Esc have no code;
    // Ctrl+Alt+letter gives what Alt+letter gives, as the BIOS looks at Alt first.
    if (c == '\r' || c == '\n') return Bios(BiosKeyFor(Key::kEnter, m));
    if (c == '\t') return Bios(BiosKeyFor(Key::kTab, m));
    if (c == 8 || c == 127) return Bios(BiosKeyFor(Key::kBackspace, m));
    if (c == 27) return Bios(BiosKeyFor(Key::kEscape, m));
    if (c >= 1 && c <= 26) return Bios(AltCharacterKey(static_cast<char>('a' + c - 1)));
    if (c < 128) return Bios(AltCharacterKey(static_cast<char>(c)));
    return {};
  }
  if (m.ctrl && IsLetter(c)) c = lower(c) - 'a' + 1;
  switch (c) {
    case '\r': case '\n': return Bios(BiosKeyFor(Key::kEnter, m));
    case 27: return Bios(BiosKeyFor(Key::kEscape));
    case 8: case 127: return Bios(BiosKeyFor(Key::kBackspace, m));
    case '\t': return Bios(BiosKeyFor(Key::kTab, m));
    case 26: return {TerminalAction::kSuspend};  // Ctrl+Z
    default: break;
  }
  if (c >= 1 && c <= 26) return Bios(ControlLetterKey(static_cast<char>('a' + c - 1)));
  if (c < 32) return {};
  const int code = pc::UnicodeToCp437(c);
  if (code <= 0) return {};
  return Bios(CharacterKey(static_cast<std::uint8_t>(code)));
}

}  // namespace

TerminalEvent TerminalKeyEvent(const TerminalKey& key) {
  const Modifiers& m = key.modifiers;
  switch (key.kind) {
    case TerminalKey::Kind::kNone: return {};
    case TerminalKey::Kind::kWheelUp: return {TerminalAction::kWheelUp};
    case TerminalKey::Kind::kWheelDown: return {TerminalAction::kWheelDown};
    case TerminalKey::Kind::kCharacter: return CharacterEvent(key.character, m);
    case TerminalKey::Kind::kKey: break;
  }
  const bool plain = !m.shift && !m.ctrl && !m.alt;
  if (key.key == Key::kF12 && plain) return {TerminalAction::kScreenshot};
  if (key.key == Key::kInsert && m.ctrl && !m.shift && !m.alt) return {TerminalAction::kCopyText};
  const bool volume = (m.alt && !m.ctrl && !m.shift) || (m.ctrl && m.shift && !m.alt);
  if (volume && key.key == Key::kUp) return {TerminalAction::kVolumeUp};
  if (volume && key.key == Key::kDown) return {TerminalAction::kVolumeDown};
  return Bios(BiosKeyFor(key.key, m));
}

std::vector<std::string> TerminfoKeys::Names() {
  std::vector<std::string> names;
  for (const Capability& c : Capabilities()) names.push_back(c.name);
  return names;
}

void TerminfoKeys::Add(std::string_view capability, std::string_view sequence) {
  if (sequence.size() < 2) return;
  const auto first = static_cast<unsigned char>(sequence[0]);
  if (first != 0x1B && first != 0x9B && first != 0x8F) return;
  for (const Capability& c : Capabilities()) {
    if (c.name == capability) {
      entries_.push_back({std::string(sequence), c.key});
      return;
    }
  }
}

std::optional<TerminalKey> TerminfoKeys::Match(std::string_view bytes, std::size_t& length) const {
  const Entry* best = nullptr;
  for (const Entry& e : entries_) {
    if (bytes.substr(0, e.sequence.size()) == e.sequence &&
        (!best || e.sequence.size() > best->sequence.size())) {
      best = &e;
    }
  }
  if (!best) return std::nullopt;
  length = best->sequence.size();
  return best->key;
}

bool TerminfoKeys::Begins(std::string_view bytes) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.sequence.size() > bytes.size() && e.sequence.substr(0, bytes.size()) == bytes;
  });
}

DecodedInput DecodeTerminalInput(std::string_view bytes, const TerminfoKeys& terminfo, bool utf8,
                                 bool settled) {
  if (bytes.empty()) return {};
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == 0x1B) return DecodeEscape(bytes, terminfo, utf8, settled);
  if (!utf8 && (first == 0x9B || first == 0x8F)) {
    // The 8-bit CSI and SS3 of a vt220 in eight-bit mode.
    std::size_t length = 0;
    if (auto key = terminfo.Match(bytes, length)) return {length, *key};
    if (!settled && terminfo.Begins(bytes)) return Wait();
    return first == 0x9B ? DecodeCsi(bytes, 1, settled) : DecodeSs3(bytes, 1, settled);
  }
  return DecodeCharacter(bytes, utf8, settled);
}

}  // namespace host
