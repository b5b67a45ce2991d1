// Where vrk's music commands take a tune from: a module file, or tune k of an issue file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vrk {

using Bytes = std::vector<std::uint8_t>;

// The file's bytes; vrk::Failure when it cannot be read.
Bytes ReadFile(const std::string& path);
// Tune k's bytes from an issue file, read by path, at the offset the built-in table gives;
// vrk::Failure when the file is too short for it.
Bytes TuneFromIssue(const std::string& path, int k);

}  // namespace vrk
