// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// What the reader's screens cost: a full redraw of the viewer page (one clear, two markers,
// 18 direct line writes) and one idle pass of the menu (highlight and markers).
#include <benchmark/benchmark.h>

#include <string>

#include "issue/article.h"
#include "pc/machine.h"
#include "reader/menu.h"
#include "shell/console.h"
#include "ui/screen.h"
#include "ui/viewer.h"

namespace {

class Screen {
 public:
  Screen() {
    vornakle::InitConsole();
    vornakle::SetStandardOutputEcho(false);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

 private:
  pc::Machine machine_;
  pc::CurrentMachine current_{machine_};
};

void BM_ViewerPageRedraw(benchmark::State& state) {
  Screen screen;
  // Full 80-byte lines: the most a page can hold.
  for (int i = 1; i <= 416; ++i) {
    vornakle::lineBuffer[static_cast<std::size_t>(i)].Assign(
        std::string(80, static_cast<char>('A' + i % 26)));
  }
  vornakle::ViewerState view{100, 117, 416};
  for (auto _ : state) {
    vornakle::DrawPage(view);
    benchmark::DoNotOptimize(pc::TextMemory()[2]);
  }
}
BENCHMARK(BM_ViewerPageRedraw)->Unit(benchmark::kMicrosecond);

void BM_MenuIdlePass(benchmark::State& state) {
  Screen screen;
  vornakle::DrawMainScreen(false);
  vornakle::DrawTitleList(3, 8);
  for (auto _ : state) {
    vornakle::DrawTitleItem(5, 3, 10, 8);
    vornakle::SetForeground(10);
    vornakle::PokeText("\x19", 57, 15);
    vornakle::PokeText("\x18", 57, 10);
    vornakle::SetForeground(7);
    benchmark::DoNotOptimize(pc::TextMemory()[2]);
  }
}
BENCHMARK(BM_MenuIdlePass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
