// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The line reader follows the DOS text-file rules: a line ends at CR (an LF right behind it
// belongs to the line end), 1Ah ends the text for good, at most 80 bytes of a line are kept.
// A failure of the file is looked at once, at the end of the whole load.
#include "issue/article.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  std::uint64_t base = 0;  // the file offset of the buffer's first byte
  std::size_t at = 0;
  std::size_t filled = 0;

  std::uint64_t Offset() const { return base + at; }
  // Goes on from offset, where an earlier load of the same file left off.
  void StartAt(std::uint64_t offset) {
    if (::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) failed = true;
    base = offset;
    at = filled = 0;
  }

  bool Fill() {
    if (failed || !file) return false;
    base += filled;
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

  // Where the file has a hole from here on (bytes never written, all zeros), goes on past it:
  // a line being passed over takes zeros without looking at them, so the hole cannot hold its
  // end. A sparse file of any length is passed over in the time its data takes.
  void SkipHole() {
#ifdef SEEK_DATA
    if (failed || !file) return;
    const int fd = ::fileno(file);
    const std::uint64_t here = Offset();
    off_t data = ::lseek(fd, static_cast<off_t>(here), SEEK_DATA);
    if (data < 0 && errno == ENXIO) {
      struct stat info {};
      data = ::fstat(fd, &info) == 0 ? info.st_size : -1;  // a hole to the end
    }
    // Where the file system cannot tell (or the call fails), the bytes are read as they come.
    StartAt(data > static_cast<off_t>(here) ? static_cast<std::uint64_t>(data) : here);
#endif
  }

  // Consumes the rest of the line and its end; stops in front of 1Ah and at the end.
  void PassLine() {
    for (bool first = true;; first = false) {
      if (at == filled && !first) SkipHole();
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
  // The lines in front are those an earlier load passed over or read already, when it left off
  // no later than where this one starts: the bytes are the same, so they need not be scanned
  // again (a long issue file without a line end would otherwise be read through once a load).
  int passed = 0;
  std::uint64_t offset = 0;
  if (reader.file && RecallLinePosition(reader.file, passed, offset) &&
      passed <= skip + kLeadingLines) {
    reader.StartAt(offset);
  } else {
    passed = 0;
  }
  for (int i = passed; i < skip + kLeadingLines; ++i) reader.PassLine();
  ArticleLine line;
  for (std::int16_t j = 1; j <= count; ++j) {
    reader.ReadLine(line);
    DecodeLine(j, line);
    if (j <= kLineBufferLines) lineBuffer[static_cast<std::size_t>(j)] = line;
  }
  if (reader.file && !reader.failed) RememberLinePosition(reader.file, skip + kLeadingLines + count, reader.Offset());
  if (reader.file && std::fclose(reader.file) != 0) reader.failed = true;
  if (reader.failed) FatalExit(kNoIssueFileMessage);
}

void LoadArticle(int k) { ReadArticleLines(Article(k).lineCount, LinesBefore(k)); }

}  // namespace vornakle
