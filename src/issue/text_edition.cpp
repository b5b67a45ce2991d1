// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The text edition is written through a buffer of its own so that a failed write is known to
// the line after which it happened, as a DOS text file's I/O check would see it.
#include "issue/text_edition.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "assets/tables.h"
#include "issue/article.h"
#include "issue/issue_file.h"
#include "shell/console.h"
#include "shell/exit.h"

namespace vornakle {
namespace {

constexpr int kDiskFull = 101;  // the disk took fewer bytes than were written

struct TextEdition {
  int fd = -1;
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
    ssize_t n = ::write(edition.fd, edition.buffer.data() + done, edition.used - done);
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

// Creates the text edition in the current directory as the file of that name and nothing else:
// a symbolic link of that name (dangling or not) and a regular file with other names (a hard
// link) are replaced by a new regular file, so the run never writes into whatever they lead to.
// A single regular file is emptied in place, as a DOS rewrite does; a device or a fifo of that
// name is the file itself and is written as it is.
int CreateTextEdition() {
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(kTextEditionName, kFlags | O_CREAT, 0644);
  bool replace = fd < 0 && errno == ELOOP;
  if (fd >= 0) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    if (S_ISREG(info.st_mode) && info.st_nlink > 1) {
      ::close(fd);
      fd = -1;
      replace = true;
    } else if (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
  }
  if (replace) {
    if (::unlink(kTextEditionName) != 0) return -1;
    // O_EXCL: if anything takes the name again in between, the run stops rather than follow it.
    fd = ::open(kTextEditionName, kFlags | O_CREAT | O_EXCL, 0644);
  }
  return fd;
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
  if (edition.fd >= 0) ::close(edition.fd);
  edition = TextEdition{};
}

void RunTextEdition() {
  edition = TextEdition{};
  edition.fd = CreateTextEdition();
  if (edition.fd < 0) RunTimeError(ErrorNumber(errno));
  PutText("Text version... robi sie ;]");
  EndLine();
  for (int k = 1; k <= kArticleCount; ++k) ExportArticle(k);
  Flush();
  CheckOutput();
  if (::close(edition.fd) != 0) RunTimeError(ErrorNumber(errno));
  edition.fd = -1;
  throw ProgramEnd{0};
}

}  // namespace vornakle
