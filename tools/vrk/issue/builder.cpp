// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Lays out the issue file: four leading lines, the scrambled article lines with CR LF, filler
// up to the tune part, then the seven modules back to back.
#include "builder.h"

#include <algorithm>
#include <filesystem>

#include "assets/tables.h"
#include "platform/quote.h"
#include "compiler.h"
#include "files.h"
#include "issue/article.h"
#include "pc/cp437.h"
#include "utf8.h"

namespace issue {
namespace {

namespace fs = std::filesystem;
using vornakle::kArticleCount;
using vornakle::kLeadingLines;
using vornakle::kTuneCount;

// The "file:line:column: " in front of a message. Lines and columns count from 1, so a column of 0
// means there is none to show.
std::string Where(const std::string& file, std::size_t line, std::size_t column = 0) {
  std::string where = platform::QuoteName(file) + ":" + std::to_string(line);
  if (column) where += ":" + std::to_string(column);
  return where + ": ";
}

// A source of at most maxBytes, read as vrk reads every input.
bool ReadSource(const fs::path& path, std::size_t maxBytes, std::string_view what,
                std::vector<std::uint8_t>& bytes, std::string& error) {
  // The functions here report failure by a false result and a message, so the exception of the
  // file layer is turned into that form.
  try {
    bytes = vrk_io::ReadInput(path.string(), maxBytes, what);
    return true;
  } catch (const vrk_io::FileError& e) {
    error = e.what();
    return false;
  }
}

// The most UTF-8 bytes a text of `lines` lines can take: 80 characters of at most three bytes
// (every character of the PC code page lies below U+10000) and a CR LF each.
std::size_t MaxTextBytes(std::size_t lines) { return lines * (80 * 3 + 2); }

// A view, not a copy: it is good only while bytes lives and is not resized.
std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// Turns UTF-8 text into lines of code page bytes without their line ends. It stops at the first
// character that cannot be converted and names its place; lines then holds only what came before,
// so it is of use only when the result is true.
bool ToCodePage(std::string_view utf8, const std::string& fileName,
                std::vector<std::vector<std::uint8_t>>& lines, std::string& error) {
  lines.clear();
  std::vector<std::uint8_t> line;
  std::size_t lineNumber = 1;
  std::size_t column = 1;
  bool open = false;  // a line has begun that no LF has closed yet
  for (std::size_t i = 0; i < utf8.size();) {
    // Both LF and CR LF end a line. A CR with no LF behind it is no line end here; it falls
    // through and is refused as a control character.
    if (utf8[i] == '\n' || (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')) {
      i += utf8[i] == '\r' ? 2 : 1;
      lines.push_back(line);
      line.clear();
      ++lineNumber;
      column = 1;
      open = false;
      continue;
    }
    open = true;
    char32_t c = 0;
    const char* why = "";
    if (!vrk_io::NextCodePoint(utf8, i, c, why)) {
      error = Where(fileName, lineNumber, column) + "bytes that are not UTF-8 (" + why + ")";
      return false;
    }
    // Printable ASCII is the same in both sets and is taken as it is; everything else, 7Fh
    // included, goes through the table.
    int code = c < 0x80 && c >= 0x20 && c != 0x7F ? static_cast<int>(c) : pc::UnicodeToCp437(c);
    // Control characters are refused whatever the table gives for them, so a tab cannot slip into
    // a line as a symbol.
    if (code < 0 || c < 0x20) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
      error = Where(fileName, lineNumber, column) + "character " + name +
              " is not in the PC code page" + (c == '\t' ? " (a tab)" : c < 0x20 ? " (a control character)" : "");
      return false;
    }
    line.push_back(static_cast<std::uint8_t>(code));
    ++column;
  }
  // A last line without a line end still counts, while a final line end does not start another:
  // "a\nb" and "a\nb\n" both give two lines, and an empty text gives none.
  if (open) lines.push_back(line);
  return true;
}

// Scrambles one article line. j is the line's number within its article, from 1, and the same
// number must be used for decoding. The line key has to be derived beforehand, as BuildTextPart
// does.
bool EncodeArticleLine(std::int16_t j, const std::vector<std::uint8_t>& plain,
                       std::vector<std::uint8_t>& stored, std::string& error) {
  stored.clear();
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // The pad counts columns from 1, the vector from 0.
    const auto k = static_cast<std::int16_t>(i + 1);
    const std::uint8_t p = plain[i];
    const std::uint8_t s = static_cast<std::uint8_t>(p ^ vornakle::LinePad(j, k));
    // A result that is reserved is not stored; the plain byte goes in instead. Otherwise 27h is
    // replaced by FFh: plain 41h under a pad byte of 66h gives 27h and is stored as FFh. Such
    // replacements can be ambiguous for the reader, which is why the whole line is decoded again
    // below.
    std::uint8_t out = vornakle::IsReservedByte(s) ? p : s == 0x27 ? 0xFF : s;
    // 0Dh would end the line early and 1Ah would end the text, so neither may appear inside a
    // stored line, whether it came from the scrambling or from the plain byte.
    if (out == 0x0D || out == 0x1A) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02Xh", p);
      error = "column " + std::to_string(k) + ": byte " + hex +
              " would be stored as a line end or the end of the text";
      return false;
    }
    stored.push_back(out);
  }
  // The reader's own decoding must give every byte back.
  vornakle::ArticleLine line;
  // The reader's line holds 80 bytes, so only that many are checked; BuildTextPart refuses longer
  // lines before they get here.
  line.length = static_cast<std::uint8_t>(std::min<std::size_t>(stored.size(), 80));
  std::copy_n(stored.begin(), line.length, line.bytes.begin());
  vornakle::DecodeLine(j, line);
  for (std::size_t i = 0; i < plain.size() && i < 80; ++i) {
    if (line.bytes[i] != plain[i]) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02Xh", plain[i]);
      error = "column " + std::to_string(i + 1) + ": byte " + hex +
              " is a reserved value that the scrambling cannot give back";
      return false;
    }
  }
  return true;
}

