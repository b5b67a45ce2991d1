// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The screen as a web page: colours from the DAC, blink as the attribute controller has it,
// glyphs as Unicode, markup characters escaped; and the character set as a TrueType font read
// back table by table: checksums, the character map, each glyph's dots.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pc/cp437.h"
#include "screen_page.h"
#include "standard_font.h"
#include "web_font.h"

namespace vrk {
namespace {

pc::Vga Screen() {
  pc::Vga vga;
  vga.SetMode3(pc::StandardFont());
  return vga;
}

void Put(pc::Vga& vga, int column, int row, const std::string& text, std::uint8_t attribute) {
  for (char c : text) {
    const auto cell = static_cast<std::size_t>(2 * (row * 80 + column++));
    vga.text[cell] = static_cast<std::uint8_t>(c);
    vga.text[cell + 1] = attribute;
  }
}

// The text inside the page's <pre>, one string a row.
std::vector<std::string> Rows(const std::string& page) {
  const std::size_t start = page.find("<pre class=\"screen\">") + 20;
  const std::string body = page.substr(start, page.find("</pre>") - start);
  std::vector<std::string> rows;
  std::size_t from = 0;
  for (std::size_t end; (end = body.find('\n', from)) != std::string::npos; from = end + 1) {
    rows.push_back(body.substr(from, end - from));
  }
  rows.push_back(body.substr(from));
  return rows;
}

TEST(ScreenPage, CellsBecomeRunsOfColouredText) {
  pc::Vga vga = Screen();
  Put(vga, 0, 0, "a<b>&c", 0x1E);                // yellow on blue, markup escaped
  Put(vga, 6, 0, "\xB0\xDB", 0x8A);              // blinking light green on black, CP437 glyphs
  Put(vga, 0, 24, std::string(80, ' '), 0x70);  // the last row: black on light grey
  const std::string page = ScreenPage(vga);
  const std::vector<std::string> rows = Rows(page);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0].rfind("<span class=\"f14 b1\">a&lt;b&gt;&amp;c</span>"
                          "<span class=\"f10 b0 k\">\u2591\u2588</span>"
                          "<span class=\"f7 b0\">     ",
                          0),
            0u)
      << rows[0];
  EXPECT_EQ(rows[24], "<span class=\"f0 b7\">" + std::string(80, ' ') + "</span>");
  EXPECT_NE(page.find(".f14 { color: #ffff55; }"), std::string::npos);
  EXPECT_NE(page.find(".b1 { background: #0000aa; }"), std::string::npos);
  // 64 frames at 70.087 a second: on for half of it.
  EXPECT_NE(page.find(".k { animation: blink 0.9132s step-end infinite; }"), std::string::npos);
  EXPECT_EQ(page.find("@font-face"), std::string::npos);
}

TEST(ScreenPage, FollowsTheDacAndTheBlinkBit) {
  pc::Vga vga = Screen();
  vga.dac[vga.palette[2]] = {10, 20, 30};  // the palette flash's kind of change
  vga.modeControl = static_cast<std::uint8_t>(vga.modeControl & ~pc::kAcBlinkEnable);
  Put(vga, 0, 0, "X", 0xC2);  // with blinking off: green on light red, no blink
  const std::string page = ScreenPage(vga);
  EXPECT_EQ(Rows(page)[0].rfind("<span class=\"f2 b12\">X</span>", 0), 0u) << Rows(page)[0];
  EXPECT_NE(page.find(".f2 { color: #285179; }"), std::string::npos);
}

TEST(ScreenPage, EmbedsTheScreensCharacterSetWhenAsked) {
  pc::Vga vga = Screen();
  ScreenPageOptions options;
  options.embedFont = true;
  options.title = "Page <1>";
  const std::string page = ScreenPage(vga, options);
  EXPECT_NE(page.find("<title>Page &lt;1&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find("@font-face { font-family: \"Vornakle screen\"; src: url(data:font/ttf;base64,AAEAAA"),
            std::string::npos);
  EXPECT_NE(page.find("font: 16px/16px \"Vornakle screen\""), std::string::npos);
  // The standard set goes out with its upstream notice, in a comment before the styles.
  const std::size_t notice = page.find("Copyright \xC2\xA9 2000, 2001 by Dmitry Bolkhovityanov");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_LT(page.find("<!--"), notice);
  EXPECT_LT(notice, page.find("-->"));
  EXPECT_LT(page.find("-->"), page.find("<style>"));
  // Another set (the issue's own, here one changed glyph) has no such notice, nor a page without
  // the font.
  vga.font[16 * 'A'] ^= 0xFF;
  EXPECT_EQ(ScreenPage(vga, options).find("Bolkhovityanov"), std::string::npos);
  EXPECT_EQ(ScreenPage(Screen()).find("Bolkhovityanov"), std::string::npos);
}

// ---- the font, read back ----

std::uint32_t Be(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<std::uint8_t>(b.at(at + static_cast<std::size_t>(i)));
  return v;
}

std::uint32_t Sum(const std::string& b, std::size_t from, std::size_t length) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < length; i += 4) {
    std::uint32_t word = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      word = word << 8 | (i + j < length ? static_cast<std::uint8_t>(b[from + i + j]) : 0u);
    }
    sum += word;
  }
  return sum;
}

struct Font {
  std::string bytes;
  std::map<std::string, std::pair<std::size_t, std::size_t>> tables;  // offset, length

