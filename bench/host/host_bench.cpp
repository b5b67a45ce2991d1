// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// What a frame costs the hosts. The window's benchmarks use whatever video driver SDL finds
// (run under xvfb-run for X11, or with SDL_VIDEODRIVER=dummy for the software renderer alone).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "host/common/picture.h"
#include "host/common/screen_text.h"
#include "host/common/screenshot.h"
#include "host/terminal/terminal_render.h"
#include "host/window/window_layout.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/screen_image.h"

#ifdef VORNAKLE_HAVE_SDL
#include <SDL.h>

#include "host/window/audio_clock.h"
#endif

namespace {

// A screen like the reader's main screen: every cell a different glyph and colour.
void FillScreen(pc::Vga& vga, int seed) {
  for (int i = 0; i < pc::kColumns * pc::kRows; ++i) {
    vga.text[2 * i] = static_cast<std::uint8_t>((i * 7 + seed) & 0xFF);
    vga.text[2 * i + 1] = static_cast<std::uint8_t>((i * 13 + seed) & 0x7F);
  }
}

void BM_DrawScreen(benchmark::State& state) {
  pc::Machine machine;
  FillScreen(machine.vga(), 1);
  std::vector<std::uint32_t> pixels(pc::kScreenWidth * pc::kScreenHeight);
  std::uint64_t frame = 0;
  for (auto _ : state) {
    pc::DrawScreen(machine.vga(), pixels.data(), frame++);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_DrawScreen)->Unit(benchmark::kMicrosecond);

// What F12 costs: the 4:3 picture and both PNG files, written to a scratch file each time.
void BM_Screenshot(benchmark::State& state) {
  pc::Machine machine;
  FillScreen(machine.vga(), 2);
  std::vector<std::uint32_t> pixels(pc::kScreenWidth * pc::kScreenHeight);
  pc::DrawScreen(machine.vga(), pixels.data(), 0);
  std::string error;
  for (auto _ : state) {
    const std::vector<std::uint32_t> scaled = host::FourByThree(pixels.data());
    std::FILE* out = std::tmpfile();
    host::WritePng(out, pixels.data(), pc::kScreenWidth, pc::kScreenHeight, error);
    host::WritePng(out, scaled.data(), host::kFourByThreeWidth, host::kFourByThreeHeight, error);
    std::fclose(out);
  }
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond);

void BM_FourByThree(benchmark::State& state) {
  pc::Machine machine;
  FillScreen(machine.vga(), 3);
  std::vector<std::uint32_t> pixels(pc::kScreenWidth * pc::kScreenHeight);
  pc::DrawScreen(machine.vga(), pixels.data(), 0);
  for (auto _ : state) benchmark::DoNotOptimize(host::FourByThree(pixels.data()));
}
BENCHMARK(BM_FourByThree)->Unit(benchmark::kMicrosecond);

void BM_ScreenTextUtf8(benchmark::State& state) {
  pc::Machine machine;
  FillScreen(machine.vga(), 4);
  for (auto _ : state) benchmark::DoNotOptimize(host::ScreenTextUtf8(machine.vga()));
}
BENCHMARK(BM_ScreenTextUtf8)->Unit(benchmark::kMicrosecond);

void BM_PictureUnchanged(benchmark::State& state) {
  // The check made at every frame while nothing changes: copy under the lock and compare.
  pc::Machine machine;
  FillScreen(machine.vga(), 1);
  pc::Vga copy, shown;
  host::CopyPicture(machine, shown);
  for (auto _ : state) {
    host::CopyPicture(machine, copy);
    benchmark::DoNotOptimize(host::SamePicture(copy, shown));
  }
}
BENCHMARK(BM_PictureUnchanged)->Unit(benchmark::kMicrosecond);

std::string AnsiMove(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

void BM_TerminalFullRedraw(benchmark::State& state) {
  pc::Machine machine;
  host::TerminalPicture picture(static_cast<host::ColourMode>(state.range(0)), true, &AnsiMove);
  std::string out;
  int seed = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    FillScreen(machine.vga(), ++seed);
    out.clear();
    picture.Render(machine.vga(), 0, 0, 0, out);
    bytes += out.size();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes),
                                               benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TerminalFullRedraw)
    ->Arg(static_cast<int>(host::ColourMode::kTrueColour))
    ->Arg(static_cast<int>(host::ColourMode::k256))
    ->Unit(benchmark::kMicrosecond);

void BM_TerminalFlashStep(benchmark::State& state) {
  // One step of the palette flash on a blank screen: every cell's background changes.
  pc::Machine machine;
  for (int i = 0; i < pc::kColumns * pc::kRows; ++i) machine.vga().text[2 * i] = ' ';
  host::TerminalPicture picture(host::ColourMode::kTrueColour, true, &AnsiMove);
  std::string out;
  std::uint8_t level = 0;
  for (auto _ : state) {
    level = static_cast<std::uint8_t>((level + 1) & 63);
    machine.vga().dac[0] = {level, level, level};
    out.clear();
    picture.Render(machine.vga(), 0, 0, 0, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TerminalFlashStep)->Unit(benchmark::kMicrosecond);

#ifdef VORNAKLE_HAVE_SDL
struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Texture* sharp = nullptr;
  Window() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    window = SDL_CreateWindow("host bench", 0, 0, 720, 540, SDL_WINDOW_HIDDEN);
    if (!window) return;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                pc::kScreenWidth, pc::kScreenHeight);
    sharp = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                              pc::kScreenWidth, 2 * pc::kScreenHeight);
    if (sharp) SDL_SetTextureScaleMode(sharp, SDL_ScaleModeLinear);
  }
  ~Window() {
    if (sharp) SDL_DestroyTexture(sharp);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool ok() const { return texture != nullptr; }
};

// One window for all: SDL picks its video driver once.
Window& TheWindow() {
  static Window window;
  return window;
}

void BM_WindowFullRedraw(benchmark::State& state) {
  // What the window host does when the whole screen changed: draw all 2000 cells into pixels
  // and upload them into the streaming texture.
  Window& w = TheWindow();
  if (!w.ok()) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(w.renderer, &info);
  state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + "/" + info.name);
  pc::Machine machine;
  FillScreen(machine.vga(), 1);
  std::vector<std::uint32_t> pixels(pc::kScreenWidth * pc::kScreenHeight);
  std::uint64_t frame = 0;
  for (auto _ : state) {
    pc::DrawScreen(machine.vga(), pixels.data(), frame++);
    SDL_UpdateTexture(w.texture, nullptr, pixels.data(), pc::kScreenWidth * 4);
  }
}
BENCHMARK(BM_WindowFullRedraw)->Unit(benchmark::kMicrosecond);

