// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The player's costs: a row tick that starts a note on all nine channels (144 register writes),
// an effect tick that slides all nine (18 writes), and InitPlayerState on a module as large as
// the largest tune. Allocations inside the measured calls are counted and reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "music/play/module_player.h"
#include "music/player.h"
#include "music/sequencer.h"
#include "pc/machine.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<std::uint8_t>;

void Word(Bytes& m, std::uint16_t w) {
  m.push_back(static_cast<std::uint8_t>(w & 0xFF));
  m.push_back(static_cast<std::uint8_t>(w >> 8));
}

// Pattern 0 of `patterns`, nine tracks (0..8), each an event on every row with the given
// command; tracks beyond the nine are further 64-event records; the module is padded with
// 3-byte empty records and zero bytes to `size` when given.
Bytes MakeModule(std::uint8_t command, std::uint8_t param, int patterns, int extraTracks,
                 std::size_t size = 0) {
  Bytes m(1072, 0);
  for (int k = 0; k < 26; ++k) {
    const std::uint8_t regs[11] = {0x21, 0x10, 0xF2, 0x43, 0x01, 0x31, 0x08, 0xF4, 0x45, 0x02, 0x01};
    for (int i = 0; i < 11; ++i) m[static_cast<std::size_t>(71 + 34 * k + i)] = regs[i];
  }
  m[932] = 1;
  m[933] = static_cast<std::uint8_t>(patterns - 1);
  for (int p = 0; p < patterns; ++p) {
    for (int ch = 0; ch < 9; ++ch) Word(m, static_cast<std::uint16_t>(ch));
  }
  const int tracks = 9 + extraTracks;
  const std::size_t eventRecords = static_cast<std::size_t>(tracks) * (2 + 64 * 3);
  const std::size_t padRecords =
      size > m.size() + 2 + eventRecords ? (size - m.size() - 2 - eventRecords) / 3 : 0;
  Word(m, static_cast<std::uint16_t>(tracks + padRecords));
  for (int t = 0; t < tracks; ++t) {
    Word(m, static_cast<std::uint16_t>(t));
    for (int row = 0; row < 64; ++row) {
      const auto note = static_cast<std::uint8_t>(row % 12 + 1);
      m.push_back(param);
      m.push_back(static_cast<std::uint8_t>(command | 1 << 4));  // instrument 1
      m.push_back(static_cast<std::uint8_t>(note << 4 | 3 << 1));
    }
  }
  for (std::size_t i = 0; i < padRecords; ++i) {
    Word(m, static_cast<std::uint16_t>(tracks + i));
    m.push_back(0xC0);
  }
  if (size > m.size()) m.resize(size, 0);
  return m;
}

// held: the tick runs as the timer handler runs it, inside the clock driver's hold on the
// machine; otherwise every port access takes the machine's lock, as from another thread.
void BM_RowTickNineNoteStarts(benchmark::State& bench, bool held) {
  play::ModulePlayer player(MakeModule(0, 0, 1, 0), 1);
  std::unique_lock hold(player.Machine().Lock(), std::defer_lock);
  if (held) hold.lock();
  long before = allocations.load();
  for (auto _ : bench) {
    player.State().tickCount = 1;  // this tick reads a row
    player.State().row = 0;        // and loads the pattern's nine tracks first
    player.Tick();
  }
  bench.counters["allocs"] = static_cast<double>(allocations.load() - before);
  bench.counters["writes"] = 144;
}
BENCHMARK_CAPTURE(BM_RowTickNineNoteStarts, InTheHandler, true);
BENCHMARK_CAPTURE(BM_RowTickNineNoteStarts, TakingTheLock, false);

void BM_EffectTickNineSlides(benchmark::State& bench) {
  play::ModulePlayer player(MakeModule(1, 1, 1, 0), 1);
  player.Tick();
  for (int i = 0; i < 6; ++i) player.Tick();  // row 0 read
  std::lock_guard held(player.Machine().Lock());  // as in the timer handler
  long before = allocations.load();
  for (auto _ : bench) {
    player.State().tickCount = 6;  // an effect tick of a row at speed 6
    for (auto& chan : player.State().chan) chan.slideOffset = 0;  // keep the slide off its limit
    player.Tick();
  }
  bench.counters["allocs"] = static_cast<double>(allocations.load() - before);
  bench.counters["writes"] = 18;
}
BENCHMARK(BM_EffectTickNineSlides);

void BM_InitPlayerStateLargestTune(benchmark::State& bench) {
  // 5888 bytes, as tune 5: 16 patterns and 23 tracks of 64 events, the rest empty records.
  const Bytes module = MakeModule(0, 0, 16, 14, 5888);
  const vornakle::Module view{module.data(), static_cast<std::uint16_t>(module.size())};
  vornakle::PlayerState state;
  for (auto _ : bench) {
    vornakle::InitPlayerState(view, state);
    benchmark::DoNotOptimize(state);
  }
  bench.counters["bytes"] = static_cast<double>(module.size());
  bench.counters["tracks"] = static_cast<double>(std::count_if(
      state.trackIndex.begin(), state.trackIndex.end(), [](auto e) { return e != 0; }));
}
BENCHMARK(BM_InitPlayerStateLargestTune);

}  // namespace

BENCHMARK_MAIN();