  explicit Font(std::string b) : bytes(std::move(b)) {
    const int count = static_cast<int>(Be(bytes, 4, 2));
    for (int i = 0; i < count; ++i) {
      const std::size_t at = 12 + 16 * static_cast<std::size_t>(i);
      tables[bytes.substr(at, 4)] = {Be(bytes, at + 8, 4), Be(bytes, at + 12, 4)};
    }
  }
  std::size_t Table(const std::string& tag) const { return tables.at(tag).first; }
  // The glyph a character maps to, through the format 4 subtable.
  int GlyphOf(int c) const {
    const std::size_t sub = Table("cmap") + Be(bytes, Table("cmap") + 8, 4);
    const int segments = static_cast<int>(Be(bytes, sub + 6, 2)) / 2;
    const std::size_t ends = sub + 14;
    const std::size_t starts = ends + 2 * static_cast<std::size_t>(segments) + 2;
    const std::size_t deltas = starts + 2 * static_cast<std::size_t>(segments);
    for (int s = 0; s < segments; ++s) {
      const auto i = static_cast<std::size_t>(s);
      if (static_cast<int>(Be(bytes, ends + 2 * i, 2)) >= c) {
        if (static_cast<int>(Be(bytes, starts + 2 * i, 2)) > c) return 0;
        return (c + static_cast<int>(Be(bytes, deltas + 2 * i, 2))) & 0xFFFF;
      }
    }
    return 0;
  }
  // The glyph's dots as 16 rows of 9 bits (bit 8 the leftmost), from its rectangles.
  std::vector<int> Dots(int glyph) const {
    std::vector<int> rows(16, 0);
    const std::size_t loca = Table("loca") + 4 * static_cast<std::size_t>(glyph);
    const std::size_t at = Table("glyf") + Be(bytes, loca, 4);
    if (Be(bytes, loca + 4, 4) == Be(bytes, loca, 4)) return rows;
    const int contours = static_cast<int>(Be(bytes, at, 2));
    const int points = 4 * contours;
    std::size_t p = at + 10 + 2 * static_cast<std::size_t>(contours) + 2 + static_cast<std::size_t>(points);
    std::vector<int> xs, ys;
    int x = 0, y = 0;
    for (int i = 0; i < points; ++i, p += 2) xs.push_back(x += static_cast<std::int16_t>(Be(bytes, p, 2)));
    for (int i = 0; i < points; ++i, p += 2) ys.push_back(y += static_cast<std::int16_t>(Be(bytes, p, 2)));
    for (int c = 0; c < contours; ++c) {
      const auto i = static_cast<std::size_t>(4 * c);
      // top-left, top-right, bottom-right, bottom-left: clockwise with y upwards
      EXPECT_EQ(ys[i], ys[i + 1]);
      EXPECT_EQ(xs[i + 1], xs[i + 2]);
      EXPECT_LT(ys[i + 2], ys[i + 1]);
      EXPECT_LT(xs[i], xs[i + 1]);
      for (int dy = (12 * 128 - ys[i]) / 128; dy < (12 * 128 - ys[i + 2]) / 128; ++dy) {
        for (int dx = xs[i] / 128; dx < xs[i + 1] / 128; ++dx) {
          EXPECT_EQ(rows[static_cast<std::size_t>(dy)] & (0x100 >> dx), 0) << "overlap";
          rows[static_cast<std::size_t>(dy)] |= 0x100 >> dx;
        }
      }
    }
    return rows;
  }
};

TEST(WebFont, TablesAndChecksumsHold) {
  const Font font(TrueTypeFont(pc::StandardFont(), true, "Test"));
  for (const char* tag : {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"}) {
    ASSERT_TRUE(font.tables.count(tag)) << tag;
  }
  for (const auto& [tag, where] : font.tables) {
    EXPECT_EQ(where.first % 4, 0u) << tag;
    if (tag == "head") continue;  // its checksum is taken with the adjustment as 0
    std::size_t at = 12;
    while (font.bytes.substr(at, 4) != tag) at += 16;
    EXPECT_EQ(Sum(font.bytes, where.first, where.second), Be(font.bytes, at + 4, 4)) << tag;
  }
  EXPECT_EQ(Sum(font.bytes, 0, font.bytes.size()), 0xB1B0AFBAu);
  EXPECT_EQ(Be(font.bytes, font.Table("maxp") + 4, 2), 257u);
  EXPECT_EQ(Be(font.bytes, font.Table("head") + 18, 2), 2048u);  // units per em: 16 dots
}

// Every code's character finds its glyph, and the glyph has the code's dots; the ninth column
// repeats the eighth for C0h-DFh only in line-graphics mode.
TEST(WebFont, EveryCharacterShowsItsCodesDots) {
  const std::uint8_t* source = pc::StandardFont();
  for (bool lineGraphics : {true, false}) {
    const Font font(TrueTypeFont(source, lineGraphics, "Test"));
    for (int code = 1; code < 256; ++code) {
      const int glyph = font.GlyphOf(static_cast<int>(pc::Cp437ToUnicode(static_cast<std::uint8_t>(code))));
      ASSERT_EQ(glyph, code + 1) << code;
      const std::vector<int> dots = font.Dots(glyph);
      for (int row = 0; row < 16; ++row) {
        const int bits = source[code * 16 + row];
        const bool ninth = lineGraphics && code >= 0xC0 && code <= 0xDF && (bits & 1);
        EXPECT_EQ(dots[static_cast<std::size_t>(row)], bits << 1 | (ninth ? 1 : 0))
            << "code " << code << " row " << row << " line graphics " << lineGraphics;
      }
    }
    EXPECT_EQ(font.GlyphOf(0x20), 0x21);  // the blank is 20h's, not 00h's
    EXPECT_EQ(font.GlyphOf(0x4E00), 0);   // nothing outside the code page
  }
}

}  // namespace
}  // namespace vrk
