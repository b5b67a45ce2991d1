// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Opening the issue file: by its bare name in the current directory, or the installed copy.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "assets/tables.h"

namespace vornakle {

// The fatal exits' messages: the issue file missing at start-up, or failing a later read.
inline constexpr std::string_view kNoIssueFileMessage = "brak pliku m-vrk00h.dat.... ";
inline constexpr std::string_view kBadIssueFileMessage = "zly plik m-vrk00h.dat.... ";

// The folder the issue file was installed to (fixed when the program is built; main passes
// it). Empty, as it starts: the current directory only.
void SetInstalledIssueFolder(std::string_view folder);

// Forgets which copy the last start-up check found (the installed folder stays).
void ResetIssueFile();

// The start-up check's open. The issue file in the current directory comes first, exactly as
// it stands there: a directory, a fifo or an unreadable file of that name fails the check.
// Only when nothing of that name is there is the installed copy opened. The one this finds is
// the one every later OpenIssueFile opens, so one run never mixes two copies.
std::FILE* FindIssueFile();

// Opens the issue file that the start-up check found (the current directory's when no check
// ran) for reading, or nullptr when it cannot be opened. Only a regular file counts: a
// directory or a fifo of that name is a file that cannot be read (and opening a fifo never
// blocks).
std::FILE* OpenIssueFile();

// Where the last whole load left off in the issue file: after `lines` lines (the leading ones
// counted), at byte `offset`. A load that passes over at least as many lines takes it up from
// there instead of reading the file from its start once more. It holds only while the file is
// the same one, unchanged (device, inode, size and both times); false otherwise.
bool RecallLinePosition(std::FILE* file, int& lines, std::uint64_t& offset);
void RememberLinePosition(std::FILE* file, int lines, std::uint64_t offset);

// The device and inode of the issue file OpenIssueFile opens; false when it cannot be opened.
bool IssueFileIdentity(dev_t& device, ino_t& inode);

}  // namespace vornakle
