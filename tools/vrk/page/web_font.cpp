// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The TrueType tables of a bitmap character set drawn as dots: OS/2, cmap, glyf, head, hhea,
// hmtx, loca, maxp, name and post, each with its checksum, and the whole file's adjustment.
#include "web_font.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "pc/cp437.h"

namespace vrk {
namespace {

constexpr int kCellDots = 9;
constexpr int kRows = 16;
constexpr int kAscentDots = 12;  // the baseline lies under dot row 11
constexpr int kAdvance = kCellDots * kFontDot;
constexpr int kAscent = kAscentDots * kFontDot;
constexpr int kDescent = (kRows - kAscentDots) * kFontDot;
constexpr int kGlyphs = 257;  // .notdef and the 256 codes

class Bytes {
 public:
  void U8(int v) { data_.push_back(static_cast<char>(v & 0xFF)); }
  void U16(int v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(std::uint32_t v) {
    U16(static_cast<int>(v >> 16));
    U16(static_cast<int>(v & 0xFFFF));
  }
  void Tag(const char* tag) { data_.append(tag, 4); }
  void Append(const std::string& bytes) { data_ += bytes; }
  void Pad4() {
    while (data_.size() % 4) U8(0);
  }
  std::size_t size() const { return data_.size(); }
  const std::string& data() const { return data_; }
  std::string& data() { return data_; }

 private:
  std::string data_;
};

std::uint32_t Checksum(const std::string& bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      word = word << 8 | (i + j < bytes.size() ? static_cast<std::uint8_t>(bytes[i + j]) : 0u);
    }
    sum += word;
  }
  return sum;
}

struct Box {
  int x0, y0, x1, y1;  // design units, y upwards
};

// The dots of one glyph as rectangles: runs of dots in a row, a run continued downwards while
// the rows below have the same run.
std::vector<Box> GlyphBoxes(const std::uint8_t* glyph, bool ninth) {
  struct Run {
    int x0, x1, top, bottom;  // dot columns [x0, x1), dot rows [top, bottom)
  };
  std::vector<Run> done;
  std::vector<Run> open;
  for (int row = 0; row < kRows; ++row) {
    std::array<bool, kCellDots> dot{};
    for (int x = 0; x < 8; ++x) dot[static_cast<std::size_t>(x)] = (glyph[row] & (0x80 >> x)) != 0;
    dot[8] = ninth && (glyph[row] & 1) != 0;
    std::vector<Run> runs;
    for (int x = 0; x < kCellDots;) {
      if (!dot[static_cast<std::size_t>(x)]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < kCellDots && dot[static_cast<std::size_t>(end)]) ++end;
      runs.push_back({x, end, row, row + 1});
      x = end;
    }
    std::vector<Run> next;
    for (Run& run : runs) {
      auto same = std::find_if(open.begin(), open.end(),
                               [&](const Run& o) { return o.x0 == run.x0 && o.x1 == run.x1; });
      if (same != open.end()) {
        run.top = same->top;
        open.erase(same);
      }
      next.push_back(run);
    }
    done.insert(done.end(), open.begin(), open.end());
    open = next;
  }
  done.insert(done.end(), open.begin(), open.end());
  std::vector<Box> boxes;
  for (const Run& r : done) {
    boxes.push_back({r.x0 * kFontDot, (kAscentDots - r.bottom) * kFontDot, r.x1 * kFontDot,
                     (kAscentDots - r.top) * kFontDot});
  }
  return boxes;
}

struct Glyph {
  std::string data;  // the glyf entry, empty for a blank glyph
  Box bounds{0, 0, 0, 0};
  int points = 0;
  int contours = 0;
};

Glyph MakeGlyph(const std::vector<Box>& boxes) {
  Glyph g;
  if (boxes.empty()) return g;
  g.bounds = boxes.front();
  for (const Box& b : boxes) {
    g.bounds.x0 = std::min(g.bounds.x0, b.x0);
    g.bounds.y0 = std::min(g.bounds.y0, b.y0);
    g.bounds.x1 = std::max(g.bounds.x1, b.x1);
    g.bounds.y1 = std::max(g.bounds.y1, b.y1);
  }
  g.contours = static_cast<int>(boxes.size());
  g.points = 4 * g.contours;
  Bytes out;
  out.U16(g.contours);
  out.U16(g.bounds.x0);
  out.U16(g.bounds.y0);
  out.U16(g.bounds.x1);
  out.U16(g.bounds.y1);
  for (int c = 0; c < g.contours; ++c) out.U16(4 * c + 3);  // the last point of each contour
  out.U16(0);                                               // no instructions
  for (int p = 0; p < g.points; ++p) out.U8(0x01);          // on the curve, 16-bit deltas
  // Each box clockwise (y upwards): top-left, top-right, bottom-right, bottom-left.
  std::vector<std::pair<int, int>> points;
  for (const Box& b : boxes) {
    points.insert(points.end(), {{b.x0, b.y1}, {b.x1, b.y1}, {b.x1, b.y0}, {b.x0, b.y0}});
  }
  int last = 0;
  for (const auto& [x, y] : points) {
    out.U16(x - last);
    last = x;
  }
  last = 0;
  for (const auto& [x, y] : points) {
    out.U16(y - last);
    last = y;
  }
  g.data = out.data();
  return g;
}

std::string NameTable(const std::string& family) {
  const std::map<int, std::string> names = {
      {1, family}, {2, "Regular"}, {3, family + " Regular 1.0"}, {4, family},
      {5, "Version 1.0"}, {6, [&] {
         std::string ps;
         for (char c : family) {
           if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) ps += c;
         }
         return ps.empty() ? std::string("Font") : ps;
       }()}};
  Bytes strings;
  Bytes out;
  out.U16(0);
  out.U16(static_cast<int>(names.size()));
  out.U16(6 + 12 * static_cast<int>(names.size()));
  for (const auto& [id, text] : names) {
    const auto offset = static_cast<int>(strings.size());
    for (char c : text) strings.U16(static_cast<unsigned char>(c));  // ASCII as UTF-16BE
    out.U16(3);       // Windows
    out.U16(1);       // Unicode BMP
    out.U16(0x0409);  // English
    out.U16(id);
    out.U16(static_cast<int>(strings.size()) - offset);
    out.U16(offset);
  }
  out.Append(strings.data());
  return out.data();
}

