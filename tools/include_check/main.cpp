// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// include_check TOP RULES.md: checks the tree at TOP against the rules; exit 1 names every
// include the rules forbid, as FILE:LINE: what it reaches.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

#include "include_check.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: include_check TOP RULES.md\n");
    return 2;
  }
  try {
    std::ifstream in(argv[2]);
    if (!in) {
      std::fprintf(stderr, "include_check: cannot read %s\n", argv[2]);
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const include_check::Rules rules = include_check::ParseRules(text.str());
    const include_check::Report report = include_check::Check(argv[1], rules);
    for (const include_check::Violation& v : report.violations) {
      std::printf("%s:%d: %s\n", v.file.c_str(), v.line, v.message.c_str());
    }
    if (!report.violations.empty()) {
      std::printf("%zu includes the rules in %s forbid\n", report.violations.size(), argv[2]);
      return 1;
    }
    std::printf("%d files, %d includes: every arrow as the rules allow\n", report.files,
                report.includes);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "include_check: %s\n", e.what());
    return 2;
  }
}
