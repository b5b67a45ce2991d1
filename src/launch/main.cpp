// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vornakle: builds the machine, picks a host, runs the program, and ends with its exit code.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/common/host.h"
#include "host/common/signals.h"
#include "issue/issue_file.h"
#include "launch/run.h"
#include "pc/machine.h"
#include "reader/program.h"

namespace {

// A program started with standard input, output or error closed would hand that number to the
// first file it opens (the text edition, the issue file, the X connection), and its messages
// would then be written into that file. Each closed one is opened on /dev/null instead, as
// careful Unix programs do; open takes the lowest free number, so it lands on the closed one.
void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      ::_exit(127);  // nothing can be said safely: there is nowhere to say it
    }
  }
}

// The installed copy of the issue: share/vornakle as it lies from the program's own folder
// (VORNAKLE_ISSUE_DIR_FROM_PROGRAM, "../share/vornakle" beside bin or games), so an install
// moved to another prefix or unpacked anywhere still finds its issue; else the folder the build
// was configured for.
std::string InstalledIssueFolder(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error && argv0 && std::strchr(argv0, '/')) {
    error.clear();
    program = fs::absolute(argv0, error);
  }
  if (!error && !program.empty()) {
    const fs::path beside = (program.parent_path() / VORNAKLE_ISSUE_DIR_FROM_PROGRAM).lexically_normal();
    if (fs::exists(beside / vornakle::kIssueFileName, error)) return beside.string();
  }
  return VORNAKLE_ISSUE_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  // With "-n" the program never touches the sound card, so the machine is built without one and
  // no audio device is opened: an idle card would still cost a few per cent of a core to
  // emulate, and the reader behaves the same.
  const bool music = vornakle::ChooseRun(argc, argv) != vornakle::ProgramRun::kReaderWithoutMusic;
  pc::MachineOptions machineOptions;
  machineOptions.oplPresent = music;
  pc::Machine machine(machineOptions);
  host::HostOptions hostOptions;
  hostOptions.sound = music;
  std::unique_ptr<host::HostBase> host = host::ChooseHost(machine, hostOptions);
  // The installed copy of the issue: the reader's second place to look, after the current
  // directory.
  vornakle::SetInstalledIssueFolder(InstalledIssueFolder(argc > 0 ? argv[0] : nullptr));
  const int exitCode = launch::RunReader(machine, *host, argc, argv);
  host.reset();
  host::signals::EndByRequestedSignal();
  return exitCode;
}