// Format 4 for platform 3, encoding 1: one segment for each character, then the closing one.
std::string CmapTable(const std::map<int, int>& glyphOf) {
  std::vector<std::pair<int, int>> segments(glyphOf.begin(), glyphOf.end());
  segments.push_back({0xFFFF, 0});
  const int count = static_cast<int>(segments.size());
  int power = 1;
  int selector = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++selector;
  }
  Bytes sub;
  sub.U16(4);
  sub.U16(16 + 8 * count);
  sub.U16(0);
  sub.U16(2 * count);
  sub.U16(2 * power);
  sub.U16(selector);
  sub.U16(2 * count - 2 * power);
  for (const auto& s : segments) sub.U16(s.first);  // end codes
  sub.U16(0);
  for (const auto& s : segments) sub.U16(s.first);  // start codes
  for (const auto& s : segments) sub.U16(s.first == 0xFFFF ? 1 : (s.second - s.first) & 0xFFFF);
  for (std::size_t i = 0; i < segments.size(); ++i) sub.U16(0);  // no range offsets
  Bytes out;
  out.U16(0);
  out.U16(1);
  out.U16(3);
  out.U16(1);
  out.U32(12);
  out.Append(sub.data());
  return out.data();
}

}  // namespace

std::string TrueTypeFont(const std::uint8_t* font, bool lineGraphics, const std::string& family) {
  std::vector<Glyph> glyphs(kGlyphs);
  for (int code = 0; code < 256; ++code) {
    const bool ninth = lineGraphics && code >= 0xC0 && code <= 0xDF;
    glyphs[static_cast<std::size_t>(code + 1)] = MakeGlyph(GlyphBoxes(font + 16 * code, ninth));
  }
  // Each character of the code page to its glyph; code 00h shares the blank's character and
  // gives way to 20h.
  std::map<int, int> glyphOf;
  for (int code = 255; code >= 0; --code) {
    const auto c = static_cast<int>(pc::Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    if (c < 0xFFFF && (code != 0 || !glyphOf.count(c))) glyphOf[c] = code + 1;
  }

  Bytes glyf;
  Bytes loca;
  Box all{0, 0, 0, 0};
  int maxPoints = 0;
  int maxContours = 0;
  Bytes hmtx;
  for (const Glyph& g : glyphs) {
    loca.U32(static_cast<std::uint32_t>(glyf.size()));
    glyf.Append(g.data);
    glyf.Pad4();
    hmtx.U16(kAdvance);
    hmtx.U16(g.bounds.x0);
    if (g.contours > 0) {
      all.x0 = std::min(all.x0, g.bounds.x0);
      all.y0 = std::min(all.y0, g.bounds.y0);
      all.x1 = std::max(all.x1, g.bounds.x1);
      all.y1 = std::max(all.y1, g.bounds.y1);
    }
    maxPoints = std::max(maxPoints, g.points);
    maxContours = std::max(maxContours, g.contours);
  }
  loca.U32(static_cast<std::uint32_t>(glyf.size()));

  Bytes head;
  head.U32(0x00010000);
  head.U32(0x00010000);  // revision 1.0
  head.U32(0);           // checksum adjustment, set once the file is whole
  head.U32(0x5F0F3CF5);
  head.U16(0x000B);  // baseline at 0, left side bearing at 0, integer scaling
  head.U16(kFontEm);
  for (int i = 0; i < 4; ++i) head.U32(0);  // created, modified
  head.U16(all.x0);
  head.U16(all.y0);
  head.U16(all.x1);
  head.U16(all.y1);
  head.U16(0);  // style
  head.U16(8);  // smallest readable size
  head.U16(2);
  head.U16(1);  // long offsets in loca
  head.U16(0);

  Bytes hhea;
  hhea.U32(0x00010000);
  hhea.U16(kAscent);
  hhea.U16(-kDescent);
  hhea.U16(0);
  hhea.U16(kAdvance);
  hhea.U16(0);                 // min left side bearing
  hhea.U16(kAdvance - all.x1);  // min right side bearing
  hhea.U16(all.x1);
  hhea.U16(1);
  hhea.U16(0);
  hhea.U16(0);
  for (int i = 0; i < 4; ++i) hhea.U16(0);
  hhea.U16(0);
  hhea.U16(kGlyphs);

  Bytes maxp;
  maxp.U32(0x00010000);
  maxp.U16(kGlyphs);
  maxp.U16(maxPoints);
  maxp.U16(maxContours);
  maxp.U16(0);
  maxp.U16(0);
  maxp.U16(2);  // zones
  for (int i = 0; i < 8; ++i) maxp.U16(0);

  Bytes os2;
  os2.U16(4);
  os2.U16(kAdvance);
  os2.U16(400);  // regular
  os2.U16(5);    // medium width
  os2.U16(0);    // installable
  for (int v : {kFontEm / 2, kFontEm / 2, 0, kDescent, kFontEm / 2, kFontEm / 2, 0, kAscent / 2}) {
    os2.U16(v);  // subscript and superscript boxes
  }
  os2.U16(kFontDot);      // strikeout size
  os2.U16(4 * kFontDot);  // strikeout position
  os2.U16(0);
  const int panose[10] = {2, 0, 5, 9, 0, 0, 0, 0, 0, 0};  // Latin text, monospaced
  for (int v : panose) os2.U8(v);
  os2.U32(0x00000003);  // Basic Latin, Latin-1 Supplement
  os2.U32(0);
  os2.U32(0);
  os2.U32(0);
  os2.Tag("VRK ");
  os2.U16(0x00C0);  // regular, typographic metrics
  os2.U16(glyphOf.begin()->first);
  os2.U16(glyphOf.rbegin()->first);
  os2.U16(kAscent);
  os2.U16(-kDescent);
  os2.U16(0);
  os2.U16(kAscent);
  os2.U16(kDescent);
  os2.U32(0x00000001);  // Latin 1
  os2.U32(0x80000000);  // US (code page 437)
  os2.U16(7 * kFontDot);   // x height
  os2.U16(10 * kFontDot);  // cap height
  os2.U16(0);
  os2.U16(0x20);
  os2.U16(1);

  Bytes post;
  post.U32(0x00030000);  // no glyph names
  post.U32(0);
  post.U16(-2 * kFontDot);
  post.U16(kFontDot);
  post.U32(1);  // monospaced
  for (int i = 0; i < 4; ++i) post.U32(0);

  // Tables in the order of their tags.
  const std::vector<std::pair<const char*, std::string>> tables = {
      {"OS/2", os2.data()},   {"cmap", CmapTable(glyphOf)}, {"glyf", glyf.data()},
      {"head", head.data()},  {"hhea", hhea.data()},        {"hmtx", hmtx.data()},
      {"loca", loca.data()},  {"maxp", maxp.data()},        {"name", NameTable(family)},
      {"post", post.data()},
  };
  const int count = static_cast<int>(tables.size());
  int power = 1;
  int selector = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++selector;
  }
  Bytes file;
  file.U32(0x00010000);
  file.U16(count);
  file.U16(16 * power);
  file.U16(selector);
  file.U16(16 * count - 16 * power);
  std::size_t offset = 12 + 16 * tables.size();
  std::size_t headOffset = 0;
  for (const auto& [tag, bytes] : tables) {
    file.Tag(tag);
    file.U32(Checksum(bytes));
    file.U32(static_cast<std::uint32_t>(offset));
    file.U32(static_cast<std::uint32_t>(bytes.size()));
    if (std::string(tag) == "head") headOffset = offset;
    offset += (bytes.size() + 3) / 4 * 4;
  }
  for (const auto& [tag, bytes] : tables) {
    file.Append(bytes);
    file.Pad4();
  }
  const std::uint32_t adjustment = 0xB1B0AFBAu - Checksum(file.data());
  for (int i = 0; i < 4; ++i) {
    file.data()[headOffset + 8 + static_cast<std::size_t>(i)] =
        static_cast<char>((adjustment >> (24 - 8 * i)) & 0xFF);
  }
  return file.data();
}

}  // namespace vrk
