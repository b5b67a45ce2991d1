// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Arbitrary article text through vrk build-issue. When the builder accepts it, the reader's own
// DecodeLine must give back exactly the code-page text that went in.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "assets/tables.h"
#include "builder.h"
#include "issue/article.h"
#include "reader/program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::vector<std::uint8_t>> plain;
  std::string error;
  if (!issue::ToCodePage(text, "fuzz.txt", plain, error)) return 0;
  vornakle::ResetProgram();  // each input starts from a freshly loaded program
  vornakle::keyText.Assign(vornakle::kKeyText);
  vornakle::DeriveLineKey();
  std::vector<std::uint8_t> stored;
  for (std::size_t j = 0; j < plain.size() && j < 500; ++j) {
    if (plain[j].size() > 80) continue;
    const auto lineNumber = static_cast<std::int16_t>(j + 1);
    if (!issue::EncodeArticleLine(lineNumber, plain[j], stored, error)) continue;
    for (std::uint8_t b : stored) {
      if (b == 0x0D || b == 0x1A) std::abort();  // would break the text-file layout
    }
    vornakle::ArticleLine line;
    line.length = static_cast<std::uint8_t>(stored.size());
    std::copy(stored.begin(), stored.end(), line.bytes.begin());
    vornakle::DecodeLine(lineNumber, line);
    if (!std::equal(plain[j].begin(), plain[j].end(), line.bytes.begin())) std::abort();
  }

  // The whole issue with this text as article 8 (21 lines) where it has the right count.
  issue::IssueSources sources;
  sources.leadText = {'a', '\n', 'b', '\n', 'c', '\n', 'd', '\n'};
  for (int k = 1; k <= vornakle::kArticleCount; ++k) {
    std::string article;
    for (int j = 0; j < vornakle::Article(k).lineCount; ++j) article += "x\n";
    sources.articles.emplace_back(article.begin(), article.end());
    sources.articleNames.push_back("a.txt");
  }
  sources.articles[7].assign(data, data + size);
  for (int n = 1; n <= vornakle::kTuneCount; ++n) sources.modules.emplace_back(vornakle::Tune(n).size);
  std::vector<std::uint8_t> file;
  if (issue::BuildIssue(sources, file, error) && file.size() != vornakle::kIssueFileSize) std::abort();
  return 0;
}
