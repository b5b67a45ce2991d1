// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The screen as HTML: one run of text per stretch of cells that share their colours and blink.
#include "screen_page.h"

#include <algorithm>
#include <cstdio>

#include "pc/cp437.h"
#include "pc/screen_image.h"
#include "platform/base64.h"
#include "standard_font.h"
#include "web_font.h"

namespace vrk {
namespace {

std::string Hex(std::uint32_t rgb) {
  char text[8];
  // The mask keeps the number to six digits, so the hash, the digits and the closing null fill the
  // eight bytes exactly.
  std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
  return text;
}

// Cell text lands only between tags, never in an attribute, so quotes need no escape here.
void AppendEscaped(std::string& out, std::uint8_t code) {
  switch (code) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: pc::AppendCp437AsUtf8(out, code); break;
  }
}

// Works byte by byte on UTF-8: the bytes of a multi-byte character are all 80h or above, so none
// is mistaken for markup.
std::string EscapedText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string ScreenPage(const pc::Vga& vga, const ScreenPageOptions& options) {
  // This mode bit decides what attribute bit 7 means: blinking, or the fourth bit of the
  // background colour.
  const bool blinkEnabled = (vga.modeControl & pc::kAcBlinkEnable) != 0;
  // 32 frames shown, 32 not, at 70.087 frames a second.
  char period[16];
  // One whole cycle, shown and hidden: 64 / 70.087 gives "0.9132" seconds.
  std::snprintf(period, sizeof period, "%.4f", 2 * pc::kTextBlinkFrames / pc::kFrameHz);

  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      EscapedText(options.title) + "</title>\n<style>\n";
  if (options.embedFont && std::equal(vga.font.begin(), vga.font.end(), pc::StandardFont())) {
    // The adapter's standard set is given out with its upstream notice.
    std::string notice(pc::StandardFontNotice());
    // A double hyphen could end the HTML comment early. Each pass searches from the start again,
    // so "---" becomes "- --" and then "- - -".
    for (std::size_t at; (at = notice.find("--")) != std::string::npos;) notice.replace(at, 2, "- -");
    // The first "<style>" found is the real tag even if the title contains that text, because
    // EscapedText has already turned its "<" into "&lt;".
    page.insert(page.find("<style>"), "<!--\nThe font below is the VGA's standard character set, "
                "taken from u_vga16.bdf:\n\n" + notice + "-->\n");
  }
  if (options.embedFont) {
    // When set, TrueTypeFont repeats the eighth dot in the ninth column for codes C0h to DFh, so
    // horizontal box lines join up between cells.
    const bool lineGraphics = (vga.modeControl & pc::kAcLineGraphics) != 0;
    page += "@font-face { font-family: \"Vornakle screen\"; src: url(data:font/ttf;base64," +
            platform::Base64(TrueTypeFont(vga.font.data(), lineGraphics, "Vornakle screen")) +
            ") format(\"truetype\"); }\n"
            ".screen { font: 16px/16px \"Vornakle screen\", monospace; }\n";
  } else {
    page += ".screen { font: 16px/1.15 \"DejaVu Sans Mono\", Consolas, \"Liberation Mono\", monospace; }\n";
  }
  // With step-end the text keeps its colour until the 50% mark and is then transparent to the end
  // of the cycle, with no fading. Only the glyph vanishes; the cell's background stays.
  page +=
      "body { margin: 0; padding: 1em; background: #000; }\n"
      ".screen { display: inline-block; margin: 0; white-space: pre; font-variant-ligatures: none; }\n"
      ".k { animation: blink " + std::string(period) + "s step-end infinite; }\n"
      "@keyframes blink { 50% { color: transparent; } }\n"
      "@media (prefers-reduced-motion: reduce) { .k { animation: none; } }\n";
  for (int colour = 0; colour < 16; ++colour) {
    const std::string rgb = Hex(pc::ColourOf(vga, colour));
    page += ".f" + std::to_string(colour) + " { color: " + rgb + "; } .b" + std::to_string(colour) +
            " { background: " + rgb + "; }\n";
  }
  page += "</style>\n</head>\n<body>\n<pre class=\"screen\">";
  for (int row = 0; row < pc::kRows; ++row) {
    // Starts empty on each row, so the first cell always opens a span and none runs across a line
    // break.
    std::string open;
    for (int column = 0; column < pc::kColumns; ++column) {
      // Each cell is two bytes, character then attribute: row 1, column 2 is at 2 * (80 + 2) =
      // 164, its attribute at 165.
      const std::size_t cell = static_cast<std::size_t>(2 * (row * pc::kColumns + column));
      const std::uint8_t attribute = vga.text[cell + 1];
      // Attribute 9Eh gives "f14 b1 k" with blinking enabled and "f14 b9" without.
      const int bg = blinkEnabled ? (attribute >> 4) & 0x07 : attribute >> 4;
      const bool blink = blinkEnabled && (attribute & 0x80) != 0;
      const std::string classes = "f" + std::to_string(attribute & 0x0F) + " b" +
                                  std::to_string(bg) + (blink ? " k" : "");
      if (classes != open) {
        if (!open.empty()) page += "</span>";
        page += "<span class=\"" + classes + "\">";
        open = classes;
      }
      AppendEscaped(page, vga.text[cell]);
    }
    page += "</span>";
    // The pre element shows newlines as they are, so one goes between rows and none after the
    // last.
    if (row + 1 < pc::kRows) page += '\n';
  }
  page += "</pre>\n</body>\n</html>\n";
  return page;
}

}  // namespace vrk
