// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The issue builder: articles, leading lines and tunes in, a complete m-vrk00h.dat out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace issue {

// UTF-8 text to the PC code page, line by line (LF or CR LF line ends). False with error as
// "file:line:column: what" on a byte sequence that is not UTF-8 or a character the code page lacks.
bool ToCodePage(std::string_view utf8, const std::string& fileName,
                std::vector<std::vector<std::uint8_t>>& lines, std::string& error);

// Line j of an article, scrambled so that the reader's DecodeLine gives it back. False when a
// byte cannot come back (error says which column and why).
bool EncodeArticleLine(std::int16_t j, const std::vector<std::uint8_t>& plain,
                       std::vector<std::uint8_t>& stored, std::string& error);

struct IssueSources {
  std::vector<std::uint8_t> leadText;                       // UTF-8 lead.txt
  std::vector<std::vector<std::uint8_t>> articles;          // ten UTF-8 texts
  std::vector<std::vector<std::uint8_t>> modules;           // seven modules of exact size
  std::string leadName = "lead.txt";
  std::vector<std::string> articleNames;                    // for messages
};

// Lays the sources out as the issue file; false with error and nothing made on a refusal.
bool BuildIssue(const IssueSources& sources, std::vector<std::uint8_t>& file, std::string& error);

// Reads DIR/lead.txt, DIR/articles/01.txt..10.txt, DIR/tunes/N.mod or N-*.tune (compiled).
bool LoadSources(const std::string& contentDir, IssueSources& sources, std::string& error);

}  // namespace issue