void BM_WindowPresent(benchmark::State& state) {
  // Showing the texture at 720 x 540: the nearest-neighbour enlargement, the smooth pass, the
  // present.
  Window& w = TheWindow();
  if (!w.ok() || !w.sharp) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(w.renderer, &info);
  state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + "/" + info.name);
  const host::Rect area = host::FitFourByThree(720, 540);
  const SDL_Rect dest{area.x, area.y, area.w, area.h};
  for (auto _ : state) {
    SDL_SetRenderTarget(w.renderer, w.sharp);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    SDL_SetRenderTarget(w.renderer, nullptr);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.sharp, nullptr, &dest);
    SDL_RenderPresent(w.renderer);
  }
}
BENCHMARK(BM_WindowPresent)->Unit(benchmark::kMicrosecond);

void BM_AudioCallback(benchmark::State& state) {
  // One device callback of 1024 frames at 48 kHz (21.3 ms of sound) with a note sounding:
  // rendering the chip, the timer interrupts and the resampling.
  pc::Machine machine;
  const pc::CurrentMachine current(machine);
  auto write = [](std::uint8_t reg, std::uint8_t value) {
    pc::Out(0x388, reg);
    pc::Out(0x389, value);
  };
  for (int ch = 0; ch < 9; ++ch) {
    const auto op = static_cast<std::uint8_t>(ch % 3 + ch / 3 * 8);
    write(static_cast<std::uint8_t>(0x20 + op), 0x21);
    write(static_cast<std::uint8_t>(0x23 + op), 0x21);
    write(static_cast<std::uint8_t>(0x40 + op), 0x10);
    write(static_cast<std::uint8_t>(0x60 + op), 0xF2);
    write(static_cast<std::uint8_t>(0x63 + op), 0xF2);
    write(static_cast<std::uint8_t>(0xA0 + ch), 0x44);
    write(static_cast<std::uint8_t>(0xB0 + ch), 0x31);
  }
  host::AudioClock clock(machine, AUDIO_S16SYS, 2, 48000, 1024);
  std::vector<std::uint8_t> buffer(1024 * 4);
  for (auto _ : state) clock.Fill(buffer.data(), static_cast<int>(buffer.size()));
  // Per cent of a core that keeps the sound going: CPU time over the time the sound lasts.
  state.counters["core %"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 1024 / 48000 / 100,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AudioCallback)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
