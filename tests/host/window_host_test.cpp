// The window host on SDL's dummy video driver: events become keys, closing is Escape until the
// program ends, and pauses keep presenting frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "host/window_host.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/ports.h"

namespace host {
namespace {

class WindowHostTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("VORNAKLE_AUDIO", "none", 1);
  }
  void SetUp() override {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    pc::SetCurrent(&machine);
    host = std::make_unique<WindowHost>(machine, HostOptions{false});
    machine.SetHost(host.get());
    host->Idle();  // the window opens at the first wait
  }
  void TearDown() override {
    host->Finish();
    machine.SetHost(nullptr);
    pc::SetCurrent(nullptr);
  }
  void Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
  }
  void Text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
  }
  std::vector<std::uint16_t> Keys() {
    // A pass over SDL's queue ends where its last look at the system's events ended; events
    // pushed after that are taken at the next wait.
    host->Idle();
    host->Idle();
    std::vector<std::uint16_t> keys;
    while (machine.KeyAvailable()) keys.push_back(machine.PopKey());
    return keys;
  }
  pc::Machine machine;
  std::unique_ptr<WindowHost> host;
};

using Codes = std::vector<std::uint16_t>;

TEST_F(WindowHostTest, KeyAndTextEventsBecomeBiosKeys) {
  Key(SDLK_DOWN);
  Key(SDLK_F3);
  Key(SDLK_RETURN);
  Text("a\xC3\xA9");  // a, e acute
  Key(SDLK_ESCAPE);
  EXPECT_EQ(Keys(), (Codes{0x5000, 0x3D00, 0x1C0D, 0x1E61, 0x0082, 0x011B}));
}

TEST_F(WindowHostTest, AltWithALetterIsOneKeyAndAltEnterNone) {
  Key(SDLK_x, KMOD_LALT);
  Text("x");
  Key(SDLK_RETURN, KMOD_LALT);  // full screen, not a key
  Text("y");
  EXPECT_EQ(Keys(), (Codes{0x2D00, 0x1579}));
}

TEST_F(WindowHostTest, KeysBeyondTheBiosBufferAreDropped) {
  for (int i = 0; i < 20; ++i) Key(SDLK_UP);
  Key(SDLK_ESCAPE);
  host->Idle();
  host->Idle();
  EXPECT_EQ(machine.KeysWaiting(), pc::kKeyBufferSize);
  int read = 0;
  while (machine.KeyAvailable()) {
    EXPECT_EQ(machine.PopKey(), 0x4800);
    ++read;
    if (!machine.KeyAvailable()) host->Idle();
  }
  // As on a PC: the keys that found the buffer full, the Escape too, are gone; the host kept
  // none to hand over later.
  EXPECT_EQ(read, pc::kKeyBufferSize);
  Key(SDLK_ESCAPE);
  EXPECT_EQ(Keys(), (Codes{0x011B}));
}

TEST_F(WindowHostTest, LaptopAlternativesReachTheProgramAsTheirKeys) {
  Text(" ");
  Text("b");
  Key(SDLK_1, KMOD_LALT);
  Text("1");
  Key(SDLK_3, KMOD_RALT);
  Text("3");
  EXPECT_EQ(Keys(), (Codes{0x5100, 0x4900, 0x3B00, 0x3D00}));
}

TEST_F(WindowHostTest, ClosingTheWindowIsEscapeUntilTheProgramEnds) {
  Key(SDLK_DOWN);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // The key pressed before comes first; then Escape, again and again, into an empty buffer.
  EXPECT_EQ(Keys(), (Codes{0x5000}));
  EXPECT_EQ(Keys(), (Codes{0x011B}));
  EXPECT_EQ(Keys(), (Codes{0x011B}));
  host->Idle();
  host->Idle();
  EXPECT_EQ(machine.KeysWaiting(), 1);
  // Keys typed once the window is closing are not taken.
  Key(SDLK_UP);
  EXPECT_EQ(Keys(), (Codes{0x011B}));
}

TEST_F(WindowHostTest, APauseKeepsPresentingFrames) {
  // The palette flash: 400 steps of a DAC write and a 1 ms pause, about 28 VGA frames.
  const std::uint64_t before = host->framesPresented();
  const auto started = std::chrono::steady_clock::now();
  for (int step = 0; step < 400; ++step) {
    const auto level = static_cast<std::uint8_t>(step * 63 / 400);
    pc::Out(pc::kPortDacWriteIndex, 0);
    for (int i = 0; i < 3; ++i) pc::Out(pc::kPortDacData, level);
    pc::PauseMs(1);
  }
  const auto took = std::chrono::steady_clock::now() - started;
  const std::uint64_t frames = host->framesPresented() - before;
  EXPECT_GE(took, std::chrono::milliseconds(400));
  EXPECT_GE(frames, 10u) << "the flash would not be seen";
  const double vgaFrames = std::chrono::duration<double>(took).count() * 70.087;
  EXPECT_LE(static_cast<double>(frames), vgaFrames + 1) << "more than one picture a frame";
}

}  // namespace
}  // namespace host
