// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The text edition is written through a buffer of its own so that a failed write is known to
// the line after which it happened, as a DOS text file's I/O check would see it.
#include "issue/text_edition.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "assets/tables.h"
#include "issue/article.h"
#include "issue/issue_file.h"
#include "platform/placed_file.h"
#include "shell/console.h"
#include "shell/exit.h"

namespace vornakle {
namespace {

constexpr int kDiskFull = 101;  // the disk took fewer bytes than were written

struct TextEdition {
  platform::PlacedFile file;
  std::array<std::uint8_t, 4096> buffer{};
  std::size_t used = 0;
  int error = 0;  // the first I/O error number, 0 while all is well
};
TextEdition edition;

int ErrorNumber(int osError) {
  return (osError == ENOSPC || osError == EDQUOT) ? kDiskFull : osError;
}

void Flush() {
  std::size_t done = 0;
  while (done < edition.used && edition.error == 0) {
    ssize_t n = ::write(edition.file.fd, edition.buffer.data() + done, edition.used - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      edition.error = ErrorNumber(errno);
    } else if (n == 0) {
      edition.error = kDiskFull;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  edition.used = 0;
}

void Write(const std::uint8_t* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (edition.used == edition.buffer.size()) Flush();
    edition.buffer[edition.used++] = bytes[i];
  }
}

void CheckOutput() {
  if (edition.error != 0) RunTimeError(edition.error);
}

// Creates the text edition in the current directory and gives it the name at once, so that it
// stands there from the start, as far as it has got. Whatever stood at the name is replaced,
// never written through: a regular file or a link (dangling or not, symbolic or hard) gives way
// to a new file; a device or a fifo of that name is the file itself and is written as it is
// (a fifo nobody reads fails at once rather than wait). The issue file itself is never
// replaced: the run is refused as for a file that cannot be created. errno on a failure.
int CreateTextEdition() {
  platform::OutputOptions options;
  options.mode = 0644;
  options.guarded = IssueFileIdentity(options.guardDevice, options.guardInode);
  int error = platform::OpenOutput(kTextEditionName, options, edition.file);
  if (error == 0) error = platform::PlaceOutput(edition.file, false);
  if (error != 0) platform::AbandonOutput(edition.file);
  return error;
}

}  // namespace

void ExportArticle(int k) {
  static constexpr std::uint8_t kLineEnd[2] = {0x0D, 0x0A};
  // What was written so far reaches the disk before the issue file is read again, so a fatal
  // exit during the load leaves the text edition exactly as far as it got.
  Flush();
  LoadArticle(k);
  for (int i = 1; i <= Article(k).lineCount; ++i) {
    const ArticleLine& line = lineBuffer[static_cast<std::size_t>(i)];
    Write(line.bytes.data(), line.length);
    Write(kLineEnd, sizeof kLineEnd);
    CheckOutput();
  }
}

void ResetTextEdition() {
  platform::AbandonOutput(edition.file);
  edition = TextEdition{};
}

void RunTextEdition() {
  edition = TextEdition{};
  if (const int error = CreateTextEdition(); error != 0) RunTimeError(ErrorNumber(error));
  PutText("Text version... robi sie ;]");
  EndLine();
  for (int k = 1; k <= kArticleCount; ++k) ExportArticle(k);
  Flush();
  CheckOutput();
  const int fd = edition.file.fd;
  edition.file.fd = -1;
  if (::close(fd) != 0) RunTimeError(ErrorNumber(errno));
  throw ProgramEnd{0};
}

}  // namespace vornakle
