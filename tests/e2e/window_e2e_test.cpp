// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The window host under Xvfb: the picture on the screen, pixel by pixel, against the character
// set and the palette; the 4:3 area; keys through the X server; the reader's menu and its end.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "e2e_support.h"
#include "standard_font.h"

namespace e2e {
namespace {

constexpr int kWidth = 720;  // the window's own size fills the screen: no window manager
constexpr int kHeight = 540;

struct Colour {
  int r, g, b;
};
constexpr Colour kBlack{0x00, 0x00, 0x00};
constexpr Colour kBlue{0x00, 0x00, 0xAA};
constexpr Colour kRed{0xAA, 0x00, 0x00};
constexpr Colour kGreen{0x00, 0xAA, 0x00};
constexpr Colour kYellow{0xFF, 0xFF, 0x55};
constexpr Colour kWhite{0xFF, 0xFF, 0xFF};

class Screenshot {
 public:
  Screenshot(std::vector<std::uint8_t> rgb, int width, int height)
      : rgb_(std::move(rgb)), width_(width), height_(height) {}
  bool empty() const { return rgb_.empty(); }
  Colour At(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * 3;
    return {rgb_[at], rgb_[at + 1], rgb_[at + 2]};
  }
  int Count(Colour c) const {
    int n = 0;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) n += Near(At(x, y), c);
    }
    return n;
  }
  // The mean row of the pixels of colour c, -1 when there are none.
  double MeanRow(Colour c) const {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (Near(At(x, y), c)) {
          sum += y;
          ++n;
        }
      }
    }
    return n ? sum / n : -1;
  }
  static bool Near(Colour a, Colour b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
  }

 private:
  std::vector<std::uint8_t> rgb_;
  int width_;
  int height_;
};

// The colour of pixel (x, y) of a 9 x 16 cell showing code: the character set's bit, the ninth
// column blank except for C0h-DFh, which repeat their eighth.
Colour CellPixel(std::uint8_t code, int x, int y, Colour fg, Colour bg) {
  const std::uint8_t bits = pc::StandardFont()[code * 16 + y];
  if (x < 8) return (bits & (0x80 >> x)) ? fg : bg;
  return (code >= 0xC0 && code <= 0xDF && (bits & 1)) ? fg : bg;
}

// Checks text at (column, row) of the 80 x 25 screen as shown in an area of the screenshot.
// Only screen pixels whose centre falls well inside one picture pixel are compared: those are
// exact whatever the scaling's filtering does at pixel edges.
int CheckText(const Screenshot& shot, int areaX, int areaY, int areaW, int areaH, int column,
              int row, const std::string& text, Colour fg, Colour bg, int& compared) {
  int wrong = 0;
  const double sx = areaW / 720.0;
  const double sy = areaH / 400.0;
  for (int oy = static_cast<int>(row * 16 * sy); oy < static_cast<int>((row + 1) * 16 * sy); ++oy) {
    const double py = (oy + 0.5) / sy;
    if (py - std::floor(py) < 0.3 || py - std::floor(py) > 0.7) continue;
    const int x0 = static_cast<int>(column * 9 * sx);
    const int x1 = static_cast<int>((column + static_cast<int>(text.size())) * 9 * sx);
    for (int ox = x0; ox < x1; ++ox) {
      const double px = (ox + 0.5) / sx;
      if (px - std::floor(px) < 0.3 || px - std::floor(px) > 0.7) continue;
      const int pictureX = static_cast<int>(px);
      const int pictureY = static_cast<int>(py);
      const auto code = static_cast<std::uint8_t>(text[static_cast<std::size_t>(pictureX / 9 - column)]);
      const Colour want = CellPixel(code, pictureX % 9, pictureY % 16, fg, bg);
      ++compared;
      if (!Screenshot::Near(shot.At(areaX + ox, areaY + oy), want)) ++wrong;
    }
  }
  return wrong;
}

