// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk's file access on POSIX descriptors: bounded reads that never block on a fifo, and outputs
// replaced by a rename of a fully written, exclusively created file beside them.
#include "files.h"

#include "platform/quote.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vrk_io {
namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

std::string Reason(int error) { return std::strerror(error); }

// "a fifo", "a directory"... for the refusal of what is not a regular file.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a fifo";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Opens path for reading without blocking and checks that it is a regular file.
int OpenRegular(const std::string& path, std::string_view what, struct stat& info) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw FileError(platform::QuoteName(path) + ": cannot be opened: " + Reason(errno));
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    throw FileError(platform::QuoteName(path) + ": cannot be read: " + Reason(error));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw FileError(platform::QuoteName(path) + ": is " + KindOf(info.st_mode) + "; " + std::string(what) +
                    " is read from a regular file");
  }
  return fd;
}

// Reads up to size bytes at offset; returns how many there were before the end of the file.
std::size_t ReadAt(int fd, const std::string& path, std::uint8_t* out, std::size_t size,
                   std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw FileError(platform::QuoteName(path) + ": cannot be read: " + Reason(error));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::string SizeText(std::uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

}  // namespace

std::vector<std::uint8_t> ReadInput(const std::string& path, std::size_t maxBytes,
                                    std::string_view what) {
  struct stat info {};
  const int fd = OpenRegular(path, what, info);
  auto tooLong = [&](std::uint64_t size) {
    ::close(fd);
    return FileError(platform::QuoteName(path) + ": " + SizeText(size) + " is too long for " + std::string(what) +
                     " (at most " + SizeText(maxBytes) + ")");
  };
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) throw tooLong(static_cast<std::uint64_t>(info.st_size));
  // One byte more than allowed is asked for, so that a file that grew since fstat is caught.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t done = 0;
  for (;;) {
    done += ReadAt(fd, path, bytes.data() + done, bytes.size() - done, done);
    if (done < bytes.size()) break;
    if (done > maxBytes) throw tooLong(done);
    bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

std::uint64_t InputSize(const std::string& path, std::string_view what) {
  struct stat info {};
  ::close(OpenRegular(path, what, info));
  return static_cast<std::uint64_t>(info.st_size);
}

std::vector<std::uint8_t> ReadInputRange(const std::string& path, std::uint64_t offset,
                                         std::size_t count, std::string_view what) {
  struct stat info {};
  const int fd = OpenRegular(path, what, info);
  std::vector<std::uint8_t> bytes(count);
  const std::size_t done = ReadAt(fd, path, bytes.data(), count, offset);
  ::close(fd);
  if (done < count) {
    throw FileError(platform::QuoteName(path) + ": too short for " + std::string(what) + " (" + SizeText(count) +
                    " from offset " + std::to_string(offset) + ", the file has " +
                    SizeText(static_cast<std::uint64_t>(info.st_size)) + ")");
  }
  return bytes;
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  buffer_.reserve(kBufferBytes);
  if (path_.empty()) throw FileError("no output file named");
  // "-", and the names a shell user writes for standard output: a link of such a name is the
  // system's way to reach descriptor 1, not a file to put in place (as root, putting a file in
  // place of /dev/stdout would replace the system's link).
  standardOutput_ = path_ == "-" || path_ == "/dev/stdout" || path_ == "/dev/fd/1" || path_ == "/proc/self/fd/1";
  if (standardOutput_) {
    // What vrk printed before must come out first.
    if (std::fflush(stdout) != 0) Fail("cannot be written", errno);
    // Standard output closed when vrk started stands on /dev/null for reading only: refused
    // before any work is done, as a write would fail at the end.
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) Fail("cannot be written", EBADF);
    fd_ = STDOUT_FILENO;
    return;
  }
  platform::OutputOptions options;
  options.waitForReader = true;
  const int error = platform::OpenOutput(path_, options, file_);
  if (error == EISDIR) {
    committed_ = true;
    throw FileError(platform::QuoteName(path_) + ": is a directory");
  }
  if (error != 0) Fail("cannot be written", error);
  fd_ = file_.fd;
}

OutputFile::~OutputFile() {
  if (!committed_) Discard();
}

void OutputFile::Discard() {
  if (!standardOutput_) platform::AbandonOutput(file_);
  fd_ = -1;
}

void OutputFile::Fail(const std::string& reason, int error) {
  Discard();
  committed_ = true;  // nothing left to undo
  throw FileError((standardOutput_ ? std::string("standard output") : platform::QuoteName(path_)) + ": " + reason +
                  ": " + Reason(error));
}

void OutputFile::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("cannot be written", errno);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void OutputFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0) throw FileError(platform::QuoteName(path_) + ": written after it was closed");
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const std::size_t part = std::min(size, kBufferBytes - buffer_.size());
    buffer_.insert(buffer_.end(), bytes, bytes + part);
    bytes += part;
    size -= part;
    if (buffer_.size() == kBufferBytes) Flush();
  }
}

void OutputFile::Patch(std::uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0 || !CanPatch()) throw FileError(platform::QuoteName(path_) + ": cannot be written again");
  Flush();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot be written", n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
}

void OutputFile::Commit() {
  if (fd_ < 0) throw FileError(platform::QuoteName(path_) + ": written after it was closed");
  Flush();
  if (standardOutput_) {
    fd_ = -1;
    committed_ = true;
    return;  // closed, and checked, when vrk ends
  }
  // A new file must be on the disk before it replaces the old one; an anonymous one is given
  // its name through its descriptor, so the name comes before the close.
  if (!file_.direct && ::fsync(fd_) != 0) Fail("cannot be written", errno);
  if (const int error = platform::PlaceOutput(file_, true); error != 0) Fail("cannot be replaced", error);
  const int fd = fd_;
  fd_ = -1;
  file_.fd = -1;
  const int closed = ::close(fd);
  const int closeError = errno;
  platform::AbandonOutput(file_);  // the folder, for a device or a fifo
  if (closed != 0) Fail("cannot be written", closeError);
  committed_ = true;
}

void CheckStandardOutput() {
  if (std::ferror(stdout)) throw FileError("standard output: cannot be written");
}

void FinishStandardOutput() {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  const int flushError = errno;
  const bool closed = std::fclose(stdout) == 0;
  const int closeError = errno;
  if (!flushed) {
    throw FileError("standard output: cannot be written" +
                    (flushError != 0 ? ": " + Reason(flushError) : std::string()));
  }
  if (!closed) throw FileError("standard output: cannot be closed: " + Reason(closeError));
}

}  // namespace vrk_io
