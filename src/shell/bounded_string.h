// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// A text of 0 up to Capacity bytes of the PC code page with its length; longer text is cut.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vornakle {

template <std::size_t Capacity>
struct BoundedString {
  std::uint8_t length = 0;
  std::array<std::uint8_t, Capacity> bytes{};

  BoundedString() = default;
  BoundedString(std::string_view text) { Assign(text); }  // NOLINT: texts convert as in Pascal

  void Assign(std::string_view text) {
    length = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
    std::copy_n(text.begin(), length, bytes.begin());
  }
  std::string_view View() const {
    return {reinterpret_cast<const char*>(bytes.data()), length};
  }
  static constexpr std::size_t capacity = Capacity;
};

}  // namespace vornakle
