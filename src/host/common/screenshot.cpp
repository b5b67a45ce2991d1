// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Screenshots: the pixels to the PNG writer, the 4:3 picture, the pictures folder, unique names.
#include "host/common/screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "image/png_writer.h"
#include "pc/screen_image.h"

namespace host {

bool WritePng(std::FILE* out, const std::uint32_t* pixels, int width, int height,
              std::string& error) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
  }
  return image::WritePng(out, rgb.data(), width, height, image::PngColour::kRgb, error);
}

std::vector<std::uint32_t> FourByThree(const std::uint32_t* pixels) {
  constexpr int kW = pc::kScreenWidth;
  static_assert(kFourByThreeWidth == pc::kScreenWidth);
  // In units of 1/540 of the height, result row y spans [400 y, 400 y + 400) and picture row r
  // spans [540 r, 540 r + 540); reduced by 20: 20 units a result row, 27 a picture row.
  constexpr int kOut = 20;
  constexpr int kIn = 27;
  static_assert(kFourByThreeHeight * kOut == pc::kScreenHeight * kIn);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kW) * kFourByThreeHeight);
  for (int y = 0; y < kFourByThreeHeight; ++y) {
    const int top = y * kOut;
    const int first = top / kIn;
    const int second = std::min(first + 1, pc::kScreenHeight - 1);
    const int secondWeight = std::max(0, top + kOut - (first + 1) * kIn);
    const int firstWeight = kOut - secondWeight;
    const std::uint32_t* a = pixels + static_cast<std::size_t>(first) * kW;
    const std::uint32_t* b = pixels + static_cast<std::size_t>(second) * kW;
    std::uint32_t* o = out.data() + static_cast<std::size_t>(y) * kW;
    for (int x = 0; x < kW; ++x) {
      if (secondWeight == 0 || a[x] == b[x]) {
        o[x] = a[x];
        continue;
      }
      std::uint32_t mixed = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const auto ca = static_cast<int>((a[x] >> shift) & 0xFF);
        const auto cb = static_cast<int>((b[x] >> shift) & 0xFF);
        const int c = (ca * firstWeight + cb * secondWeight + kOut / 2) / kOut;
        mixed |= static_cast<std::uint32_t>(c) << shift;
      }
      o[x] = mixed;
    }
  }
  return out;
}

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// XDG_PICTURES_DIR from user-dirs.dirs: lines of NAME="VALUE", where VALUE is an absolute path
// or one that starts with $HOME/. Empty when the file has no usable entry.
std::string PicturesFromUserDirs(const std::string& home) {
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') {
    if (home.empty()) return "";
    config = home + "/.config";
  }
  std::ifstream file(config + "/user-dirs.dirs");
  std::string line;
  std::string found;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(file, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    const std::size_t end = line.find('"', start + key.size());
    if (end == std::string::npos) continue;
    std::string value = line.substr(start + key.size(), end - start - key.size());
    if (value.rfind("$HOME", 0) == 0) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    }
    if (!value.empty() && value[0] == '/') found = value;  // the last entry counts, as in a shell
  }
  return found;
}

bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && std::filesystem::is_directory(path, ignored);
}

// The date and time part of a screenshot's name, local time.
std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Gives the file at from the new name to, never over a file of that name; false with errno.
// Where the file system has no hard links (FAT), a rename after a look for the name does it.
bool GiveName(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EPERM && errno != EOPNOTSUPP) return false;
  struct stat existing {};
  if (lstat(to.c_str(), &existing) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

// The process's umask. umask(2) can only be read by setting it: it is set back at once, and
// no other thread of the reader creates files.
mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Writes a picture into a new hidden file of its own in folder; its name in path.
bool WriteTemporary(const std::string& folder, const std::uint32_t* pixels, int width, int height,
                    std::string& path, std::string& error) {
  path = folder + "/.vornakle-screenshot-XXXXXX";
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) {
    error = folder + ": " + std::strerror(errno);
    return false;
  }
  // mkostemp makes the file 0600; a picture is made as any file a program writes, 0666 less
  // the umask (0644 under the usual 022).
  fchmod(fd, 0666 & ~CurrentUmask());
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    error = path + ": " + std::strerror(errno);
    close(fd);
    unlink(path.c_str());
    return false;
  }
  std::string why;
  const bool written = WritePng(file, pixels, width, height, why);
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return true;
  error = path + ": " + (written ? std::strerror(errno) : why);
  unlink(path.c_str());
  return false;
}

}  // namespace

std::string ScreenshotFolder() {
  if (std::string chosen = Environment("VORNAKLE_SCREENSHOTS"); !chosen.empty()) return chosen;
  const std::string home = Environment("HOME");
  if (std::string pictures = Environment("XDG_PICTURES_DIR"); !pictures.empty()) return pictures;
  if (std::string pictures = PicturesFromUserDirs(home); !pictures.empty()) return pictures;
  if (IsFolder(home + "/Pictures")) return home + "/Pictures";
  if (IsFolder(home)) return home;
  return ".";
}

bool SaveScreenshot(const std::uint32_t* pixels, const std::string& folder,
                    ScreenshotFiles& files, std::string& error) {
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (!IsFolder(folder)) {
    error = folder + ": " + (made ? made.message() : std::string("not a folder"));
    return false;
  }
  // Both pictures are written whole under hidden names first and only then given their own
  // names, by link, which never replaces a file that is there: no one ever sees a picture half
  // written, and nothing is overwritten.
  const std::string base = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
  std::string rawTemporary, scaledTemporary;
  if (!WriteTemporary(base, pixels, pc::kScreenWidth, pc::kScreenHeight, rawTemporary, error)) {
    return false;
  }
  const std::vector<std::uint32_t> fourByThree = FourByThree(pixels);
  if (!WriteTemporary(base, fourByThree.data(), kFourByThreeWidth, kFourByThreeHeight,
                      scaledTemporary, error)) {
    unlink(rawTemporary.c_str());
    return false;
  }
  struct Temporaries {
    std::string raw, scaled;
    ~Temporaries() {
      unlink(raw.c_str());
      unlink(scaled.c_str());
    }
  } temporaries{rawTemporary, scaledTemporary};
  const std::string stem = base + "/vornakle-" + Stamp();
  for (int number = 1; number < 1000; ++number) {
    const std::string suffix = number == 1 ? "" : "-" + std::to_string(number);
    const std::string raw = stem + suffix + ".png";
    const std::string scaled = stem + suffix + "-4x3.png";
    if (!GiveName(rawTemporary, raw)) {
      if (errno == EEXIST) continue;
      error = raw + ": " + std::strerror(errno);
      return false;
    }
    if (!GiveName(scaledTemporary, scaled)) {
      const int why = errno;
      unlink(raw.c_str());
      if (why == EEXIST) continue;
      error = scaled + ": " + std::strerror(why);
      return false;
    }
    files.raw = raw;
    files.scaled = scaled;
    return true;
  }
  error = stem + ".png: too many screenshots in this second";
  return false;
}

bool SaveScreenshot(const pc::Vga& vga, std::uint64_t frame, ScreenshotFiles& files,
                    std::string& error) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pc::kScreenWidth) * pc::kScreenHeight);
  pc::DrawScreen(vga, pixels.data(), frame);
  return SaveScreenshot(pixels.data(), ScreenshotFolder(), files, error);
}

}  // namespace host