namespace {

// The text part with the given line end (CR LF, or CR alone when that is what fits).
bool BuildTextPart(const IssueSources& sources, bool withLineFeed, std::vector<std::uint8_t>& file,
                   std::string& error) {
  // Starts from nothing each time, since BuildIssue may call this a second time with the other
  // line end.
  file.clear();
  auto endLine = [&] {
    file.push_back(0x0D);
    if (withLineFeed) file.push_back(0x0A);
  };
  // The key is shared state outside this function. Its text is assigned before the line key is
  // derived from it, and both before the first article line is scrambled.
  vornakle::keyText.Assign(vornakle::kKeyText);
  vornakle::DeriveLineKey();

  std::vector<std::vector<std::uint8_t>> lines;
  if (!ToCodePage(AsText(sources.leadText), sources.leadName, lines, error)) return false;
  if (lines.size() != static_cast<std::size_t>(kLeadingLines)) {
    error = platform::QuoteName(sources.leadName) + ": has " + std::to_string(lines.size()) + " lines, the issue needs " +
            std::to_string(kLeadingLines);
    return false;
  }
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (lines[n].size() > 80) {
      error = Where(sources.leadName, n + 1) + "line is " + std::to_string(lines[n].size()) +
              " bytes long, at most 80";
      return false;
    }
    // The leading lines are stored as plain code page bytes; only the articles are scrambled.
    file.insert(file.end(), lines[n].begin(), lines[n].end());
    endLine();
  }

  for (int k = 1; k <= kArticleCount; ++k) {
    const std::string& name = sources.articleNames[static_cast<std::size_t>(k - 1)];
    if (!ToCodePage(AsText(sources.articles[static_cast<std::size_t>(k - 1)]), name, lines, error)) {
      return false;
    }
    // The count must match the table exactly, as the articles follow each other with nothing in
    // the file to mark where one ends.
    const auto expected = static_cast<std::size_t>(vornakle::Article(k).lineCount);
    if (lines.size() != expected) {
      error = platform::QuoteName(name) + ": has " + std::to_string(lines.size()) + " lines, article " +
              std::to_string(k) + " must have exactly " + std::to_string(expected);
      return false;
    }
    std::vector<std::uint8_t> stored;
    for (std::size_t n = 0; n < lines.size(); ++n) {
      if (lines[n].size() > 80) {
        error = Where(name, n + 1) + "line is " + std::to_string(lines[n].size()) +
                " bytes long, at most 80";
        return false;
      }
      std::string why;
      // Numbering starts again at 1 in every article, so the same text in the same line of two
      // articles is encoded with the same j.
      if (!EncodeArticleLine(static_cast<std::int16_t>(n + 1), lines[n], stored, why)) {
        error = Where(name, n + 1) + why;
        return false;
      }
      // Only the first byte matters, because only it directly follows the CR of the line before.
      // With CR LF the line end already has its own LF, so a stored 0Ah behind it is not taken for
      // one.
      if (!withLineFeed && !stored.empty() && stored[0] == 0x0A) {
        error = Where(name, n + 1) + "the first byte would be stored as 0Ah, which a line end of CR "
                "alone would swallow";
        return false;
      }
      file.insert(file.end(), stored.begin(), stored.end());
      endLine();
    }
  }
  return true;
}

}  // namespace

