// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// What loading an article costs when the issue file holds one line of 64 MiB (a file without
// line ends, such as a sparse or damaged one): passing over it is bounded by reading the disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "assets/tables.h"
#include "issue/article.h"

namespace {

void BM_LoadArticlePastALongLine(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path previous = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("vornakle-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
  {
    std::ofstream out(vornakle::kIssueFileName, std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (std::size_t i = 0; i < bytes; i += block.size()) out << block;
  }
  for (auto _ : state) vornakle::LoadArticle(1);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
  fs::current_path(previous);
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadArticlePastALongLine)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
