// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Reading a tune by path for vrk's music commands.
#include "tune_source.h"

#include <cstdio>

#include "assets/tables.h"
#include "command.h"
#include "compiler.h"
#include "files.h"
#include "platform/quote.h"

namespace vrk {
namespace {

std::string Shown(const std::string& path) { return platform::QuoteName(path); }

}  // namespace

Bytes ReadModule(const std::string& path) {
  Bytes module;
  try {
    module = vrk_io::ReadInput(path, vrk_io::kMaxModuleBytes, "a module");
  } catch (const vrk_io::FileError& e) {
    throw Failure{e.what()};
  }
  if (module.empty()) throw Failure{Shown(path) + ": is empty, which is no module"};
  // The player defines what every byte string does, so a damaged module still plays as the
  // reader would play it; the format's own reading says what is wrong with it.
  std::string text;
  std::string error;
  if (!tune::DumpTune(module, text, error)) {
    std::fprintf(stderr, "vrk: warning: %s: not a well-formed module (%s); played as the reader "
                 "plays it\n", Shown(path).c_str(), error.c_str());
  }
  return module;
}

bool IsIssueFile(const std::string& path) {
  try {
    return vrk_io::InputSize(path, "a module or an issue file") == vornakle::kIssueFileSize;
  } catch (const vrk_io::FileError& e) {
    throw Failure{e.what()};
  }
}

Bytes TuneFromIssue(const std::string& path, int k) {
  try {
    const std::uint64_t size = vrk_io::InputSize(path, "tune " + std::to_string(k));
    if (size == 0) throw Failure{Shown(path) + ": is empty, which is no issue file"};
    if (size > vornakle::kIssueFileSize) {
      throw Failure{Shown(path) + ": " + std::to_string(size) + " bytes is no issue file (an issue file has " +
                    std::to_string(vornakle::kIssueFileSize) + " bytes)"};
    }
    return vrk_io::ReadInputRange(path, vornakle::TuneOffset(k), vornakle::Tune(k).size,
                                  "tune " + std::to_string(k));
  } catch (const vrk_io::FileError& e) {
    throw Failure{e.what()};
  }
}

}  // namespace vrk
