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

// missing is set when nothing of that name exists (a dangling link counts as nothing).
std::FILE* OpenRegularFile(const char* path, bool& missing) {
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  missing = fd < 0 && errno == ENOENT;
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) ::close(fd);
  return file;
}

}  // namespace

void SetInstalledIssueFolder(std::string_view folder) {
  installedFolder = folder;
  issuePath = kIssueFileName;
}

void ResetIssueFile() { issuePath = kIssueFileName; }

std::FILE* FindIssueFile() {
  issuePath = kIssueFileName;
  bool missing = false;
  std::FILE* file = OpenRegularFile(issuePath.c_str(), missing);
  if (file || !missing || installedFolder.empty()) return file;
  issuePath = installedFolder + "/" + kIssueFileName;
  file = OpenRegularFile(issuePath.c_str(), missing);
  if (!file) issuePath = kIssueFileName;
  return file;
}

std::FILE* OpenIssueFile() {
  bool missing = false;
  return OpenRegularFile(issuePath.c_str(), missing);
}

bool IssueFileIdentity(dev_t& device, ino_t& inode) {
  std::FILE* file = OpenIssueFile();
  if (!file) return false;
  struct stat info {};
  const bool known = ::fstat(::fileno(file), &info) == 0;
  std::fclose(file);
  device = info.st_dev;
  inode = info.st_ino;
  return known;
}

}  // namespace vornakle
