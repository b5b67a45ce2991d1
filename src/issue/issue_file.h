// Opening the issue file and the text edition by their bare names in the current directory.
#pragma once
#include <cstdio>

#include "assets/tables.h"

namespace vornakle {

// Opens the issue file for reading, or nullptr when it cannot be opened. Only a regular file
// counts: a directory or a fifo of that name is a file that cannot be read (and opening a fifo
// never blocks).
std::FILE* OpenIssueFile();

}  // namespace vornakle