class Window : public testing::Test {
 protected:
  void SetUp() override {
#ifndef VORNAKLE_HAVE_SDL
    GTEST_SKIP() << "built without the window host (SDL2, Debian package libsdl2-dev)";
#endif
    if (!HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    if (!HaveTool("import")) {
      GTEST_SKIP() << "import is not installed (Debian package imagemagick)";
    }
    xvfb = std::make_unique<Xvfb>(kWidth, kHeight);
    if (!xvfb->ok()) GTEST_SKIP() << "Xvfb did not start";
  }
  std::map<std::string, std::string> Environment() const {
    return {{"DISPLAY", xvfb->display()}, {"VORNAKLE_HOST", "window"},
            {"VORNAKLE_AUDIO", "none"}, {"SDL_AUDIODRIVER", "dummy"}};
  }
  Screenshot Shot() const { return Screenshot(xvfb->Screenshot(dir), kWidth, kHeight); }
  // Waits for a screenshot in which ok() holds.
  bool WaitForShot(const std::function<bool(const Screenshot&)>& ok, Screenshot& shot) {
    return WaitUntil([&] {
      shot = Shot();
      return !shot.empty() && ok(shot);
    });
  }
  bool Xdotool(const std::string& arguments) {
    int status = 0;
    Shell("DISPLAY=" + xvfb->display() + " xdotool " + arguments + " >/dev/null 2>&1", &status);
    return status == 0;
  }
  bool Key(const std::string& keys) {
    // No window manager gives the window the focus: ask for it first.
    Xdotool("search --name 'Vornakle 00h' windowfocus --sync");
    return Xdotool("search --name 'Vornakle 00h' key --delay 40 " + keys);
  }
  TempDir dir;
  std::unique_ptr<Xvfb> xvfb;
};

TEST_F(Window, ShowsTheScreenThroughTheFontAndPaletteAtFourByThree) {
  Process demo({DemoPath()}, Environment(), dir.path(), dir / "out.txt", dir / "err.txt");
  Screenshot shot({}, 0, 0);
  ASSERT_TRUE(WaitForShot([](const Screenshot& s) { return s.Count(kYellow) > 100; }, shot))
      << ReadFile(dir / "err.txt");
  // The title, yellow on blue, at the top-left; "END", white on red, in the far corner: the
  // 400 lines fill the 540 of the 4:3 window.
  int compared = 0;
  EXPECT_EQ(CheckText(shot, 0, 0, kWidth, kHeight, 0, 0, "HOST DEMO", kYellow, kBlue, compared), 0);
  EXPECT_EQ(CheckText(shot, 0, 0, kWidth, kHeight, 77, 24, "END", kWhite, kRed, compared), 0);
  // Codes C0h-DFh repeat their eighth column in the ninth, the others leave it blank.
  const std::string boxes = {'\xC0', '\xC4', '\xDB', '\xB3', '\xBA', '\xB0'};
  for (int i = 0; i < 6; ++i) {
    const int code = static_cast<std::uint8_t>(boxes[static_cast<std::size_t>(i)]);
    EXPECT_EQ(CheckText(shot, 0, 0, kWidth, kHeight, code % 64, 2 + code / 64,
                        std::string(1, static_cast<char>(code)), Colour{0xAA, 0xAA, 0xAA}, kBlack,
                        compared),
              0)
        << std::hex << code;
  }
  EXPECT_GT(compared, 1000);
  demo.Signal(SIGTERM);  // the orderly way out, as closing the window
  EXPECT_EQ(demo.Wait(), 0);
  EXPECT_EQ(ReadFile(dir / "out.txt"), "host demo\ndemo bye\n");
}

// A dock matches a window to its launcher by the window's class: the desktop entry's id, which
// the entry names as its StartupWMClass too.
TEST_F(Window, ItsClassIsTheDesktopEntrysId) {
  if (!HaveTool("xdotool") || !HaveTool("xprop")) {
    GTEST_SKIP() << "xdotool or xprop is not installed (Debian packages xdotool, x11-utils)";
  }
  const std::filesystem::path entry = VORNAKLE_DESKTOP_ENTRY;
  const std::string id = entry.stem().string();
  EXPECT_NE(ReadFile(entry).find("\nStartupWMClass=" + id + "\n"), std::string::npos);
  Process demo({DemoPath()}, Environment(), dir.path(), dir / "out.txt", dir / "err.txt");
  Screenshot shot({}, 0, 0);
  ASSERT_TRUE(WaitForShot([](const Screenshot& s) { return s.Count(kYellow) > 100; }, shot));
  const std::string display = "DISPLAY=" + xvfb->display();
  const std::string window = Shell(display + " xdotool search --name 'Vornakle 00h' | head -1");
  EXPECT_EQ(Shell(display + " xprop -id " + Quote(window.substr(0, window.find('\n'))) + " WM_CLASS"),
            "WM_CLASS(STRING) = \"" + id + "\", \"" + id + "\"\n");
  demo.Signal(SIGTERM);
  EXPECT_EQ(demo.Wait(), 0);
}

TEST_F(Window, KeysReachTheProgramAsBiosCodes) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
  Process demo({DemoPath()}, Environment(), dir.path(), dir / "out.txt", dir / "err.txt");
  Screenshot shot({}, 0, 0);
  ASSERT_TRUE(WaitForShot([](const Screenshot& s) { return s.Count(kYellow) > 100; }, shot));
  ASSERT_TRUE(Key("Up Down Prior Next Home End F1 KP_Up"));
  int compared = 0;
  const std::string expected = "KEYS  4800 5000 4900 5100 4700 4F00 3B00 4800";
  EXPECT_TRUE(WaitForShot(
      [&](const Screenshot& s) {
        int n = 0;
        return CheckText(s, 0, 0, kWidth, kHeight, 0, 7, expected, kWhite, kBlack, n) == 0;
      },
      shot));
  EXPECT_EQ(CheckText(shot, 0, 0, kWidth, kHeight, 0, 7, expected, kWhite, kBlack, compared), 0);
  Key("Return a Escape");  // the window goes with the last key: xdotool may complain
  EXPECT_EQ(demo.Wait(), 0);
  EXPECT_EQ(ReadFile(dir / "out.txt"), "host demo\ndemo bye\n");
}

