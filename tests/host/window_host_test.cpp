// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The window host on SDL's dummy video driver: events become keys, closing is Escape until the
// program ends, and pauses keep presenting frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "host/common/picture.h"
#include "host/common/screen_text.h"
#include "host/common/screenshot.h"
#include "host/window/window_host.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "support/scratch.h"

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
    host = std::make_unique<WindowHost>(machine, HostOptions{sound});
    machine.SetHost(host.get());
    host->Idle();  // the window opens at the first wait
  }
  void TearDown() override {
    host->Finish();
    machine.SetHost(nullptr);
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
  pc::CurrentMachine current{machine};
  std::unique_ptr<WindowHost> host;
  bool sound = false;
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

TEST_F(WindowHostTest, TheWheelIsUpAndDown) {
  struct Case {
    int y;
    Uint32 direction;
    Codes keys;
  } const cases[] = {
      {1, SDL_MOUSEWHEEL_NORMAL, {0x4800}},
      {-2, SDL_MOUSEWHEEL_NORMAL, {0x5000, 0x5000}},
      {1, SDL_MOUSEWHEEL_FLIPPED, {0x5000}},  // "natural" scrolling: the content follows
      {0, SDL_MOUSEWHEEL_NORMAL, {}},         // a sideways roll
  };
  for (const Case& c : cases) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = c.y;
    event.wheel.direction = c.direction;
    SDL_PushEvent(&event);
    EXPECT_EQ(Keys(), c.keys) << "y " << c.y << " direction " << c.direction;
  }
}

TEST_F(WindowHostTest, TheTitleSaysThereIsNoSoundAndTheWindowKeepsItsSmallestSize) {
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Vornakle 00h (no sound)");
  int width = 0;
  int height = 0;
  SDL_GetWindowMinimumSize(window, &width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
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

TEST(WindowKeys, TheWindowsOwnKeys) {
  struct Case {
    SDL_Keycode sym;
    Uint16 mod;
    std::optional<HostAction> key;
  } const cases[] = {
      {SDLK_RETURN, KMOD_LALT, HostAction::kFullScreen},
      {SDLK_KP_ENTER, KMOD_RALT, HostAction::kFullScreen},
      {SDLK_F12, KMOD_NONE, HostAction::kScreenshot},
      {SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, HostAction::kCopyText},
      {SDLK_INSERT, KMOD_RCTRL, HostAction::kCopyText},
      {SDLK_m, KMOD_LCTRL | KMOD_RSHIFT, HostAction::kMute},
      {SDLK_AUDIOMUTE, KMOD_NONE, HostAction::kMute},
      {SDLK_MUTE, KMOD_NONE, HostAction::kMute},
      {SDLK_UP, KMOD_LCTRL | KMOD_LSHIFT, HostAction::kVolumeUp},
      {SDLK_VOLUMEUP, KMOD_NONE, HostAction::kVolumeUp},
      {SDLK_DOWN, KMOD_LCTRL | KMOD_LSHIFT, HostAction::kVolumeDown},
      {SDLK_VOLUMEDOWN, KMOD_NONE, HostAction::kVolumeDown},
      // The program's keys stay the program's.
      {SDLK_RETURN, KMOD_NONE, std::nullopt},
      {SDLK_c, KMOD_LCTRL, std::nullopt},
      {SDLK_m, KMOD_LCTRL, std::nullopt},
      {SDLK_UP, KMOD_NONE, std::nullopt},
      {SDLK_UP, KMOD_LSHIFT, std::nullopt},
      {SDLK_INSERT, KMOD_NONE, std::nullopt},
      {SDLK_F1, KMOD_NONE, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowKeyFor(c.sym, c.mod), c.key) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
  }
}

// The comforts, with the sound device on SDL's dummy driver, whose callbacks drive the clock.
class WindowComfortTest : public WindowHostTest {
 protected:
  void SetUp() override {
    setenv("VORNAKLE_SCREENSHOTS", folder.c_str(), 1);
    if (pauseWhenMinimised) {
      setenv("VORNAKLE_PAUSE_MINIMISED", "1", 1);
    } else {
      unsetenv("VORNAKLE_PAUSE_MINIMISED");
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("VORNAKLE_AUDIO");
    sound = true;
    WindowHostTest::SetUp();
  }
  void TearDown() override {
    WindowHostTest::TearDown();
    unsetenv("VORNAKLE_SCREENSHOTS");
    unsetenv("VORNAKLE_PAUSE_MINIMISED");
    setenv("VORNAKLE_AUDIO", "none", 1);
  }
  void WindowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&event);
    host->Idle();
    host->Idle();
  }
  // The machine's clock after the device has had time for several callbacks.
  std::uint64_t ClockAfterAWhile() {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return machine.Now();
  }
  bool WaitUntilClockRuns() {
    const std::uint64_t start = machine.Now();
    for (int i = 0; i < 100 && machine.Now() == start; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return machine.Now() != start;
  }
  testsupport::ScratchDir scratch;
  const std::string folder = scratch.path().string();  // where screenshots go
  bool pauseWhenMinimised = true;
};

TEST_F(WindowComfortTest, F12WritesBothScreenshotsAndNoKey) {
  pc::TextMemory()[0] = 'V';
  pc::TextMemory()[1] = 0x0A;
  Key(SDLK_F12);
  EXPECT_EQ(Keys(), Codes{});
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].substr(names[0].size() - 8), "-4x3.png");
  EXPECT_EQ(names[1].substr(0, 9), "vornakle-");
  EXPECT_GT(std::filesystem::file_size(folder + "/" + names[1]), 100u);
}

