// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Register streams (.regs): a text log of chip writes, each tagged with the output sample it
// precedes, ending with the stream's length. Parsed here and played into a Chip.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "opl2/opl2.h"

namespace opl2 {

struct RegWrite {
  std::uint64_t sample = 0;  // applied just before this output sample is produced
  std::uint8_t reg = 0;
  std::uint8_t value = 0;
};

// A "# @N: text" line: where a segment of the stream starts.
struct SegmentMark {
  std::uint64_t sample = 0;
  std::string text;
};

struct RegStream {
  std::vector<RegWrite> writes;  // in file order; writes past the end are left out
  std::vector<SegmentMark> marks;
  std::uint64_t sampleCount = 0;
  std::vector<std::string> warnings;  // "line N: ..." for every write past the end
};

// A malformed stream; what() reads "line N: ..." (or names what is missing).
class RegStreamError : public std::runtime_error {
 public:
  RegStreamError(std::size_t line, const std::string& message);
  std::size_t Line() const { return line_; }  // 0 when the fault is not on one line

 private:
  std::size_t line_;
};

// Parses the text of a .regs file. Throws RegStreamError.
RegStream ParseRegStream(std::string_view text);

// Reads and parses a .regs file. Throws RegStreamError, also when the file cannot be read.
RegStream LoadRegStream(const std::string& path);

// The mark of the segment that holds sample index, or nullptr before the first mark.
const SegmentMark* SegmentAt(const RegStream& stream, std::uint64_t sample);

// Plays a stream into a chip, piece by piece: every write of a sample is applied, in file
// order, before that sample is generated.
class StreamPlayer {
 public:
  // The chip is used as it is; give it a freshly reset one to render the stream from the start.
  StreamPlayer(const RegStream& stream, Chip& chip);

  // Renders up to n of the samples that are left; returns how many it produced.
  std::size_t Render(std::int16_t* out, std::size_t n);
  std::uint64_t Position() const { return position_; }
  bool Done() const { return position_ >= stream_.sampleCount; }

 private:
  const RegStream& stream_;
  Chip& chip_;
  std::size_t nextWrite_ = 0;
  std::uint64_t position_ = 0;
};

// The whole stream rendered from chip reset.
std::vector<std::int16_t> RenderStream(const RegStream& stream,
                                       Convention convention = Convention::kReference);

}  // namespace opl2
