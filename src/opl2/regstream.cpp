// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The .regs parser and the player that feeds a stream's writes to the chip between samples.
#include "opl2/regstream.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace opl2 {
namespace {

// A field as it may be shown in a message: printable ASCII kept, anything else as \xNN, cut
// short, so that a hostile file cannot reach the terminal with control bytes.
std::string Printable(std::string_view field) {
  std::string shown;
  for (std::size_t i = 0; i < field.size() && i < 24; ++i) {
    // Unsigned, so that bytes from 0x80 up fail the range test below and still give table indices
    // of 0 to 15. Byte 0x1B comes out as \x1B.
    const auto c = static_cast<unsigned char>(field[i]);
    if (c >= 0x20 && c < 0x7f) {
      shown += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  // The limit counts input bytes, so a field of 24 escaped bytes shows 96 characters and no dots.
  if (field.size() > 24) shown += "...";
  return shown;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The views point into text, which must outlive them. Runs of blanks count as one separator, and
// blank text gives an empty vector.
std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // Trailing blanks leave start at the end of the text, and this test keeps them from adding an
    // empty field.
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

// Digits only, with no sign or blanks. On failure value may already hold the digits read so far,
// so callers must not use it then.
bool ParseDecimal(std::string_view field, std::uint64_t& value) {
  if (field.empty()) return false;
  value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as the product would wrap silently. With 1844674407370955161 read
    // so far, a next digit 5 gives exactly the 64-bit maximum and passes; for a 6 the limit drops
    // to ...160 and the field is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

// One or two hexadecimal digits, either case, no prefix.
bool ParseByte(std::string_view field, std::uint8_t& value) {
  if (field.empty() || field.size() > 2) return false;
  unsigned v = 0;
  for (char c : field) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    // The length check above bounds v to 255, so the narrowing below loses nothing: "b0" is 11 *
    // 16 + 0 = 176.
    v = v * 16 + digit;
  }
  value = static_cast<std::uint8_t>(v);
  return true;
}

// "# @N: text" -> mark; other comments are not marks.
bool ParseMark(std::string_view comment, SegmentMark& mark) {
  std::size_t i = 1;  // past '#'
  while (i < comment.size() && IsBlank(comment[i])) ++i;
  if (i >= comment.size() || comment[i] != '@') return false;
  const std::size_t digits = ++i;
  while (i < comment.size() && comment[i] >= '0' && comment[i] <= '9') ++i;
  // At least one digit is needed and the colon must follow directly, so "# @12 : x" stays an
  // ordinary comment.
  if (i == digits || i >= comment.size() || comment[i] != ':') return false;
  if (!ParseDecimal(comment.substr(digits, i - digits), mark.sample)) return false;
  ++i;
  while (i < comment.size() && IsBlank(comment[i])) ++i;
  mark.text = Printable(comment.substr(i).substr(0, 200));
  return true;
}

std::string LinePrefix(std::size_t line) { return "line " + std::to_string(line) + ": "; }

}  // namespace

RegStreamError::RegStreamError(std::size_t line, const std::string& message)
    : std::runtime_error(line ? LinePrefix(line) + message : message), line_(line) {}

// One pass over the lines collects marks and writes and throws at the first malformed line. Writes
// can be checked against the length only after the loop, since the end line comes after them;
// those past the end cost a warning, not an error.
RegStream ParseRegStream(std::string_view text) {
  RegStream stream;
  bool ended = false;
  std::uint64_t lastSample = 0;
  struct Late {
    std::size_t line;
    std::uint64_t sample;
  };
  std::vector<Late> late;  // writes whose index may lie past the end, known only at "end"
  std::size_t lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    // A last line without a newline runs to the end of the text; pos then becomes size + 1, which
    // ends the loop.
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNumber;
    // Accepts CRLF files; otherwise the carriage return would become part of the last field.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first == line.size()) continue;
    // Handled before the check for the end line, so comments, marks included, may still follow it.
    if (line[first] == '#') {
      SegmentMark mark;
      if (ParseMark(line.substr(first), mark)) stream.marks.push_back(std::move(mark));
      continue;
    }
    if (ended) throw RegStreamError(lineNumber, "nothing but comments may follow the end line");

    // A '#' after the fields starts a comment; one inside them leaves too few fields.
    const std::size_t hash = line.find('#');
    // There is at least one field here, because the first character that is not blank is not '#';
    // fields[0] below relies on that.
    const std::vector<std::string_view> fields = SplitFields(line.substr(0, hash));
    if (fields[0] == "end") {
      if (fields.size() != 2 || !ParseDecimal(fields[1], stream.sampleCount))
        throw RegStreamError(lineNumber, "expected 'end <sample_count>' with a decimal count");
      ended = true;
      continue;
    }
    if (fields.size() != 3) {
      throw RegStreamError(lineNumber, "expected '<sample_index> <reg_hex> <value_hex>', got " +
                                           std::to_string(fields.size()) + " field" +
                                           (fields.size() == 1 ? "" : "s"));
    }
    RegWrite write;
    if (!ParseDecimal(fields[0], write.sample))
      throw RegStreamError(lineNumber, "bad sample index '" + Printable(fields[0]) + "'");
    if (!ParseByte(fields[1], write.reg))
      throw RegStreamError(lineNumber, "bad register '" + Printable(fields[1]) + "' (00..FF)");
    if (!ParseByte(fields[2], write.value))
      throw RegStreamError(lineNumber, "bad value '" + Printable(fields[2]) + "' (00..FF)");
    // Equal indices are allowed: several writes can fall on one sample and keep their file order.
    // The trimming after the loop and the player both depend on this order.
    if (write.sample < lastSample) {
      throw RegStreamError(lineNumber, "sample index " + std::to_string(write.sample) +
                                           " is below the previous one (" +
                                           std::to_string(lastSample) + ")");
    }
    lastSample = write.sample;
    // Pushed in step with stream.writes, so one index finds the same write in both vectors.
    late.push_back({lineNumber, write.sample});
    stream.writes.push_back(write);
  }
  if (!ended) throw RegStreamError(0, "the stream has no 'end <sample_count>' line");

  // Indices never decrease, so the writes past the end are a tail.
  std::size_t keep = stream.writes.size();
  while (keep > 0 && stream.writes[keep - 1].sample >= stream.sampleCount) --keep;
  // With "end 1000" and writes at 10, 999 and 1000, keep is 2: the samples run from 0 to 999, so
  // the write at 1000 is reported and dropped.
  for (std::size_t i = keep; i < late.size(); ++i) {
    stream.warnings.push_back(LinePrefix(late[i].line) + "write at sample " +
                              std::to_string(late[i].sample) + " is past the end (" +
                              std::to_string(stream.sampleCount) + " samples); ignored");
  }
  stream.writes.resize(keep);
  return stream;
}

// An empty file opens and reads without error, then fails in the parser for want of an end line.
RegStream LoadRegStream(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw RegStreamError(0, "cannot open the stream");
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) throw RegStreamError(0, "cannot read the stream");
  return ParseRegStream(text.str());
}

// Relies on marks standing in ascending order, as the search stops at the first one beyond sample.
// Among marks at the same index the last wins, and before the first mark the result is null. The
// pointer refers into stream.marks.
const SegmentMark* SegmentAt(const RegStream& stream, std::uint64_t sample) {
  const SegmentMark* found = nullptr;
  for (const SegmentMark& mark : stream.marks) {
    if (mark.sample > sample) break;
    found = &mark;
  }
  return found;
}

StreamPlayer::StreamPlayer(const RegStream& stream, Chip& chip) : stream_(stream), chip_(chip) {}

// Can be called repeatedly with buffers of any size, as the position and the next write carry
// over. With writes at 0 and 100, an end at 250 and n = 200, it generates 100 samples, applies the
// second write, generates 100 more and returns 200; the next call returns 50, later ones 0.
std::size_t StreamPlayer::Render(std::int16_t* out, std::size_t n) {
  std::size_t produced = 0;
  while (produced < n && position_ < stream_.sampleCount) {
    // Applies every write that is due before generating. The next write then lies beyond
    // position_, so each run is at least one sample and the outer loop advances.
    while (nextWrite_ < stream_.writes.size() && stream_.writes[nextWrite_].sample <= position_) {
      chip_.Write(stream_.writes[nextWrite_].reg, stream_.writes[nextWrite_].value);
      ++nextWrite_;
    }
    // Run up to the next write, the end of the stream or the end of the buffer.
    std::uint64_t until = stream_.sampleCount;
    // Needs every write to lie before sampleCount, which the parser ensures; a later one would
    // carry the run past the end of the stream.
    if (nextWrite_ < stream_.writes.size()) until = stream_.writes[nextWrite_].sample;
    const std::uint64_t run = std::min<std::uint64_t>(until - position_, n - produced);
    chip_.Generate(out + produced, static_cast<std::size_t>(run));
    produced += static_cast<std::size_t>(run);
    position_ += run;
  }
  return produced;
}

// The buffer is as long as the stream, so one Render call fills it. The whole result is held in
// memory at 2 bytes a sample, 99432 bytes per second of sound.
std::vector<std::int16_t> RenderStream(const RegStream& stream, Convention convention) {
  Chip chip(convention);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(stream.sampleCount));
  StreamPlayer player(stream, chip);
  player.Render(samples.data(), samples.size());
  return samples;
}

}  // namespace opl2
