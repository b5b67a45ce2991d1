// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
#include "image/png_writer.h"

#include <cerrno>
#include <cstring>

#ifdef VORNAKLE_HAVE_PNG
#include <png.h>
#endif

namespace image {

#ifdef VORNAKLE_HAVE_PNG
// Writes one PNG through libpng, row by row from the top, and turns its errors into false and a
// message. Without VORNAKLE_HAVE_PNG the second WritePng only reports the lack of libpng. out is
// flushed but left open for the caller.
bool WritePng(std::FILE* out, const std::uint8_t* samples, int width, int height, PngColour colour,
              std::string& error) {
  // The samples have no padding between rows: 10 RGB pixels take 30 bytes, so row 2 starts at byte
  // 60.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * (colour == PngColour::kRgba ? 4 : 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    // Serves both failures: info is null in either case, and libpng accepts a null png here.
    png_destroy_write_struct(&png, nullptr);
    error = "cannot start the PNG writer";
    return false;
  }
  // libpng reports its failures by longjmp: nothing with a destructor is made after this point.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot write the PNG image";
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colour == PngColour::kRgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, samples + static_cast<std::size_t>(y) * rowBytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Bytes may still sit in the stdio buffer, so a full disk can show only at this flush.
  if (std::fflush(out) != 0 || std::ferror(out)) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}
#else
bool WritePng(std::FILE*, const std::uint8_t*, int, int, PngColour, std::string& error) {
  error = "built without libpng";
  return false;
}
#endif

}  // namespace image
