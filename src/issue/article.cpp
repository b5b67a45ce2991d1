// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The line reader follows the DOS text-file rules: a line ends at CR (an LF right behind it
// belongs to the line end), 1Ah ends the text for good, at most 80 bytes of a line are kept.
// A failure of the file is looked at once, at the end of the whole load.
#include "issue/article.h"

#include <cstdio>
#include <cstring>

#include "assets/tables.h"
#include "issue/issue_file.h"
#include "shell/exit.h"

namespace vornakle {

std::array<ArticleLine, kLineBufferLines + 1> lineBuffer;
BoundedString<12> keyText;
std::uint32_t lineKey = 0;

namespace {

constexpr int kCarriageReturn = 0x0D;
constexpr int kLineFeed = 0x0A;
constexpr int kEndOfText = 0x1A;

// The issue file as the loader reads it, through a buffer of its own as a DOS text file has;
// after a failure every read comes back empty. The buffer is large and a line's end is looked
// for with memchr, so passing over a long line (in an issue file of any size) costs what
// reading the disk costs, not a call per byte.
std::array<std::uint8_t, 64 * 1024> readBuffer;

struct LineReader {
  std::FILE* file = nullptr;
  bool failed = false;
  std::size_t at = 0;
  std::size_t filled = 0;

  bool Fill() {
    if (failed || !file) return false;
    at = 0;
    filled = std::fread(readBuffer.data(), 1, readBuffer.size(), file);
    if (filled == 0) {
      if (std::ferror(file)) failed = true;
      return false;
    }
    return true;
  }
  int Peek() {
    if (at == filled && !Fill()) return EOF;
    return readBuffer[at];
  }
  void Take() { ++at; }

  // Consumes the rest of the line and its end; stops in front of 1Ah and at the end.
  void PassLine() {
    for (;;) {
      if (at == filled && !Fill()) return;
      const std::uint8_t* begin = readBuffer.data() + at;
      const std::size_t left = filled - at;
      // The first CR or 1Ah of what is buffered, whichever comes first.
      const auto* cr = static_cast<const std::uint8_t*>(std::memchr(begin, kCarriageReturn, left));
      const std::size_t before = cr ? static_cast<std::size_t>(cr - begin) : left;
      const auto* eot = static_cast<const std::uint8_t*>(std::memchr(begin, kEndOfText, before));
      if (eot) {
        at += static_cast<std::size_t>(eot - begin);
        return;
      }
      at += before;
      if (cr) {
        Take();
        if (Peek() == kLineFeed) Take();
        return;
      }
    }
  }

  void ReadLine(ArticleLine& line) {
    line.length = 0;
    while (line.length < kLineCapacity) {
      int c = Peek();
      if (c == EOF || c == kCarriageReturn || c == kEndOfText) break;
      Take();
      line.bytes[line.length++] = static_cast<std::uint8_t>(c);
    }
    PassLine();
  }
};

}  // namespace

bool IsReservedByte(std::uint8_t value) {
  switch (value) {
    case 0xFF:
    case 0x00:
    case 0x0B:
    case 0x09:
    case 0x0A:
    case 0x1A:
    case 0x0D:
      return true;
    default:
      return false;
  }
}

void DeriveLineKey() {
  lineKey = kKeyStart;
  // Byte 0 is the string's length byte, bytes 1..12 its characters: 13 rounds.
  lineKey ^= keyText.length;
  for (int i = 0; i < keyText.length; ++i) lineKey ^= keyText.bytes[static_cast<std::size_t>(i)];
}

std::uint8_t LinePad(std::int16_t j, std::int16_t k) {
  // 32-bit two's-complement terms of which only the low 8 bits reach the byte.
  const auto key = lineKey;
  const auto jWide = static_cast<std::uint32_t>(static_cast<std::int32_t>(j));
  const auto kWide = static_cast<std::uint32_t>(static_cast<std::int32_t>(k));
  const std::uint32_t pad = (key - kWide) ^ (jWide * key) ^ key ^ (key + kWide);
  return static_cast<std::uint8_t>(pad & 0xFF);
}

void DecodeLine(std::int16_t j, ArticleLine& line) {
  for (std::int16_t k = 1; k <= line.length; ++k) {
    std::uint8_t& byte = line.bytes[static_cast<std::size_t>(k - 1)];
    std::uint8_t v = byte == 0xFF ? 0x27 : byte;
    v = static_cast<std::uint8_t>(v ^ LinePad(j, k));
    if (!IsReservedByte(v)) byte = v;
  }
}

void ReadArticleLines(std::int16_t count, std::int16_t skip) {
  keyText.Assign(kKeyText);
  DeriveLineKey();
  LineReader reader;
  reader.file = OpenIssueFile();
  if (!reader.file) reader.failed = true;
  for (int i = 0; i < skip + kLeadingLines; ++i) reader.PassLine();
  ArticleLine line;
  for (std::int16_t j = 1; j <= count; ++j) {
    reader.ReadLine(line);
    DecodeLine(j, line);
    if (j <= kLineBufferLines) lineBuffer[static_cast<std::size_t>(j)] = line;
  }
  if (reader.file && std::fclose(reader.file) != 0) reader.failed = true;
  if (reader.failed) FatalExit(kNoIssueFileMessage);
}

void LoadArticle(int k) { ReadArticleLines(Article(k).lineCount, LinesBefore(k)); }

}  // namespace vornakle
