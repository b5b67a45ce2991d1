// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The tables themselves: one block of titles and one of counts, as the program carries them.
#include "assets/tables.h"

#include <array>

namespace vornakle {
namespace {

// Holds the index of the issue file as two constant tables and works out positions by adding up
// the entries in front. Article and Tune turn numbers counted from 1 into array indexes without a
// range check, and LinesBefore and TuneOffset read through them.
constexpr std::array<ArticleEntry, kArticleCount> kArticles = {{
    {"       Welcome aboard        ", 39},
    {"  FM synthesis on the OPL2   ", 416},
    {"        Text-mode art        ", 146},
    {"  Issue file & 50 Hz player  ", 369},
    {" Party report: Solderfrost 2 ", 192},
    {"       Reader's guide        ", 96},
    {"     Letters and charts      ", 188},
    {"        News in brief        ", 21},
    {" Kestrel on the seven tunes  ", 91},
    {"    Greetings and goodbye    ", 48},
}};

// A size also moves the tunes after it: the seven add up to 24872, and 66891 + 24872 = 91763,
// which is kIssueFileSize.
constexpr std::array<TuneEntry, kTuneCount> kTunes = {{
    {"Ignition  -  music by Kestrel for Vornakle 00h", 3924},
    {"              Warm Static  -  music by Kestrel", 2982},
    {"         Slapback Circuit  -  music by Kestrel", 3348},
    {"                 Undertow  -  music by Kestrel", 3447},
    {"         The Long Carrier  -  music by Kestrel", 5888},
    {"           Vornakle Theme  -  music by Kestrel", 2829},
    {"               Last Light  -  music by Kestrel", 2454},
}};

}  // namespace

const ArticleEntry& Article(int k) { return kArticles[static_cast<std::size_t>(k - 1)]; }
const TuneEntry& Tune(int n) { return kTunes[static_cast<std::size_t>(n - 1)]; }

// Article 1 gives 0, as the loop never runs; article 3 gives 39 + 416 = 455.
std::int16_t LinesBefore(int k) {
  std::int16_t sum = 0;
  for (int i = 1; i < k; ++i) sum = static_cast<std::int16_t>(sum + Article(i).lineCount);
  return sum;
}

// Tune 3 starts at 66891 + 3924 + 2982 = 73797. The result needs 32 bits, since 66891 is already
// past 65535.
std::uint32_t TuneOffset(int n) {
  std::uint16_t sum = 0;
  for (int i = 1; i < n; ++i) sum = static_cast<std::uint16_t>(sum + Tune(i).size);
  return kTunePartOffset + sum;
}

}  // namespace vornakle
