// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Reads the text tune format (title, speed, tempo, instruments, order, patterns) into a Tune,
// with a file:line:column message for the first thing that is wrong.
#include <cctype>
#include <optional>

#include "platform/quote.h"
#include "model.h"

namespace tune {
namespace {

// text is a view into the source and not a copy, so tokens are good only while the source lives.
// column counts bytes, with a tab as one, and there is no line: a token belongs to the line being
// read.
struct Token {
  std::string_view text;
  int column = 0;  // 1-based
};

// The index plus 1 is the note number, which leaves 0 for no note: "A#" at index 10 is note 11.
constexpr const char* kNoteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                        "F#", "G-", "G#", "A-", "A#", "B-"};

// One operator's named fields and where they sit in its two register bytes 20h..E0h.
struct OperatorField {
  // Both names are accepted in a file; messages use the short one.
  const char* name;
  const char* longName;
  int registerByte;  // 0 = 20h, 1 = 40h, 2 = 60h, 3 = 80h, 4 = E0h
  int shift;
  int maximum;
};
// Fields that share a register byte must not overlap, since OperatorLine joins them with OR. The
// maximum is also what keeps a value inside its bits: ksl goes up to 3 in bits 6-7, above the six
// bits of tl.
constexpr OperatorField kOperatorFields[] = {
    {"mult", "multiple", 0, 0, 15},    {"ksr", "keyscalerate", 0, 4, 1},
    {"egt", "sustain", 0, 5, 1},       {"vib", "vibrato", 0, 6, 1},
    {"trem", "tremolo", 0, 7, 1},      {"tl", "level", 1, 0, 63},
    {"ksl", "keyscalelevel", 1, 6, 3}, {"ar", "attack", 2, 4, 15},
    {"dr", "decay", 2, 0, 15},         {"sl", "sustainlevel", 3, 4, 15},
    {"rr", "release", 3, 0, 15},       {"wave", "waveform", 4, 0, 3},
};

// Reads the source one line at a time. Line picks a handler by the first word, and block_
// remembers whether operator lines or row lines may follow. Each handler writes straight into the
// tune and returns false through Fail at the first error, which stops the run. What can be judged
// only with the whole tune known, such as gaps between patterns, is checked at the end of Run. One
// object serves one run, because the line count and the seen flags are not reset.
class Parser {
 public:
  Parser(std::string_view source, const std::string& fileName, Tune& tune, std::string& error)
      : source_(source), fileName_(fileName), tune_(tune), error_(error) {}

  bool Run() {
    tune_ = Tune{};
    std::size_t start = 0;
    while (start <= source_.size()) {
      std::size_t end = source_.find('\n', start);
      if (end == std::string_view::npos) end = source_.size();
      ++line_;
      std::string_view text = source_.substr(start, end - start);
      // Accepts files with CR LF line ends; otherwise the CR would stick to the last token.
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      if (!Line(text)) return false;
      start = end + 1;
    }
    if (tune_.patterns.empty()) return Fail({line_, 1}, "the tune has no pattern");
    for (std::size_t p = 0; p < tune_.patterns.size(); ++p) {
      // PatternHead makes room up to the number it reads, so a file with patterns 0 and 2 has an
      // undefined pattern 1 here. A missing pattern has no line of its own, so the message points
      // at the last pattern line.
      if (!tune_.patterns[p].defined)
        return Fail(patternLines_.back(), "pattern " + std::to_string(p) +
                                              " is missing; patterns are numbered from 0 without gaps");
    }
    if (tune_.order.empty()) return Fail({line_, 1}, "the tune has no order list");
    // Checked only now because the order may come before the patterns it names. orderTokens_ runs
    // in step with the order list and gives the place of each entry.
    for (std::size_t i = 0; i < tune_.order.size(); ++i) {
      if (tune_.order[i] >= tune_.patterns.size())
        return Fail(orderTokens_[i], "the order list names pattern " +
                                         std::to_string(tune_.order[i]) +
                                         ", which the tune does not have");
    }
    return true;
  }

