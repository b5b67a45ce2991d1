// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Putting an output file in place at a name, the one way the reader's text edition and vrk's
// outputs both take: nothing is ever written through what stands at the name. A regular file or
// a link there is never opened; a new file (anonymous where the file system has O_TMPFILE, else
// created exclusively under a hidden name beside it) takes the name by a link or a rename. A
// fifo or a device is written where it stands, once the file opened is the one looked at.
#pragma once
#include <sys/types.h>

#include <string>

namespace platform {

struct OutputOptions {
  // A file the caller reads from and must not replace (its device and inode): a name that is
  // that very file is refused with EBUSY, before anything is done.
  bool guarded = false;
  dev_t guardDevice = 0;
  ino_t guardInode = 0;
  // Permissions of a file new to the name, before the umask. A regular file that is replaced
  // gives the new one its own permissions.
  mode_t mode = 0666;
  // A fifo nobody reads yet: waited for (looked at again every few milliseconds, as long as it
  // takes) instead of refused with ENXIO, as a writer to a fifo usually waits for its reader.
  bool waitForReader = false;
};

// An output being put in place. Its members are for the functions below; fd is the caller's
// to write to.
struct PlacedFile {
  int fd = -1;
  bool direct = false;  // a fifo or a device, written where it stands
  int folder = -1;      // the name's folder, open while the file is being put in place
  std::string name;     // the last part of the path
  bool anonymous = false;
  std::string temporary;  // the hidden name beside it, while it has one
  int slot = -1;          // where RemoveTemporaryNames finds that name
};

// Opens the output for path; 0, or the errno of the failure (EISDIR for a folder, ENXIO for a
// fifo nobody reads, EBUSY for the guarded file). A name that changes while it is looked at is
// looked at again; one that vanishes is a name with nothing there.
int OpenOutput(const std::string& path, const OutputOptions& options, PlacedFile& file);

// Gives a new file the name (a device or a fifo has it already), then, with syncFolder, makes
// the folder's new entry durable. 0 or an errno; on a failure the file is not at the name and
// AbandonOutput removes it.
int PlaceOutput(PlacedFile& file, bool syncFolder);

// Closes what is still open (the file too, when fd is not -1) and removes a hidden name that
// was never placed. Safe to call again.
void AbandonOutput(PlacedFile& file);

// Async-signal-safe: removes every hidden name an output holds now, for a process that is
// about to die by a signal.
void RemoveTemporaryNames();

// Opens each of standard input, output and error that is closed on /dev/null, so that no file
// opened later takes its number. Output and error are opened for reading only, so that a write
// to them still fails as it would on the closed descriptor. Returns which were closed (bit n
// for descriptor n); -1 when one cannot be opened.
int OpenClosedStandardDescriptors();

}  // namespace platform
