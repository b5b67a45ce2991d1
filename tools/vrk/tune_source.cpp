// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Reading a tune by path for vrk's music commands.
#include "tune_source.h"

#include <cstdio>

#include "assets/tables.h"
#include "command.h"
#include "compiler.h"
#include "files.h"

namespace vrk {

Bytes ReadModule(const std::string& path) {
  Bytes module;
  try {
    module = vrk_io::ReadInput(path, vrk_io::kMaxModuleBytes, "a module");
  } catch (const vrk_io::FileError& e) {
    throw Failure{e.what()};
  }
  if (module.empty()) throw Failure{path + ": is empty, which is no module"};
  // The player defines what every byte string does, so a damaged module still plays as the
  // reader would play it; the format's own reading says what is wrong with it.
  std::string text;
  std::string error;
  if (!tune::DumpTune(module, text, error)) {
    std::fprintf(stderr, "vrk: warning: %s: not a well-formed module (%s); played as the reader "
                 "plays it\n", path.c_str(), error.c_str());
  }
  return module;
}

Bytes TuneFromIssue(const std::string& path, int k) {
  try {
    return vrk_io::ReadInputRange(path, vornakle::TuneOffset(k), vornakle::Tune(k).size,
                                  "tune " + std::to_string(k));
  } catch (const vrk_io::FileError& e) {
    throw Failure{e.what()};
  }
}

}  // namespace vrk
