// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The issue file is opened without blocking and accepted only as a regular file.
#include "issue/issue_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vornakle {
namespace {

std::string installedFolder;
// Where OpenIssueFile looks: the bare name unless the start-up check found only the installed
// copy.
std::string issuePath = kIssueFileName;

// The stamp of the file as last loaded, with the position reached in it. The change time is kept
// beside the modification time because a program can set the latter back after editing, but not
// the former.
struct LinePosition {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  int lines = 0;
  std::uint64_t offset = 0;
};
LinePosition lastLoad;

bool Same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// missing is set when nothing of that name exists (a dangling link counts as nothing).
std::FILE* OpenRegularFile(const char* path, bool& missing) {
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Only ENOENT counts as missing; a file refused with EACCES leaves this false, so FindIssueFile
  // does not go on to the installed copy.
  missing = fd < 0 && errno == ENOENT;
  if (fd < 0) return nullptr;
  struct stat info {};
  // Checks the open descriptor rather than the path, so the file tested is the very one that will
  // be read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  // On success the stream owns fd and fclose closes it; after a failed fdopen it is still ours to
  // close.
  if (!file) ::close(fd);
  return file;
}

}  // namespace

void SetInstalledIssueFolder(std::string_view folder) {
  installedFolder = folder;
  issuePath = kIssueFileName;
}

void ResetIssueFile() {
  issuePath = kIssueFileName;
  lastLoad = {};
}

std::FILE* FindIssueFile() {
  issuePath = kIssueFileName;
  lastLoad = {};
  bool missing = false;
  std::FILE* file = OpenRegularFile(issuePath.c_str(), missing);
  if (file || !missing || installedFolder.empty()) return file;
  issuePath = installedFolder + "/" + kIssueFileName;
  file = OpenRegularFile(issuePath.c_str(), missing);
  // Neither copy opened, so later opens try the bare name again.
  if (!file) issuePath = kIssueFileName;
  return file;
}

std::FILE* OpenIssueFile() {
  bool missing = false;
  return OpenRegularFile(issuePath.c_str(), missing);
}

bool RecallLinePosition(std::FILE* file, int& lines, std::uint64_t& offset) {
  struct stat info {};
  if (!lastLoad.known || ::fstat(::fileno(file), &info) != 0) return false;
  // A copy renamed over the old file has another inode, so its position is refused even if size
  // and modification time match.
  if (info.st_dev != lastLoad.device || info.st_ino != lastLoad.inode ||
      info.st_size != lastLoad.size || !Same(info.st_mtim, lastLoad.modified) ||
      !Same(info.st_ctim, lastLoad.changed)) {
    return false;
  }
  lines = lastLoad.lines;
  offset = lastLoad.offset;
  return true;
}

void RememberLinePosition(std::FILE* file, int lines, std::uint64_t offset) {
  struct stat info {};
  // Cleared first, so a failed fstat leaves known false and the next load starts from the
  // beginning.
  lastLoad = {};
  if (::fstat(::fileno(file), &info) != 0) return;
  lastLoad = {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim, lines, offset};
}

bool IssueFileIdentity(dev_t& device, ino_t& inode) {
  std::FILE* file = OpenIssueFile();
  if (!file) return false;
  struct stat info {};
  const bool known = ::fstat(::fileno(file), &info) == 0;
  std::fclose(file);
  // Set even when fstat fails, so callers must go by the result; a failed open leaves both
  // untouched.
  device = info.st_dev;
  inode = info.st_ino;
  return known;
}

}  // namespace vornakle
