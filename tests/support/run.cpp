// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
#include "support/run.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace testsupport {

namespace {

// A pipe whose ends are closed with the object.
struct Pipe {
  // -1 marks an end that is already closed, so Close can run again without closing a reused
  // descriptor.
  int ends[2] = {-1, -1};
  Pipe() {
    if (::pipe(ends) != 0) throw std::runtime_error("cannot make a pipe");
  }
  ~Pipe() { Close(); }
  void Close() {
    for (int& end : ends) {
      if (end >= 0) ::close(end);
      end = -1;
    }
  }
};

// Reads both pipes until each is at its end.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
  // Both pipes are watched together: reading one to its end first could leave the child blocked on
  // the other once that is full.
  std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
  std::string* into[2] = {&out, &err};
  int open = 2;
  std::array<char, 65536> buffer;
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        into[i]->append(buffer.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, so a finished pipe drops out of the set; the descriptor
        // itself stays open for its Pipe to close.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
      // added and the word reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

Ran Run(const Command& command) {
  std::string script;
  if (!command.folder.empty()) script += "cd " + ShellQuote(command.folder.string()) + " || exit 125; ";
  script += command.before + " " + ShellQuote(command.program) + " " + command.arguments;
  if (!command.outputTo.empty()) script += " >" + command.outputTo;
  // This must follow the output redirection, so that errors go to the same new target.
  if (command.errorsToOutput) script += " 2>&1";
  // The status is saved before wait, which would otherwise replace it in $?.
  script += "; rc=$?; wait; exit $rc";

  Pipe out, err;
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    ::dup2(out.ends[1], STDOUT_FILENO);
    ::dup2(err.ends[1], STDERR_FILENO);
    out.Close();
    err.Close();
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out.ends[1]);
  // While the parent holds a write end, Drain never sees the end of that pipe.
  out.ends[1] = -1;
  ::close(err.ends[1]);
  err.ends[1] = -1;
  Ran ran;
  Drain(out.ends[0], err.ends[0], ran.out, ran.err);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("cannot wait for " + command.program);
  }
  ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

}  // namespace testsupport
