// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The look at the name (lstat), the open, and the look at what was opened (fstat) must agree
// before a byte is written; everything is done relative to the folder's descriptor, so the
// folder cannot be swapped in between either.
#include "platform/placed_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace platform {
namespace {

// How often a name that keeps changing under us is looked at before the output gives up.
constexpr int kAttempts = 16;
// How often a fifo is looked at while its reader is awaited.
constexpr useconds_t kReaderPollMicroseconds = 20000;

#ifndef NAME_MAX
constexpr std::size_t kNameMax = 255;
#else
constexpr std::size_t kNameMax = NAME_MAX;
#endif

// The hidden names outputs hold, for a signal handler to remove. A slot is filled before its
// name is created and emptied after the name is gone or placed.
struct TemporarySlot {
  volatile sig_atomic_t used = 0;
  int folder = -1;
  char name[kNameMax + 1] = {};
};
std::array<TemporarySlot, 4> temporaries;

int TakeSlot(int folder, const std::string& name) {
  for (std::size_t i = 0; i < temporaries.size(); ++i) {
    TemporarySlot& slot = temporaries[i];
    if (slot.used) continue;
    slot.folder = folder;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return static_cast<int>(i);
  }
  return -1;  // more outputs at once than slots: the name is still removed on every normal path
}

void FreeSlot(int& index) {
  if (index >= 0) temporaries[static_cast<std::size_t>(index)].used = 0;
  index = -1;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// ".NAME.0123456789abcdef.part", NAME cut so that the whole fits in a file name; a cut never
// splits a UTF-8 sequence.
std::string HiddenName(const std::string& name) {
  static std::random_device random;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08x%08x.part", static_cast<unsigned>(random()),
                static_cast<unsigned>(random()));
  std::size_t keep = std::min(name.size(), kNameMax - 1 - std::strlen(suffix));
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return "." + name.substr(0, keep) + suffix;
}

// A new file under a hidden name beside the output's, made exclusively and never through a link.
int CreateHidden(PlacedFile& file, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = HiddenName(file.name);
    file.slot = TakeSlot(file.folder, candidate);
    const int fd = ::openat(file.folder, candidate.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0) {
      file.fd = fd;
      file.temporary = candidate;
      return 0;
    }
    const int error = errno;
    FreeSlot(file.slot);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// A new file with no name yet, where the file system can make one and a link can give it one
// later (through /proc, as an unprivileged process links an anonymous file).
int CreateAnonymous(PlacedFile& file, mode_t mode) {
#ifdef O_TMPFILE
  const int fd = ::openat(file.folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
  if (fd < 0) return errno;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  struct stat opened {}, seen {};
  if (::fstat(fd, &opened) == 0 && ::stat(self.c_str(), &seen) == 0 && SameFile(opened, seen)) {
    file.fd = fd;
    file.anonymous = true;
    return 0;
  }
  ::close(fd);
  return ENOTSUP;
#else
  (void)file;
  (void)mode;
  return ENOTSUP;
#endif
}

int LinkAnonymous(const PlacedFile& file, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
  return ::linkat(AT_FDCWD, self.c_str(), file.folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int OpenFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
  // A folder that may be written but not listed: still a folder to work in, without the sync.
  if (fd < 0 && errno == EACCES) fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  return fd;
}

// A fifo or a device: opened without following a link, without waiting for a reader and
// without becoming the controlling terminal; taken only when it is what lstat saw. 0, an errno,
// or -1 to look at the name again.
int OpenInPlace(PlacedFile& file, const struct stat& seen) {
  const int fd = ::openat(file.folder, file.name.c_str(),
                          O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return (errno == ENOENT || errno == ELOOP) ? -1 : errno;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  if (!SameFile(seen, opened)) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  file.fd = fd;
  file.direct = true;
  return 0;
}

}  // namespace

int OpenOutput(const std::string& path, const OutputOptions& options, PlacedFile& file) {
  file = PlacedFile{};
  if (path.empty()) return ENOENT;
  const std::size_t slash = path.rfind('/');
  file.name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (file.name.empty() || file.name == "." || file.name == "..") return EISDIR;
  if (file.name.size() > kNameMax) return ENAMETOOLONG;
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  file.folder = OpenFolder(folder);
  if (file.folder < 0) return errno;

  auto fail = [&file](int error) {
    AbandonOutput(file);
    return error;
  };
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    struct stat seen {};
    const bool exists = ::fstatat(file.folder, file.name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return fail(errno);
    if (exists && options.guarded && seen.st_dev == options.guardDevice &&
        seen.st_ino == options.guardInode) {
      return fail(EBUSY);
    }
    if (exists && S_ISDIR(seen.st_mode)) return fail(EISDIR);
    if (exists && !S_ISREG(seen.st_mode) && !S_ISLNK(seen.st_mode)) {
      const int opened = OpenInPlace(file, seen);
      if (opened < 0) continue;  // it changed: look again
      if (opened == ENXIO && S_ISFIFO(seen.st_mode) && options.waitForReader) {
        ::usleep(kReaderPollMicroseconds);
        attempt = -1;  // the wait is not a change of the name
        continue;
      }
      return opened == 0 ? 0 : fail(opened);
    }
    // A regular file the user may not write is not replaced, as it would not be rewritten.
    if (exists && S_ISREG(seen.st_mode) &&
        ::faccessat(file.folder, file.name.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
      return fail(EACCES);
    }
    const mode_t mode = exists && S_ISREG(seen.st_mode) ? (seen.st_mode & 0777) : options.mode;
    int made = CreateAnonymous(file, mode);
    if (made != 0) made = CreateHidden(file, mode);
    if (made != 0) return fail(made);
    // A replaced file's permissions are its own, whatever the umask.
    if (exists && S_ISREG(seen.st_mode) && ::fchmod(file.fd, mode) != 0) return fail(errno);
    return 0;
  }
  return fail(EAGAIN);
}

int PlaceOutput(PlacedFile& file, bool syncFolder) {
  if (file.direct) return 0;
  if (file.anonymous) {
    // Straight to the name when nothing stands there; else under a hidden name, then renamed.
    int linked = LinkAnonymous(file, file.name);
    if (linked == EEXIST) {
      for (int attempt = 0; attempt < 100 && linked == EEXIST; ++attempt) {
        const std::string candidate = HiddenName(file.name);
        file.slot = TakeSlot(file.folder, candidate);
        linked = LinkAnonymous(file, candidate);
        if (linked == 0) {
          file.temporary = candidate;
        } else {
          FreeSlot(file.slot);
        }
      }
      if (linked != 0) return linked;
    } else if (linked != 0) {
      return linked;
    } else {
      file.anonymous = false;
    }
  }
  if (!file.temporary.empty()) {
    if (::renameat(file.folder, file.temporary.c_str(), file.folder, file.name.c_str()) != 0) {
      return errno;
    }
    file.temporary.clear();
    FreeSlot(file.slot);
  }
  file.anonymous = false;
  // The rename is durable only once the folder is: a crash after "written" must not lose it.
  if (syncFolder && ::fsync(file.folder) != 0 && errno != EBADF && errno != EINVAL) return errno;
  ::close(file.folder);
  file.folder = -1;
  return 0;
}

void AbandonOutput(PlacedFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (!file.temporary.empty() && file.folder >= 0) ::unlinkat(file.folder, file.temporary.c_str(), 0);
  file.temporary.clear();
  FreeSlot(file.slot);
  if (file.folder >= 0) ::close(file.folder);
  file.folder = -1;
}

void RemoveTemporaryNames() {
  for (TemporarySlot& slot : temporaries) {
    if (slot.used) ::unlinkat(slot.folder, slot.name, 0);
  }
}

int OpenClosedStandardDescriptors() {
  int closed = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDONLY | O_NOCTTY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      return -1;
    }
    closed |= 1 << fd;
  }
  return closed;
}

}  // namespace platform
