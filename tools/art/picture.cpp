// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Validation of the screen pictures, so a picture edited in an art tool cannot break the
// reader's screens unnoticed.
//
// SAUCE record (last 128 bytes): 0 "SAUCE" | 5 "00" | ... | 94 DataType (5 = BinaryText) |
// 95 FileType (width / 2) | ... | 104 comment lines; before it an optional "COMNT" block of
// 64-byte lines, and before that the end-of-file byte 1Ah.
#include "picture.h"

#include <algorithm>
#include <stdexcept>

namespace arttool {
namespace {

// Works on a picture file's bytes in two steps. The first cuts an optional trailer off, going
// backwards from the end of the file; the second tests the size of what is left, then each cell in
// turn, then the last cell's colour. The order matters: a trailer still in place would make the
// size check fail. Errors are thrown with the picture's name in front.
constexpr std::size_t kSauceBytes = 128;
constexpr std::size_t kCommentLineBytes = 64;
constexpr std::uint8_t kDataTypeBinaryText = 5;
constexpr std::uint8_t kEndOfFile = 0x1A;

// The length test guards the comparison, so an offset near the end gives false rather than a read
// past the data.
bool HasTextAt(const std::vector<std::uint8_t>& file, std::size_t at, const std::string& text) {
  return at + text.size() <= file.size() &&
         std::equal(text.begin(), text.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The index counts from 0 and the message from 1: cell 85 is shown as (6, 2).
std::string Where(const std::string& name, std::size_t cell) {
  return name + ": cell (" + std::to_string(cell % kColumns + 1) + ", " +
         std::to_string(cell / kColumns + 1) + ")";
}

}  // namespace

std::vector<std::uint8_t> StripSauce(const std::vector<std::uint8_t>& file, const std::string& name) {
  // A file shorter than a record is caught first, since the unsigned subtraction would wrap.
  if (file.size() < kSauceBytes || !HasTextAt(file, file.size() - kSauceBytes, "SAUCE")) {
    return file;
  }
  std::size_t record = file.size() - kSauceBytes;
  std::uint8_t dataType = file[record + 94];
  std::uint8_t fileType = file[record + 95];
  if (dataType != kDataTypeBinaryText || fileType != kColumns / 2) {
    throw std::runtime_error(name + ": its SAUCE record does not describe binary text of 80 "
                                    "columns (save it as BIN, 80 columns wide)");
  }
  std::size_t end = record;
  // The tag takes 5 bytes, so two comment lines make a block of 5 + 2 * 64 = 133 bytes.
  std::size_t commentBytes = 5 + kCommentLineBytes * file[record + 104];
  // A comment count without a matching block before the record is ignored, and just the record is
  // cut. The comparison with end keeps the subtraction from wrapping.
  if (file[record + 104] != 0 && end >= commentBytes && HasTextAt(file, end - commentBytes, "COMNT")) {
    end -= commentBytes;
  }
  // At most one such byte goes, and only in a file that had a SAUCE record.
  if (end > 0 && file[end - 1] == kEndOfFile) --end;
  return {file.begin(), file.begin() + static_cast<std::ptrdiff_t>(end)};
}

void CheckPicture(const std::vector<std::uint8_t>& cells, int rows, const std::string& name) {
  std::size_t expected = static_cast<std::size_t>(rows) * kColumns * 2;
  if (cells.size() != expected) {
    throw std::runtime_error(name + ": " + std::to_string(cells.size()) + " bytes of cells, not " +
                             std::to_string(expected) + " (" + std::to_string(rows) +
                             " rows of 80 character/attribute pairs)");
  }
  for (std::size_t cell = 0; cell < expected / 2; ++cell) {
    std::uint8_t code = cells[2 * cell];
    std::uint8_t attribute = cells[2 * cell + 1];
    if (code == 0x00 || code == 0xFF) {
      throw std::runtime_error(Where(name, cell) + ": character code 00h and FFh are not used "
                                                   "(the reader's font leaves FFh unloaded)");
    }
    if ((attribute & 0xF0) != 0) {
      throw std::runtime_error(Where(name, cell) + ": the background is black and nothing blinks "
                                                   "(upper four attribute bits clear)");
    }
    int foreground = attribute & 0x0F;
    if (foreground != 2 && foreground != 7 && foreground != 8 && foreground != 10) {
      throw std::runtime_error(Where(name, cell) + ": foreground " + std::to_string(foreground) +
                               " (the pictures use 2, 7, 8 and 10 only)");
    }
  }
  // The last byte is the last cell's attribute. The caller must ask for at least one row, as
  // back() needs a byte to read.
  if ((cells.back() & 0x0F) != 7) {
    throw std::runtime_error(name + ": the last cell's foreground is 7, the colour the text keeps "
                                    "after the picture");
  }
}

}  // namespace arttool