TEST_F(WindowComfortTest, CopyPutsTheScreensTextOnTheClipboard) {
  const char* line = "Welcome aboard";
  for (int i = 0; line[i]; ++i) pc::TextMemory()[2 * (80 + i)] = static_cast<std::uint8_t>(line[i]);
  Key(SDLK_c, KMOD_LCTRL | KMOD_LSHIFT);
  EXPECT_EQ(Keys(), Codes{});
  char* text = SDL_GetClipboardText();
  ASSERT_NE(text, nullptr);
  pc::Vga vga;
  CopyPicture(machine, vga);
  EXPECT_EQ(std::string(text), ScreenTextUtf8(vga));
  EXPECT_NE(std::string(text).find("\nWelcome aboard\n"), std::string::npos);
  SDL_free(text);
}

TEST_F(WindowComfortTest, MuteAndVolumeKeysStepTheOutputAndShowInTheTitle) {
  struct Step {
    SDL_Keycode sym;
    Uint16 mod;
    int volume;
    bool muted;
    const char* title;
  } const steps[] = {
      {SDLK_DOWN, KMOD_LCTRL | KMOD_LSHIFT, 90, false, "Vornakle 00h (volume 90%)"},
      {SDLK_VOLUMEDOWN, KMOD_NONE, 80, false, "Vornakle 00h (volume 80%)"},
      {SDLK_m, KMOD_LCTRL | KMOD_LSHIFT, 80, true, "Vornakle 00h (muted)"},
      {SDLK_AUDIOMUTE, KMOD_NONE, 80, false, "Vornakle 00h (volume 80%)"},
      {SDLK_AUDIOMUTE, KMOD_NONE, 80, true, "Vornakle 00h (muted)"},
      {SDLK_UP, KMOD_LCTRL | KMOD_LSHIFT, 90, false, "Vornakle 00h (volume 90%)"},  // unmutes
      {SDLK_VOLUMEUP, KMOD_NONE, 100, false, "Vornakle 00h"},
      {SDLK_VOLUMEUP, KMOD_NONE, 100, false, "Vornakle 00h"},
  };
  for (const Step& step : steps) {
    Key(step.sym, step.mod);
    EXPECT_EQ(Keys(), Codes{});
    EXPECT_EQ(host->volume(), step.volume) << step.title;
    EXPECT_EQ(host->muted(), step.muted) << step.title;
    EXPECT_STREQ(SDL_GetWindowTitle(SDL_GetWindowFromID(1)), step.title);
  }
}

// Minimised, the device pauses and the machine's clock stands still with it: the music goes on
// from the same sample when the window comes back, nothing skipped or run to catch up.
TEST_F(WindowComfortTest, MinimisedTheSoundAndTheClockPauseWhenAskedFor) {
  ASSERT_TRUE(WaitUntilClockRuns());
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(host->soundPaused());
  const std::uint64_t stopped = ClockAfterAWhile();  // a callback under way may finish
  EXPECT_EQ(ClockAfterAWhile(), stopped);
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  EXPECT_FALSE(host->soundPaused());
  EXPECT_GT(ClockAfterAWhile(), stopped);
}

// Unless the user asks for the pause, a minimised window goes on playing.
class WindowPlaysOnTest : public WindowComfortTest {
 protected:
  WindowPlaysOnTest() { pauseWhenMinimised = false; }
};

TEST_F(WindowPlaysOnTest, MinimisedTheMusicPlaysOn) {
  ASSERT_TRUE(WaitUntilClockRuns());
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_FALSE(host->soundPaused());
  const std::uint64_t then = ClockAfterAWhile();
  EXPECT_GT(ClockAfterAWhile(), then);
}

}  // namespace
}  // namespace host
