// The issue file is opened without blocking and accepted only as a regular file.
#include "issue/issue_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornakle {

std::FILE* OpenIssueFile() {
  int fd = ::open(kIssueFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

}  // namespace vornakle