 private:
  enum class Block { kNone, kInstrument, kPattern };

  // Always returns false, so a caller can report and leave in one statement.
  bool Fail(SourcePos pos, const std::string& what) {
    error_ = platform::QuoteName(fileName_) + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column) +
             ": " + what;
    return false;
  }
  // Uses the current line, so it fits only tokens of the line being read. Checks made after the
  // last line need a stored SourcePos.
  bool Fail(const Token& token, const std::string& what) {
    return Fail(SourcePos{line_, token.column}, what);
  }

  // Splits a line into blank-separated tokens; a quoted string is one token, quotes included.
  // A ';' outside quotes starts a comment.
  bool Tokens(std::string_view text, std::vector<Token>& tokens) {
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == ';') break;
      if (c == ' ' || c == '\t') {
        ++i;
        continue;
      }
      const std::size_t begin = i;
      if (c == '"') {
        const std::size_t close = text.find('"', i + 1);
        if (close == std::string_view::npos)
          return Fail(SourcePos{line_, static_cast<int>(begin) + 1}, "the quoted text has no closing quote");
        i = close + 1;
      } else {
        // A quote also ends a bare token, so text followed directly by a quoted string gives two
        // tokens. The first character is none of the stop characters, so the loop moves on by at
        // least one.
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != ';' &&
               text[i] != '"')
          ++i;
      }
      tokens.push_back({text.substr(begin, i - begin), static_cast<int>(begin) + 1});
    }
    return true;
  }

  static std::optional<int> Number(std::string_view text) {
    // Four digits are the limit, so the value stays at 9999 or less and cannot overflow. Signs are
    // refused and leading zeros accepted: "007" is 7.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    return value;
  }

  // Both bounds are included. value is left as it was when the check fails.
  bool NumberIn(const Token& token, int low, int high, const std::string& what, int& value) {
    const auto number = Number(token.text);
    if (!number || *number < low || *number > high)
      return Fail(token, what + " must be a number from " + std::to_string(low) + " to " +
                             std::to_string(high) + ", not " + platform::Quote(token.text));
    value = *number;
    return true;
  }

  // Strips the quotes and limits the text to what the module's field can hold. The limit counts
  // bytes, which equal characters once the loop has refused everything but printable ASCII.
  bool Quoted(const Token& token, std::size_t maxLength, const std::string& what,
              std::string& value) {
    if (token.text.size() < 2 || token.text.front() != '"' || token.text.back() != '"')
      return Fail(token, what + " must be written in double quotes");
    value = std::string(token.text.substr(1, token.text.size() - 2));
    if (value.size() > maxLength)
      return Fail(token, what + " is " + std::to_string(value.size()) + " characters; at most " +
                             std::to_string(maxLength) + " fit");
    for (char c : value) {
      if (c < 32 || c > 126) return Fail(token, what + " may hold only printable ASCII characters");
    }
    return true;
  }

  bool Line(std::string_view text) {
    std::vector<Token> tokens;
    if (!Tokens(text, tokens)) return false;
    if (tokens.empty()) return true;
    const std::string_view word = tokens[0].text;
    // Inside a pattern a leading digit means a row. Row gets the raw text, since it must split at
    // the bars before it splits at blanks. The cast matters because isdigit is undefined for
    // negative values other than EOF.
    if (block_ == Block::kPattern && !word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))
      return Row(text);
    if (word == "title") return Title(tokens);
    if (word == "speed" || word == "tempo") return SpeedOrTempo(tokens);
    if (word == "instrument") return InstrumentHead(tokens);
    if (word == "modulator" || word == "carrier") return OperatorLine(tokens);
    if (word == "order") return Order(tokens);
    if (word == "pattern") return PatternHead(tokens);
    if (block_ != Block::kPattern && !word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))
      return Fail(tokens[0], "a row line must follow a \"pattern\" line");
    return Fail(tokens[0], "unknown keyword " + platform::Quote(word) +
                               " (expected title, speed, tempo, instrument, modulator, carrier, "
                               "order, pattern or a row)");
  }

  bool Expect(const std::vector<Token>& tokens, std::size_t count, const char* usage) {
    if (tokens.size() == count) return true;
    // With too many tokens the message points at the first extra one, with too few at the last one
    // present. There is at least one, as Line skips blank lines.
    const Token& at = tokens.size() > count ? tokens[count] : tokens.back();
    return Fail(at, std::string("expected ") + usage);
  }

  bool Title(const std::vector<Token>& tokens) {
    block_ = Block::kNone;
    if (!Expect(tokens, 2, "title \"Name\"")) return false;
    return Quoted(tokens[1], kTitleBytes, "the title", tune_.title);
  }

  bool SpeedOrTempo(const std::vector<Token>& tokens) {
    block_ = Block::kNone;
    const bool speed = tokens[0].text == "speed";
    if (!Expect(tokens, 2, speed ? "speed N (ticks a row, 1 to 31)" : "tempo N (0, or 32 to 127)"))
      return false;
    if (speed) return NumberIn(tokens[1], 1, 31, "the speed", tune_.speed);
    int tempo = 0;
    if (!NumberIn(tokens[1], 0, 127, "the tempo", tempo)) return false;
    // Speed and tempo share command 7, and the player tells them apart by the value, so a tempo of
    // 20 could not be stored as a tempo.
    if (tempo > 0 && tempo < 32)
      return Fail(tokens[1], "the tempo must be 0 (18.2 ticks a second) or 32 to 127 ticks a "
                             "second; 1 to 31 would set the speed");
    tune_.tempo = tempo;
    return true;
  }

  bool InstrumentHead(const std::vector<Token>& tokens) {
    block_ = Block::kNone;
    if (tokens.size() < 3) return Fail(tokens.back(), "expected instrument N \"Name\" [feedback=F] [connection=fm|add]");
    int number = 0;
    if (!NumberIn(tokens[1], 1, kInstrumentCount, "the instrument number", number)) return false;
    if (instrumentSeen_[number - 1]) return Fail(tokens[1], "instrument " + std::to_string(number) + " is defined twice");
    instrumentSeen_[number - 1] = true;
    // The instruments are a fixed array, so this pointer stays good for the operator lines that
    // follow.
    current_ = &tune_.instruments[number - 1];
    if (!Quoted(tokens[2], kInstrumentNameSize, "the instrument name", current_->name)) return false;
    for (std::size_t i = 3; i < tokens.size(); ++i) {
      std::string_view key;
      Token value;
      if (!KeyValue(tokens[i], key, value)) return false;
      if (key == "feedback" || key == "fb") {
        int feedback = 0;
        if (!NumberIn(value, 0, 7, "the feedback", feedback)) return false;
        // Feedback fills bits 1-3 of the C0h byte and the connection bit 0. Each mask clears only
        // its own bits, so the two may come in either order: feedback=5 with connection=add gives
        // 0Ah | 01h = 0Bh.
        current_->regs[10] = static_cast<std::uint8_t>((current_->regs[10] & 0xF1) | (feedback << 1));
      } else if (key == "connection" || key == "con") {
        int additive = 0;
        if (value.text == "fm") additive = 0;
        else if (value.text == "add") additive = 1;
        else return Fail(value, "the connection is fm (the modulator shapes the carrier) or add (both sound)");
        current_->regs[10] = static_cast<std::uint8_t>((current_->regs[10] & 0xFE) | additive);
      } else {
        return Fail(tokens[i], "unknown instrument field " + platform::Quote(key) +
                                   " (feedback or connection; operator fields go on the "
                                   "modulator and carrier lines)");
      }
    }
    // Each instrument may have one line for each operator. The block opens only after the whole
    // head line was good.
    operatorSeen_[0] = operatorSeen_[1] = false;
    block_ = Block::kInstrument;
    return true;
  }

  bool KeyValue(const Token& token, std::string_view& key, Token& value) {
    const std::size_t eq = token.text.find('=');
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == token.text.size())
      return Fail(token, "expected name=value, not " + platform::Quote(token.text));
    key = token.text.substr(0, eq);
    // The value gets its own column, so a message points at it and not at the name: for "ar=12" at
    // column 10, eq is 2 and the value starts at column 13.
    value = {token.text.substr(eq + 1), token.column + static_cast<int>(eq) + 1};
    return true;
  }

  bool OperatorLine(const std::vector<Token>& tokens) {
    if (block_ != Block::kInstrument)
      return Fail(tokens[0], "a " + std::string(tokens[0].text) + " line must follow an instrument line");
    const int which = tokens[0].text == "modulator" ? 0 : 1;
    if (operatorSeen_[which]) return Fail(tokens[0], "this instrument has a " + std::string(tokens[0].text) + " line already");
    operatorSeen_[which] = true;
    std::array<bool, std::size(kOperatorFields)> seen{};
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      std::string_view key;
      Token value;
      if (!KeyValue(tokens[i], key, value)) return false;
      std::size_t f = 0;
      while (f < std::size(kOperatorFields) && key != kOperatorFields[f].name &&
             key != kOperatorFields[f].longName)
        ++f;
      if (f == std::size(kOperatorFields))
        return Fail(tokens[i], "unknown operator field " + platform::Quote(key) +
                                   " (mult ksr egt vib trem tl ksl ar dr sl rr wave)");
      if (seen[f]) return Fail(tokens[i], "the field " + std::string(kOperatorFields[f].name) + " is given twice");
      // A repeated field must be refused, not overwritten: the OR below could only add bits to the
      // first value. Short and long names lead to the same f, so "ar=3 attack=4" is caught too.
      seen[f] = true;
      const OperatorField& field = kOperatorFields[f];
      int number = 0;
      if (!NumberIn(value, 0, field.maximum, std::string("the field ") + field.name, number)) return false;
      // The modulator's five bytes are regs[0] to regs[4], the carrier's regs[5] to regs[9]. For
      // carrier ar=15, which is 1 and registerByte 2, so 15 << 4 = F0h goes into regs[7]. Fields
      // not named stay 0.
      std::uint8_t& reg = current_->regs[5 * which + field.registerByte];
      reg = static_cast<std::uint8_t>(reg | (number << field.shift));
    }
    return true;
  }

  bool Order(const std::vector<Token>& tokens) {
    block_ = Block::kNone;
    // Further order lines add to the same list, so a long order can be split over lines. orderPos
    // keeps the place of the first.
    if (tune_.order.empty()) tune_.orderPos = {line_, tokens[0].column};
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      int entry = 0;
      if (!NumberIn(tokens[i], 0, kMaxPatterns - 1, "an order entry", entry)) return false;
      if (tune_.order.size() == kOrderListLength) return Fail(tokens[i], "the order list holds at most 128 positions");
      tune_.order.push_back(static_cast<std::uint8_t>(entry));
      orderTokens_.push_back({line_, tokens[i].column});
    }
    return true;
  }

  bool PatternHead(const std::vector<Token>& tokens) {
    block_ = Block::kNone;
    if (!Expect(tokens, 2, "pattern N")) return false;
    int number = 0;
    if (!NumberIn(tokens[1], 0, kMaxPatterns - 1, "the pattern number", number)) return false;
    // Patterns may come in any order; the gaps made here stay undefined until their own line
    // appears. The resize can move every pattern, so pattern_ must be taken after it, and nothing
    // else may resize the vector while rows are being read.
    if (tune_.patterns.size() <= static_cast<std::size_t>(number)) tune_.patterns.resize(number + 1);
    if (tune_.patterns[number].defined) return Fail(tokens[1], "pattern " + std::to_string(number) + " is defined twice");
    tune_.patterns[number].defined = true;
    pattern_ = &tune_.patterns[number];
    patternLines_.push_back({line_, tokens[0].column});
    // Rows are counted anew for each pattern. They may come in any order, and a row that is not
    // written stays empty.
    rowSeen_.fill(false);
    block_ = Block::kPattern;
    return true;
  }

  // "NN | cell | cell | ... | cell", nine cells; a cell is "...", or note [instrument [effect]].
  bool Row(std::string_view text) {
    const std::size_t comment = text.find(';');
    // The comment goes first, so that a '|' inside it does not count as a cell.
    if (comment != std::string_view::npos) text = text.substr(0, comment);
    std::vector<std::pair<std::string_view, int>> parts;  // text, column of its first character
    std::size_t start = 0;
    while (true) {
      // Each part keeps the column where it starts, so that messages can give the place in the
      // whole line. The text after the last bar is a part too: a row number and nine cells make
      // ten parts.
      const std::size_t bar = text.find('|', start);
      parts.push_back({text.substr(start, (bar == std::string_view::npos ? text.size() : bar) - start),
                       static_cast<int>(start) + 1});
      if (bar == std::string_view::npos) break;
      start = bar + 1;
    }
    // A bar after the last cell is allowed.
    if (parts.size() == kChannels + 2) {
      std::vector<Token> rest;
      if (!TokensAt(parts.back(), rest)) return false;
      // Only a blank eleventh part is dropped; anything written there is left in and fails the
      // cell count below.
      if (rest.empty()) parts.pop_back();
    }
    std::vector<Token> head;
    if (!TokensAt(parts[0], head)) return false;
    if (head.size() != 1) return Fail(head.size() > 1 ? head[1] : Token{{}, parts[0].second}, "a row line starts with its row number and a '|'");
    int row = 0;
    if (!NumberIn(head[0], 0, kRowsPerPattern - 1, "the row number", row)) return false;
    if (rowSeen_[row]) return Fail(head[0], "row " + std::to_string(row) + " is written twice in this pattern");
    rowSeen_[row] = true;
    if (parts.size() != kChannels + 1)
      return Fail(head[0], "row " + std::to_string(row) + " has " + std::to_string(parts.size() - 1) +
                               " cells; a row has nine, separated by '|'");
    for (int ch = 0; ch < kChannels; ++ch) {
      if (!CellText(parts[ch + 1], pattern_->tracks[ch][row])) return false;
    }
    return true;
  }

  bool TokensAt(std::pair<std::string_view, int> part, std::vector<Token>& tokens) {
    if (!Tokens(part.first, tokens)) return false;
    // Tokens counts columns from the start of the part. A part at column 6 with a token at its
    // column 2 gives 2 + 6 - 1 = 7.
    for (Token& token : tokens) token.column += part.second - 1;
    return true;
  }

  bool CellText(std::pair<std::string_view, int> part, Cell& cell) {
    std::vector<Token> tokens;
    if (!TokensAt(part, tokens)) return false;
    if (tokens.empty()) return Fail(SourcePos{line_, part.second}, "an empty cell is written \"...\"");
    if (tokens.size() > 3) return Fail(tokens[3], "a cell holds a note, an instrument and an effect, nothing more");
    cell = Cell{};
    // Set for empty cells as well, since PackTune may report a cell by its place.
    cell.pos = {line_, tokens[0].column};
    if (tokens.size() == 1 && tokens[0].text == "...") return true;
    cell.present = true;
    if (!Note(tokens[0], cell)) return false;
    if (tokens.size() >= 2 && !InstrumentField(tokens[1], cell)) return false;
    if (tokens.size() == 3 && !Effect(tokens[2], cell)) return false;
    // "... .. ...." is an empty row; an event that changes nothing is written "... .. 0000".
    const bool noEffect = tokens.size() < 3 || tokens[2].text == "....";
    // The dots and the zeros differ here: "... .. 0000" has an effect field, so it stays an event
    // with all fields 0 and takes three bytes when packed, while "... .. ...." becomes part of a
    // run of empty rows.
    if (cell.note == 0 && cell.instrument == 0 && noEffect) cell.present = false;
    return true;
  }

  bool Note(const Token& token, Cell& cell) {
    // The cell was cleared before, so note and octave are already 0.
    if (token.text == "...") return true;
    if (token.text.size() == 3) {
      for (int n = 0; n < 12; ++n) {
        // Names are matched in upper case only and the octave is a single digit: "A#3" gives note
        // 11, octave 3.
        if (token.text.substr(0, 2) == kNoteNames[n] && token.text[2] >= '0' && token.text[2] <= '7') {
          cell.note = static_cast<std::uint8_t>(n + 1);
          cell.octave = static_cast<std::uint8_t>(token.text[2] - '0');
          return true;
        }
      }
    }
    return Fail(token, platform::Quote(token.text) +
                           " is not a note: write C-4, C#4 ... B-7 (octaves 0 to 7), or ... for none");
  }

  bool InstrumentField(const Token& token, Cell& cell) {
    if (token.text == "..") return true;
    int number = 0;
    // NumberIn has already written a message when it fails; the Fail below replaces it with one
    // that also explains the two dots.
    if (token.text.size() != 2 || !NumberIn(token, 1, kInstrumentCount, "the instrument", number))
      return Fail(token, "the instrument is two digits, 01 to 26, or .. for none; not " +
                             platform::Quote(token.text));
    cell.instrument = static_cast<std::uint8_t>(number);
    return true;
  }

  bool Effect(const Token& token, Cell& cell) {
    if (token.text == "....") return true;
    const std::string_view t = token.text;
    int command = -1;
    if (t.size() == 4) {
      // The command is one hexadecimal digit, but the three after it are decimal: "7125" is
      // command 7 with parameter 125. Small letters are refused.
      if (t[0] >= '0' && t[0] <= '9') command = t[0] - '0';
      else if (t[0] >= 'A' && t[0] <= 'F') command = t[0] - 'A' + 10;
    }
    const auto param = t.size() == 4 ? Number(t.substr(1)) : std::nullopt;
    if (command < 0 || !param)
      return Fail(token, "the effect is the command (0 to 9, A to F) and a three-digit decimal "
                         "parameter, like 0047 or 7125, or .... for none; not \"" +
                             std::string(t) + "\"");
    // The column moves on by one to point at the parameter, past the command digit.
    if (*param > 127) return Fail(Token{t, token.column + 1}, "the parameter must be 0 to 127, not " + std::to_string(*param));
    cell.command = static_cast<std::uint8_t>(command);
    cell.param = static_cast<std::uint8_t>(*param);
    return true;
  }

  std::string_view source_;
  const std::string& fileName_;
  Tune& tune_;
  std::string& error_;
  int line_ = 0;
  Block block_ = Block::kNone;
  // The instrument of the last instrument line; used only while block_ is kInstrument.
  Instrument* current_ = nullptr;
  // Points into the tune's pattern vector; used only while block_ is kPattern.
  Pattern* pattern_ = nullptr;
  std::array<bool, kInstrumentCount> instrumentSeen_{};
  std::array<bool, 2> operatorSeen_{};
  std::array<bool, kRowsPerPattern> rowSeen_{};
  std::vector<SourcePos> orderTokens_;
  std::vector<SourcePos> patternLines_;
};

}  // namespace

bool ParseTune(std::string_view source, const std::string& fileName, Tune& tune,
               std::string& error) {
  // The parser keeps references to these arguments and lives only for this call. After a failure
  // the tune holds whatever was read up to the error.
  return Parser(source, fileName, tune, error).Run();
}

}  // namespace tune
