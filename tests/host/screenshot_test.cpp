// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Screenshots and the clipboard text: the PNG read back pixel for pixel, the 4:3 rows, the
// pictures folder as the environment names it, names that never replace a file; the screen's
// text with its glyphs and without its trailing blanks.
#include "host/common/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "host/common/screen_text.h"
#include "pc/screen_image.h"
#include "standard_font.h"
#include "support/scratch.h"

namespace host {
namespace {

namespace fs = std::filesystem;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Reads an 8-bit RGB PNG back with libpng's simplified reader.
std::optional<Image> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  Image out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    out.pixels.push_back(static_cast<std::uint32_t>(rgb[i]) << 16 |
                         static_cast<std::uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
  }
  return out;
}

// A scratch folder, its path as the screenshot calls take it.
struct TempFolder : testsupport::ScratchDir {
  std::string path() const { return ScratchDir::path().string(); }
};

// Sets environment variables for a test and puts the old values back after it.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A screen whose every cell shows a different glyph in different colours, so that a pixel out of
// place shows.
pc::Vga BusyScreen() {
  pc::Vga vga;
  vga.SetMode3(pc::StandardFont());
  for (int cell = 0; cell < pc::kColumns * pc::kRows; ++cell) {
    vga.text[static_cast<std::size_t>(2 * cell)] = static_cast<std::uint8_t>(cell * 7);
    vga.text[static_cast<std::size_t>(2 * cell + 1)] = static_cast<std::uint8_t>(cell % 127 + 1);
  }
  return vga;
}

std::vector<std::uint32_t> Pixels(const pc::Vga& vga) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pc::kScreenWidth) * pc::kScreenHeight);
  pc::DrawScreen(vga, pixels.data(), 0);
  return pixels;
}

TEST(Screenshot, TheRawPngIsTheWindowsPixelsAndTheScaledOneIsFourByThree) {
  TempFolder folder;
  const std::vector<std::uint32_t> pixels = Pixels(BusyScreen());
  ScreenshotFiles files;
  std::string error;
  ASSERT_TRUE(SaveScreenshot(pixels.data(), folder.path(), files, error)) << error;
  const auto raw = ReadPng(files.raw);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->width, 720);
  EXPECT_EQ(raw->height, 400);
  EXPECT_TRUE(raw->pixels == pixels);
  const auto scaled = ReadPng(files.scaled);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->width, 720);
  EXPECT_EQ(scaled->height, 540);
  EXPECT_TRUE(scaled->pixels == FourByThree(pixels.data()));
  EXPECT_EQ(fs::path(files.scaled).filename().string(),
            fs::path(files.raw).stem().string() + "-4x3.png");
}

// Picture rows of one colour each: a result row takes a picture row's colour where it lies
// inside it and blends the two it straddles by their shares.
TEST(Screenshot, FourByThreeBlendsOnlyTheRowsThatStraddleTwo) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(720) * 400);
  for (int y = 0; y < 400; ++y) {
    const std::uint32_t colour = (y % 2) ? 0xFFFFFF : 0x000000;
    std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * 720, 720, colour);
  }
  const std::vector<std::uint32_t> out = FourByThree(pixels.data());
  ASSERT_EQ(out.size(), static_cast<std::size_t>(720) * 540);
  auto level = [&](int y) { return static_cast<int>(out[static_cast<std::size_t>(y) * 720 + 100] & 0xFF); };
  // In 27ths of a picture row, result row y covers [20 y, 20 y + 20).
  struct Case {
    int row;
    int level;
  } const cases[] = {
      {0, 0x00},    // [0, 20): inside picture row 0 (black)
      {1, (13 * 0xFF + 10) / 20},  // [20, 40): 7 of row 0, 13 of row 1 (white)
      {539, 0xFF},  // [10780, 10800): inside row 399 (white)
  };
  for (const Case& c : cases) EXPECT_EQ(level(c.row), c.level) << "row " << c.row;
  // Every result row is either exact or a blend of its neighbours; the whole keeps its mean.
  long long sum = 0;
  for (int y = 0; y < 540; ++y) sum += level(y);
  EXPECT_NEAR(static_cast<double>(sum) / 540.0, 127.5, 0.6);
}

TEST(Screenshot, NamesNeverReplaceAFile) {
  TempFolder folder;
  const std::vector<std::uint32_t> pixels = Pixels(BusyScreen());
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    ScreenshotFiles files;
    std::string error;
    ASSERT_TRUE(SaveScreenshot(pixels.data(), folder.path(), files, error)) << error;
    names.push_back(files.raw);
    names.push_back(files.scaled);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  // A file that takes the 4:3 name alone (someone's own file) is kept, and the pair moves on.
  ScreenshotFiles first;
  std::string error;
  ASSERT_TRUE(SaveScreenshot(pixels.data(), folder.path(), first, error));
  const std::string taken = first.scaled;
  fs::remove(first.raw);
  fs::remove(first.scaled);
  std::ofstream(taken) << "mine";
  ScreenshotFiles next;
  ASSERT_TRUE(SaveScreenshot(pixels.data(), folder.path(), next, error)) << error;
  EXPECT_NE(next.scaled, taken);
  std::ifstream kept(taken);
  std::string content;
  kept >> content;
  EXPECT_EQ(content, "mine");
}