// Builds the whole issue in memory, first the text part up to the fixed tune offset, then the
// modules. The lists in sources are indexed without a check, so they must hold an entry for every
// article and tune, as LoadSources leaves them on success.
bool BuildIssue(const IssueSources& sources, std::vector<std::uint8_t>& file, std::string& error) {
  // CR LF is the usual DOS line end; when the text is too long for it, CR alone still makes whole
  // lines for the reader and saves a byte a line.
  if (!BuildTextPart(sources, true, file, error)) return false;
  // The second build runs only when the first is too long. It can also fail by itself, on a line
  // that CR LF would have allowed.
  if (file.size() > vornakle::kTunePartOffset && !BuildTextPart(sources, false, file, error)) {
    return false;
  }
  // Measures the text again, whichever build produced it; one that fits exactly is accepted and
  // gets no end-of-text byte.
  if (file.size() > vornakle::kTunePartOffset) {
    error = "the text part is " + std::to_string(file.size()) + " bytes, " +
            std::to_string(file.size() - vornakle::kTunePartOffset) + " more than the " +
            std::to_string(vornakle::kTunePartOffset) + " in front of the tunes (with CR alone as line end)";
    return false;
  }
  // Behind the last line: the end-of-text byte, then filler that is never read.
  if (file.size() < vornakle::kTunePartOffset) file.push_back(0x1A);
  // The text is known to fit by now, so this only ever lengthens the file and brings the first
  // module to its fixed offset.
  file.resize(vornakle::kTunePartOffset, 0x00);

  for (int n = 1; n <= kTuneCount; ++n) {
    const auto& module = sources.modules[static_cast<std::size_t>(n - 1)];
    // The modules lie back to back without any marker, so one of the wrong size would shift every
    // tune behind it.
    if (module.size() != vornakle::Tune(n).size) {
      error = "tune " + std::to_string(n) + ": the module is " + std::to_string(module.size()) +
              " bytes, the issue's table says " + std::to_string(vornakle::Tune(n).size);
      return false;
    }
    file.insert(file.end(), module.begin(), module.end());
  }
  return true;
}

// Reads everything BuildIssue needs from the content folder: lead.txt, articles/01.txt and on, and
// one source for each tune. The lists are filled in number order, so entry n - 1 belongs to number
// n. On failure sources is left partly filled and error says why.
bool LoadSources(const std::string& contentDir, IssueSources& sources, std::string& error) {
  const fs::path dir(contentDir);
  sources = IssueSources{};
  sources.leadName = (dir / "lead.txt").string();
  if (!ReadSource(dir / "lead.txt", MaxTextBytes(kLeadingLines), "the leading lines",
                  sources.leadText, error)) {
    return false;
  }
  for (int k = 1; k <= kArticleCount; ++k) {
    // Two digits, ".txt" and the terminator take seven bytes.
    char name[8];
    std::snprintf(name, sizeof name, "%02d.txt", k);
    fs::path path = dir / "articles" / name;
    sources.articleNames.push_back(path.string());
    sources.articles.emplace_back();
    // The size limit follows from the line count: an article of 100 lines may take at most 100 *
    // 242 = 24200 bytes.
    const auto lines = static_cast<std::size_t>(vornakle::Article(k).lineCount);
    if (!ReadSource(path, MaxTextBytes(lines), "article " + std::to_string(k) + " (" +
                    std::to_string(lines) + " lines)", sources.articles.back(), error)) {
      return false;
    }
  }
  for (int n = 1; n <= kTuneCount; ++n) {
    const fs::path tunes = dir / "tunes";
    std::vector<fs::path> found;
    // With an error code, a folder that cannot be opened gives an empty listing instead of an
    // exception, and the tune is then reported as missing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tunes, ec)) {
      const std::string file = entry.path().filename().string();
      const std::string prefix = std::to_string(n);
      // The dash or the full name keeps numbers apart: "1-" does not match "10-name.tune". The
      // part behind the dash is free.
      if (file == prefix + ".mod" ||
          (file.starts_with(prefix + "-") && entry.path().extension() == ".tune")) {
        found.push_back(entry.path());
      }
    }
    // Two candidates are refused, not chosen between, because the order of a folder listing is not
    // fixed.
    if (found.size() != 1) {
      error = platform::QuoteName(tunes.string()) + ": tune " + std::to_string(n) +
              (found.empty() ? " is missing (" + std::to_string(n) + ".mod or " +
                                   std::to_string(n) + "-name.tune)"
                             : " has more than one source");
      return false;
    }
    std::vector<std::uint8_t> bytes;
    // From here on the extension alone decides whether the file is compiled or taken as a finished
    // module.
    const bool source = found[0].extension() == ".tune";
    if (!ReadSource(found[0], source ? vrk_io::kMaxTuneSourceBytes : vrk_io::kMaxModuleBytes,
                    source ? "a tune source" : "a module", bytes, error)) {
      return false;
    }
    if (source) {
      std::vector<std::uint8_t> module;
      // The compiler is given the size the table demands along with the source text, and the file
      // name for its messages.
      if (!tune::CompileTune(AsText(bytes), found[0].string(), vornakle::Tune(n).size, module,
                             error)) {
        return false;
      }
      // The module takes the place of its source text, so both kinds of input leave the loop in
      // the same variable.
      bytes = std::move(module);
    } else if (bytes.size() != vornakle::Tune(n).size) {
      error = platform::QuoteName(found[0].string()) + ": the module is " + std::to_string(bytes.size()) +
              " bytes, tune " + std::to_string(n) + " must be " +
              std::to_string(vornakle::Tune(n).size);
      return false;
    }
    // Reached once for each tune and in order, which is what ties a module's place in the list to
    // its tune number.
    sources.modules.push_back(std::move(bytes));
  }
  return true;
}

}  // namespace issue
