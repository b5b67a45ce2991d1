// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Base64 (RFC 4648, with padding): the terminal's clipboard sequence and the fonts embedded in
// vrk's web pages carry their bytes so.
#pragma once
#include <string>
#include <string_view>

namespace platform {

std::string Base64(std::string_view bytes);

}  // namespace platform
