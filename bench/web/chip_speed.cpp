// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The chip's speed on the busy reference stream, the same source built natively and as
// WebAssembly (chip-speed.sh runs both): renders the stream from reset `rounds` times and
// prints the best time and the multiple of real time.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "opl2/opl2.h"
#include "opl2/regstream.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: chip_speed 13-busy.regs [rounds]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 10;
  const opl2::RegStream stream = opl2::LoadRegStream(argv[1]);
  std::vector<std::int16_t> out(static_cast<std::size_t>(stream.sampleCount));
  opl2::Chip chip(opl2::Convention::kCard);
  double best = 1e30;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    chip.Reset();
    opl2::StreamPlayer player(stream, chip);
    player.Render(out.data(), out.size());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, ms);
  }
  // FNV-1a over every sample of the render: builds that differ in a single bit differ here.
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::int16_t sample : out) {
    for (int shift = 0; shift < 16; shift += 8) {
      hash = (hash ^ ((static_cast<std::uint16_t>(sample) >> shift) & 0xFFu)) * 1099511628211ull;
    }
  }
  const double seconds = static_cast<double>(stream.sampleCount) / 49716.0;
  std::printf("%.2f ms for %.1f s of sound: %.0fx real time (render %016llx)\n", best, seconds,
              seconds * 1000.0 / best, static_cast<unsigned long long>(hash));
  return 0;
}
