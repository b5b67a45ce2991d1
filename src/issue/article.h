// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Reading and unscrambling an article's lines from the issue file into the LineBuffer.
#pragma once
#include <array>
#include <cstdint>

#include "shell/bounded_string.h"

namespace vornakle {

inline constexpr int kLineBufferLines = 500;
inline constexpr int kLineCapacity = 80;
using ArticleLine = BoundedString<kLineCapacity>;

// Lines 1..500 (index 0 is not used). Lines above the last article's count keep what an earlier
// load left there.
extern std::array<ArticleLine, kLineBufferLines + 1> lineBuffer;

extern BoundedString<12> keyText;
extern std::uint32_t lineKey;

// The scrambler's fixed text and start value (upper 16 bits zero); a constant of the file format.
inline constexpr char kKeyText[] = "Vornakle 00h";
inline constexpr std::uint32_t kKeyStart = 0x00005A17;

// The bytes DecodeLine never writes into a line.
bool IsReservedByte(std::uint8_t value);

void DeriveLineKey();
// The XOR of the four key terms for byte k of article line j.
std::uint8_t LinePad(std::int16_t j, std::int16_t k);
void DecodeLine(std::int16_t j, ArticleLine& line);

void ReadArticleLines(std::int16_t count, std::int16_t skip);
void LoadArticle(int k);

}  // namespace vornakle