TEST(Screenshot, MakesItsFolderAndReportsOneItCannotUse) {
  TempFolder folder;
  const std::vector<std::uint32_t> pixels = Pixels(BusyScreen());
  ScreenshotFiles files;
  std::string error;
  ASSERT_TRUE(SaveScreenshot(pixels.data(), folder.path() + "/new/shots", files, error)) << error;
  EXPECT_TRUE(fs::exists(files.raw));
  std::ofstream(folder.path() + "/plain") << "a file";
  EXPECT_FALSE(SaveScreenshot(pixels.data(), folder.path() + "/plain", files, error));
  EXPECT_NE(error.find("/plain"), std::string::npos) << error;
}

TEST(Screenshot, FilesAreMadeAsTheUmaskSays) {
  TempFolder folder;
  const std::vector<std::uint32_t> pixels = Pixels(BusyScreen());
  struct Case {
    mode_t umask;
    fs::perms perms;
  } const cases[] = {
      {022, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read},
      {077, fs::perms::owner_read | fs::perms::owner_write},
      {002, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::group_write | fs::perms::others_read},
  };
  for (const Case& c : cases) {
    const mode_t saved = umask(c.umask);
    ScreenshotFiles files;
    std::string error;
    const bool savedOk = SaveScreenshot(pixels.data(), folder.path(), files, error);
    umask(saved);
    ASSERT_TRUE(savedOk) << error;
    EXPECT_EQ(fs::status(files.raw).permissions(), c.perms) << std::oct << c.umask;
    EXPECT_EQ(fs::status(files.scaled).permissions(), c.perms) << std::oct << c.umask;
  }
}

TEST(Screenshot, TheFolderComesFromTheEnvironment) {
  TempFolder home;
  const std::string config = home.path() + "/.config";
  fs::create_directories(config);
  struct Case {
    const char* what;
    std::map<std::string, std::optional<std::string>> environment;
    const char* userDirs;  // the content of user-dirs.dirs, nullptr for none
    bool picturesExists;
    std::string expected;
  } cases[] = {
      {"our own setting first",
       {{"VORNAKLE_SCREENSHOTS", "/shots"}, {"XDG_PICTURES_DIR", "/xdg"}},
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", true, "/shots"},
      {"then XDG_PICTURES_DIR",
       {{"VORNAKLE_SCREENSHOTS", std::nullopt}, {"XDG_PICTURES_DIR", "/xdg"}},
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", true, "/xdg"},
      {"then user-dirs.dirs with $HOME",
       {{"VORNAKLE_SCREENSHOTS", std::nullopt}, {"XDG_PICTURES_DIR", std::nullopt}},
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       true, home.path() + "/Bilder"},
      {"an absolute entry",
       {{"VORNAKLE_SCREENSHOTS", std::nullopt}, {"XDG_PICTURES_DIR", std::nullopt}},
       "XDG_PICTURES_DIR=\"/srv/pictures\"\n", false, "/srv/pictures"},
      {"a relative entry is no entry",
       {{"VORNAKLE_SCREENSHOTS", std::nullopt}, {"XDG_PICTURES_DIR", std::nullopt}},
       "XDG_PICTURES_DIR=\"Bilder\"\n", true, home.path() + "/Pictures"},
      {"no file: ~/Pictures",
       {{"VORNAKLE_SCREENSHOTS", std::nullopt}, {"XDG_PICTURES_DIR", std::nullopt}}, nullptr,
       true, home.path() + "/Pictures"},
      {"no ~/Pictures: the home folder",
       {{"VORNAKLE_SCREENSHOTS", std::nullopt}, {"XDG_PICTURES_DIR", std::nullopt}}, nullptr,
       false, home.path()},
  };
  for (Case& c : cases) {
    c.environment["HOME"] = home.path();
    c.environment["XDG_CONFIG_HOME"] = std::nullopt;
    ScopedEnvironment environment(c.environment);
    fs::remove(config + "/user-dirs.dirs");
    if (c.userDirs) std::ofstream(config + "/user-dirs.dirs") << c.userDirs;
    fs::remove(home.path() + "/Pictures");
    if (c.picturesExists) fs::create_directory(home.path() + "/Pictures");
    EXPECT_EQ(ScreenshotFolder(), c.expected) << c.what;
  }
}

TEST(ScreenText, GlyphsAsUtf8WithoutTrailingBlanks) {
  pc::Vga vga;
  vga.SetMode3(pc::StandardFont());
  auto put = [&](int column, int row, std::initializer_list<std::uint8_t> codes) {
    for (std::uint8_t code : codes) {
      vga.text[static_cast<std::size_t>(2 * (row * 80 + column))] = code;
      vga.text[static_cast<std::size_t>(2 * (row * 80 + column) + 1)] = 0x70;  // coloured blanks too
      ++column;
    }
  };
  put(0, 0, {'H', 'i', ' ', ' '});
  put(2, 1, {0xC9, 0xCD, 0xBB, 0x00, 0xFF});            // a box corner, then blank codes
  put(0, 2, {0x01, ' ', 0xB0, 0xDB, 0xE1, 0x00, 'x'});  // a blank inside a row stays
  put(79, 24, {'!'});
  const std::string text = ScreenTextUtf8(vga);
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(text.substr(start, end - start));
  }
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(start, text.size());
  EXPECT_EQ(rows[0], "Hi");
  EXPECT_EQ(rows[1], "  \u2554\u2550\u2557");
  EXPECT_EQ(rows[2], "\u263A \u2591\u2588\u00DF x");
  EXPECT_EQ(rows[3], "");
  EXPECT_EQ(rows[24], std::string(79, ' ') + "!");
}

}  // namespace
}  // namespace host