TEST_F(Window, TheReaderShowsItsMenuAndEndsWithBye) {
  PutIssueFile(dir);
  Process reader({ReaderPath(), "-n"}, Environment(), dir.path(), dir / "out.txt",
                 dir / "err.txt");
  // The highlighted title, dark grey on green, on screen row 10 (columns 23-53): 16 lines of
  // 400 shown at 540.
  constexpr Colour kDarkGrey{0x55, 0x55, 0x55};
  auto inRow = [](const Screenshot& s, int row, Colour c) {
    int n = 0;
    for (int y = static_cast<int>(row * 21.6) + 2; y < static_cast<int>((row + 1) * 21.6) - 2; ++y) {
      for (int x = 22 * 9; x < 53 * 9; ++x) n += Screenshot::Near(s.At(x, y), c);
    }
    return n;
  };
  auto highlighted = [&](const Screenshot& s, int row) {
    return inRow(s, row, kGreen) > 2000 && inRow(s, row, kDarkGrey) > 100;
  };
  Screenshot shot({}, 0, 0);
  ASSERT_TRUE(WaitForShot([&](const Screenshot& s) { return highlighted(s, 9); }, shot))
      << ReadFile(dir / "err.txt");
  if (HaveTool("xdotool")) {
    ASSERT_TRUE(Key("Down"));
    EXPECT_TRUE(WaitForShot(
        [&](const Screenshot& s) { return highlighted(s, 10) && !highlighted(s, 9); }, shot));
    Key("Escape");  // the window goes with it: xdotool may complain
  } else {
    reader.Signal(SIGTERM);
  }
  // A signal's orderly end ends the process by that signal.
  EXPECT_EQ(reader.Wait(), HaveTool("xdotool") ? 0 : 128 + SIGTERM);
  EXPECT_EQ(ReadFile(dir / "out.txt"), "Vornakle 00h\nbye...\n");
}

// Keys beyond the BIOS buffer are dropped as a PC drops them. The demo takes 0.4 s over each
// key, as the reader does with F1's flash; of forty keys typed at once it must not get them
// all, one by one long after they were typed (the window kept 64 more).
TEST_F(Window, KeysBeyondTheBiosBufferAreDropped) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
  Process demo({DemoPath(), "slow"}, Environment(), dir.path(), dir / "out.txt", dir / "err.txt");
  std::string burst;
  for (int i = 0; i < 40; ++i) burst += " a";
  // On a busy machine the window may not be found at the first try: nothing is sent then.
  ASSERT_TRUE(WaitUntil([&] {
    return Xdotool("search --name 'Vornakle 00h' windowfocus --sync") &&
           Xdotool("search --name 'Vornakle 00h' key --delay 2" + burst);
  }));
  // Escape (one that finds the buffer full is dropped too, so it is pressed until the demo ends).
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::optional<int> status;
  for (int i = 0; i < 15 && !status; ++i) {
    Key("Escape");  // the window goes with it: xdotool may complain
    status = demo.Wait(std::chrono::milliseconds(2000));
  }
  ASSERT_EQ(status, 0);
  const std::string out = ReadFile(dir / "out.txt");
  const std::size_t at = out.find("demo took ");
  ASSERT_NE(at, std::string::npos) << out;
  const int taken = std::atoi(out.c_str() + at + 10);
  EXPECT_GE(taken, 15) << out;
  EXPECT_LE(taken, 30) << "the keys beyond the buffer were kept";
}

