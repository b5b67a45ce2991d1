// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Arbitrary bytes as a terminal might send them, through the terminal host's input decoder, with
// and without UTF-8 and under a terminfo entry made of the first bytes: every key takes at least
// one byte once the escape time has passed, never more than there are, and nothing reads outside
// a buffer.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/terminal_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.empty()) return 0;
  // The first byte: bit 0 UTF-8, bits 1-3 how many key strings of the entry follow, each a
  // length byte and that many bytes.
  const bool utf8 = (bytes[0] & 1) != 0;
  const std::size_t strings = static_cast<unsigned char>(bytes[0]) >> 1 & 7;
  bytes.remove_prefix(1);
  host::TerminfoKeys terminfo;
  const std::vector<std::string> names = host::TerminfoKeys::Names();
  for (std::size_t n = 0; n < strings && !bytes.empty(); ++n) {
    const std::size_t length = static_cast<unsigned char>(bytes[0]) % 8;
    bytes.remove_prefix(1);
    if (length > bytes.size()) break;
    terminfo.Add(names[n * 7 % names.size()], bytes.substr(0, length));
    bytes.remove_prefix(length);
  }
  while (!bytes.empty()) {
    host::DecodedInput decoded = host::DecodeTerminalInput(bytes, terminfo, utf8, false);
    if (decoded.length == 0) decoded = host::DecodeTerminalInput(bytes, terminfo, utf8, true);
    if (decoded.length == 0 || decoded.length > bytes.size()) std::abort();
    (void)host::TerminalKeyEvent(decoded.key);
    bytes.remove_prefix(decoded.length);
  }
  return 0;
}
