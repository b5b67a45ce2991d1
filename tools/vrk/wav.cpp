// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// RIFF/WAVE, PCM, 16-bit little-endian mono.
#include "wav.h"

#include <string>

#include "command.h"

namespace vrk {
namespace {

// Samples go out block by block behind a header that is written first, so the constructor has to
// be told the sample count. Add converts and writes each block, and Finish commits the output only
// if the blocks add up to that count. Raw mode leaves out the header, but the count is still
// checked.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i) & 0xFF));
}

}  // namespace

WavWriter::WavWriter(vrk_io::OutputFile& out, std::uint32_t rate, std::uint64_t sampleCount, bool raw)
    : out_(out), expected_(sampleCount) {
  if (raw) return;
  // Has to come before the cast below, which keeps only 32 bits of the size.
  if (sampleCount > kMaxWavSamples) {
    throw Failure{std::to_string(sampleCount) + " samples do not fit in a WAV file (at most " +
                  std::to_string(kMaxWavSamples) + ")"};
  }
  const auto dataBytes = static_cast<std::uint32_t>(sampleCount * 2);
  std::vector<std::uint8_t> header;
  for (char c : std::string("RIFF")) header.push_back(static_cast<std::uint8_t>(c));
  // The RIFF size leaves out the first 8 of the header's 44 bytes: 1000 samples make 2000 data
  // bytes and 2036 here.
  PutLe(header, 36 + dataBytes, 4);
  for (char c : std::string("WAVEfmt ")) header.push_back(static_cast<std::uint8_t>(c));
  PutLe(header, 16, 4);
  PutLe(header, 1, 2);  // PCM
  PutLe(header, 1, 2);  // mono
  PutLe(header, rate, 4);
  PutLe(header, rate * 2, 4);
  PutLe(header, 2, 2);   // bytes per frame
  PutLe(header, 16, 2);  // bits per sample
  for (char c : std::string("data")) header.push_back(static_cast<std::uint8_t>(c));
  PutLe(header, dataBytes, 4);
  out_.Write(header);
}

void WavWriter::Add(const std::int16_t* samples, std::size_t n) {
  bytes_.resize(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    // The unsigned form keeps the bit pattern for the split into bytes: -2 becomes 0xFFFE, stored
    // as FE FF.
    const auto v = static_cast<std::uint16_t>(samples[i]);
    bytes_[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
    bytes_[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  out_.Write(bytes_);
  written_ += n;
}

void WavWriter::Finish() {
  if (written_ != expected_) {
    throw Failure{out_.Path() + ": " + std::to_string(written_) + " samples made, the header says " +
                  std::to_string(expected_)};
  }
  out_.Commit();
}

}  // namespace vrk