// No sound device: the audio library's own search (eight lines of ALSA errors) stays off
// standard error, and one line of ours says why the music is silent. An empty ALSA
// configuration makes the device fail on any machine.
TEST_F(Window, NoSoundDeviceIsOneLineOfOurs) {
  WriteFile(dir / "asound.conf", "");
  std::map<std::string, std::string> environment = Environment();
  environment["VORNAKLE_AUDIO"] = "";
  environment["SDL_AUDIODRIVER"] = "alsa";
  environment["ALSA_CONFIG_PATH"] = dir / "asound.conf";
  Process demo({DemoPath(), "tone"}, environment, dir.path(), dir / "out.txt", dir / "err.txt");
  Screenshot shot({}, 0, 0);
  ASSERT_TRUE(WaitForShot([](const Screenshot& s) { return s.Count(kYellow) > 100; }, shot))
      << ReadFile(dir / "err.txt");
  demo.Signal(SIGTERM);
  EXPECT_EQ(demo.Wait(), 0);
  const std::string err = ReadFile(dir / "err.txt");
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
  EXPECT_EQ(err.rfind("vornakle: no sound: ", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

// The window's own keys, as a user presses them: F12 writes the picture as it shows, 720 x 400
// and 4:3, into the folder named in the environment; Ctrl+Shift+C puts the screen's text on the
// X clipboard. The program sees neither key: its row of keys stays empty.
TEST_F(Window, ScreenshotAndCopyKeysStayWithTheWindow) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
  if (!HaveTool("convert")) GTEST_SKIP() << "convert is not installed (Debian package imagemagick)";
  std::map<std::string, std::string> environment = Environment();
  environment["VORNAKLE_SCREENSHOTS"] = dir / "shots";
  Process demo({DemoPath()}, environment, dir.path(), dir / "out.txt", dir / "err.txt");
  Screenshot shot({}, 0, 0);
  ASSERT_TRUE(WaitForShot([](const Screenshot& s) { return s.Count(kYellow) > 100; }, shot))
      << ReadFile(dir / "err.txt");
  ASSERT_TRUE(Key("F12"));
  auto files = [&] {
    std::vector<std::string> names;
    if (!std::filesystem::exists(dir / "shots")) return names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "shots")) {
      // Hidden names are pictures still being written.
      if (entry.path().filename().string().front() != '.') names.push_back(entry.path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  // Both are written once the window says so.
  ASSERT_TRUE(WaitUntil([&] {
    return ReadFile(dir / "err.txt").find("vornakle: screenshot ") != std::string::npos;
  })) << ReadFile(dir / "err.txt");
  ASSERT_EQ(files().size(), 2u);
  const std::vector<std::string> names = files();
  const std::string& scaled = names[0];  // vornakle-STAMP-4x3.png sorts before vornakle-STAMP.png
  const std::string& raw = names[1];
  EXPECT_EQ(Shell("identify -format '%wx%h' " + Quote(raw)), "720x400");
  EXPECT_EQ(Shell("identify -format '%wx%h' " + Quote(scaled)), "720x540");
  const std::string rgb = Shell("convert " + Quote(raw) + " -depth 8 rgb:-");
  ASSERT_EQ(rgb.size(), 720u * 400 * 3);
  const Screenshot picture(std::vector<std::uint8_t>(rgb.begin(), rgb.end()), 720, 400);
  int compared = 0;
  EXPECT_EQ(CheckText(picture, 0, 0, 720, 400, 0, 0, "HOST DEMO", kYellow, kBlue, compared), 0);
  EXPECT_EQ(CheckText(picture, 0, 0, 720, 400, 77, 24, "END", kWhite, kRed, compared), 0);
  EXPECT_NE(ReadFile(dir / "err.txt").find("vornakle: screenshot " + raw + " and " + scaled),
            std::string::npos)
      << ReadFile(dir / "err.txt");

  if (HaveTool("xclip")) {
    ASSERT_TRUE(Key("ctrl+shift+c"));
    std::string text;
    EXPECT_TRUE(WaitUntil([&] {
      text = Shell("DISPLAY=" + xvfb->display() + " timeout 5 xclip -o -selection clipboard 2>/dev/null");
      return text.rfind("HOST DEMO\n", 0) == 0;
    })) << text;
    // Row 8 of the screen: the keys the program got, none.
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      rows.push_back(text.substr(start, end - start));
    }
    ASSERT_EQ(rows.size(), 25u) << text;
    EXPECT_EQ(rows[7], "KEYS");
    EXPECT_EQ(rows[24], std::string(77, ' ') + "END");
  }
  demo.Signal(SIGTERM);
  EXPECT_EQ(demo.Wait(), 0);
}

}  // namespace
}  // namespace e2e
