// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The built-in index of the issue file: article titles and line counts, tune titles and sizes,
// and where each begins.
#pragma once
#include <cstdint>
#include <string_view>

namespace vornakle {

inline constexpr int kArticleCount = 10;
inline constexpr int kTuneCount = 7;
inline constexpr int kArticleTitleLength = 29;  // centred between blanks
inline constexpr int kTuneTitleLength = 46;     // right-aligned
inline constexpr int kLeadingLines = 4;         // text lines in front of article 1, never read
inline constexpr std::uint32_t kTunePartOffset = 66891;
inline constexpr std::uint32_t kIssueFileSize = 91763;
inline constexpr int kTotalArticleLines = 1606;
inline constexpr const char* kIssueFileName = "m-vrk00h.dat";
inline constexpr const char* kTextEditionName = "m-vrk00h.txt";

struct ArticleEntry {
  std::string_view title;
  std::int16_t lineCount;
};

struct TuneEntry {
  std::string_view title;
  std::uint16_t size;
};

// Entries 1..10 and 1..7; callers pass only numbers in range.
const ArticleEntry& Article(int k);
const TuneEntry& Tune(int n);

// Lines of articles 1..k-1: what lies between the four leading lines and article k.
std::int16_t LinesBefore(int k);
// Byte offset of tune n: the 16-bit sum of the sizes in front of it, added to 66891 in 32 bits.
std::uint32_t TuneOffset(int n);

}  // namespace vornakle
