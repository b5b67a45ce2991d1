// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Speed of the OPL2 emulator: samples per second on the busy reference stream (one thread,
// full accuracy) and the cost of one register write.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "opl2/opl2.h"
#include "opl2/regstream.h"

namespace {

const opl2::RegStream* BusyStream() {
  static const std::optional<opl2::RegStream> stream = []() -> std::optional<opl2::RegStream> {
    const std::filesystem::path path = std::filesystem::path(OPL2_REFERENCE_DIR) / "13-busy.regs";
    if (!std::filesystem::exists(path)) return std::nullopt;
    return opl2::LoadRegStream(path.string());
  }();
  return stream ? &*stream : nullptr;
}

// The whole busy stream (10 s, all nine channels) from reset, writes included.
void BM_BusyStream(benchmark::State& state, opl2::Convention convention) {
  const opl2::RegStream* stream = BusyStream();
  if (!stream) {
    state.SkipWithError("13-busy.regs not found in " OPL2_REFERENCE_DIR);
    return;
  }
  std::vector<std::int16_t> out(static_cast<std::size_t>(stream->sampleCount));
  opl2::Chip chip(convention);
  for (auto _ : state) {
    chip.Reset();
    opl2::StreamPlayer player(*stream, chip);
    player.Render(out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // items = samples
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(stream->sampleCount));
}
BENCHMARK_CAPTURE(BM_BusyStream, Reference, opl2::Convention::kReference)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BusyStream, Card, opl2::Convention::kCard)->Unit(benchmark::kMillisecond);

// One register write, over the mix of registers that the busy stream writes.
void BM_RegisterWrite(benchmark::State& state) {
  const opl2::RegStream* stream = BusyStream();
  if (!stream) {
    state.SkipWithError("13-busy.regs not found in " OPL2_REFERENCE_DIR);
    return;
  }
  const std::vector<opl2::RegWrite>& writes = stream->writes;
  opl2::Chip chip;
  std::size_t i = 0;
  for (auto _ : state) {
    chip.Write(writes[i].reg, writes[i].value);
    if (++i == writes.size()) i = 0;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegisterWrite);

// A silent chip: nine channels keyed off, the floor of the per-sample cost.
void BM_SilentChip(benchmark::State& state) {
  opl2::Chip chip;
  chip.Write(0x01, 0x20);
  std::vector<std::int16_t> out(4096);
  for (auto _ : state) {
    chip.Generate(out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
}
BENCHMARK(BM_SilentChip);

}  // namespace

BENCHMARK_MAIN();
