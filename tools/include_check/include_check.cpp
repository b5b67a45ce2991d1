// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Rules from the architecture notes, then one pass over the tree's includes.
#include "include_check.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace include_check {
namespace {

namespace fs = std::filesystem;

// Reads layer rules from a fenced block in Markdown and holds the includes of the scanned source
// files against them. Each file is assigned to a layer, each included name is resolved to a file
// of the tree where possible, and the target's path is compared with what the including layer
// allows. Names that resolve to nothing in the tree are judged by separate rules for own and
// platform headers. Malformed rules throw, while breaches are collected in the report so that one
// run shows them all.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// path is entry itself or lies below it.
bool Under(std::string_view path, std::string_view entry) {
  if (entry == ".") return true;
  // The slash test keeps names that merely begin alike apart: "src/apple.h" is not under
  // "src/app".
  return path == entry ||
         (path.size() > entry.size() && path.starts_with(entry) && path[entry.size()] == '/');
}

bool Matches(std::string_view header, std::string_view pattern) {
  if (pattern.ends_with('*')) return header.starts_with(pattern.substr(0, pattern.size() - 1));
  return header == pattern;
}

// The layer a path of the tree belongs to: the longest folder that holds it.
const Layer* LayerOf(const Rules& rules, std::string_view path) {
  // With layers "src" and "src/ui", "src/ui/a.h" belongs to the second. Of two equal folders the
  // first listed wins. The result points into rules.layers, so it holds only while that vector is
  // unchanged.
  const Layer* best = nullptr;
  for (const Layer& layer : rules.layers) {
    if (Under(path, layer.folder) && (!best || layer.folder.size() > best->folder.size())) {
      best = &layer;
    }
  }
  return best;
}

// The tree-relative form of p, or empty when p lies outside top.
std::string InTree(const fs::path& top, const fs::path& p) {
  // This compares path text without looking at the disk, so "src/../x.h" becomes "x.h". Only p is
  // normalised here; top has to arrive in normal form for their parts to match.
  const fs::path relative = p.lexically_normal().lexically_relative(top);
  const std::string text = relative.generic_string();
  if (text.empty() || text == ".." || text.starts_with("../")) return {};
  return text;
}

struct Include {
  bool quoted;
  std::string name;
};

// "#include "x"" or "#include <x>" at the start of a line, spaces allowed around '#'.
bool ParseInclude(const std::string& line, Include& include) {
  // Each line is judged alone, so an include in an inactive #if branch counts as well. Whatever
  // follows the closing mark is ignored.
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return false;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return false;
  const char close = line[i] == '"' ? '"' : '>';
  const std::size_t end = line.find(close, i + 1);
  if (end == std::string::npos) return false;
  include = {line[i] == '"', line.substr(i + 1, end - i - 1)};
  return true;
}

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".c" || ext == ".cc" || ext == ".cpp";
}

}  // namespace

Rules ParseRules(std::string_view markdown) {
  Rules rules;
  std::istringstream in{std::string(markdown)};
  bool inside = false;
  bool found = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!inside) {
      // The continue below also skips this opening fence, which would otherwise be taken for the
      // closing one. Only the first rules block is read.
      if (line.starts_with("```rules")) inside = found = true;
      continue;
    }
    if (line.starts_with("```")) break;
    // A '#' starts a comment. Without one, find gives npos and substr keeps the whole line.
    std::vector<std::string> words = Words(line.substr(0, line.find('#')));
    if (words.empty()) continue;
    const std::string key = words.front();
    words.erase(words.begin());
    if (key == "roots") {
      // A keyword given twice replaces its earlier list, whereas layer lines add up.
      rules.roots = words;
    } else if (key == "scan") {
      rules.scanned = words;
    } else if (key == "platform-headers") {
      rules.platformHeaders = words;
    } else if (key == "platform-folders") {
      rules.platformFolders = words;
    } else if (key.find('/') != std::string::npos || key == "src" || key == "tools" ||
               key == "tests" || key == "bench" || key == "fuzz") {
      // The words after the folder are the paths its files may include. A key without a slash must
      // be one of the five names above, so a misspelt keyword is refused instead of becoming a
      // layer.
      rules.layers.push_back({key, words});
    } else {
      throw std::runtime_error("include rules, line " + std::to_string(number) + ": " + key +
                               " is neither a folder nor a keyword");
    }
  }
  if (!found) throw std::runtime_error("no ```rules block");
  if (rules.scanned.empty()) throw std::runtime_error("include rules: nothing to scan");
  return rules;
}

Report Check(const fs::path& top, const Rules& rules) {
  Report report;
  std::vector<fs::path> files;
  for (const std::string& folder : rules.scanned) {
    const fs::path dir = top / folder;
    // A scanned folder that does not exist is passed over without a violation.
    if (!fs::is_directory(dir)) continue;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
      const std::string name = it->path().filename().string();
      if (it->is_directory() && (name.starts_with(".") || name == "node_modules")) {
        // This keeps the iterator out of the folder when the loop's ++it moves on.
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file() && IsSource(it->path())) files.push_back(it->path());
    }
  }
  // Directory order is unspecified; sorting makes the report come out in the same order each time.
  std::sort(files.begin(), files.end());

  for (const fs::path& file : files) {
    const std::string path = InTree(top, file);
    ++report.files;
    const Layer* layer = LayerOf(rules, path);
    if (!layer) {
      report.violations.push_back({path, 0, "lies in no layer of the include rules"});
      continue;
    }
    const bool ours = Under(path, "src") || Under(path, "tools");
    const bool platformFolder =
        std::any_of(rules.platformFolders.begin(), rules.platformFolders.end(),
                    [&](const std::string& f) { return Under(path, f); });
    std::ifstream in(file);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      Include include;
      if (!ParseInclude(line, include)) continue;
      ++report.includes;
      std::string target;
      if (include.quoted) {
        const fs::path here = file.parent_path() / include.name;
        // A quoted name is looked up beside the including file first, and the roots are tried only
        // if nothing is there.
        if (fs::is_regular_file(here)) target = InTree(top, here);
        // The file exists but InTree gave nothing, so it lies outside top.
        if (target.empty() && fs::is_regular_file(here)) {
          report.violations.push_back({path, number, "\"" + include.name + "\" reaches outside the tree"});
          continue;
        }
      }
      // The first root that has the file wins, and the loop does not run when the target is
      // already known.
      for (std::size_t r = 0; target.empty() && r < rules.roots.size(); ++r) {
        const fs::path candidate = top / rules.roots[r] / include.name;
        if (fs::is_regular_file(candidate)) target = InTree(top, candidate);
      }
      const std::string shown = include.quoted ? "\"" + include.name + "\"" : "<" + include.name + ">";
      if (target.empty()) {
        // Quoted names that resolve to nothing are reported for files under src and tools;
        // elsewhere they pass. An angle-bracket name such as <vector> passes too unless it matches
        // a platform pattern.
        if (include.quoted && ours) {
          report.violations.push_back({path, number, shown + " is no header of the tree"});
        } else if (!include.quoted && !platformFolder &&
                   std::any_of(rules.platformHeaders.begin(), rules.platformHeaders.end(),
                               [&](const std::string& p) { return Matches(include.name, p); })) {
          report.violations.push_back(
              {path, number, shown + " is a platform's header, which only " +
                                 [&] {
                                   std::string list;
                                   for (const std::string& f : rules.platformFolders) {
                                     list += (list.empty() ? "" : ", ") + f;
                                   }
                                   return list;
                                 }() +
                                 " may include"});
        }
        continue;
      }
      const Layer* to = LayerOf(rules, target);
      // A layer may include itself without listing itself. A target in no layer gives a null
      // pointer, which differs from layer and so still needs permission.
      if (to == layer) continue;
      // Permission is tested on the target's path, not its layer, so an entry can name a whole
      // layer, a folder within one, a single header, or "." for the entire tree.
      const bool allowed = std::any_of(layer->allowed.begin(), layer->allowed.end(),
                                       [&](const std::string& a) { return Under(target, a); });
      if (!allowed) {
        report.violations.push_back(
            {path, number,
             shown + " is " + target + " in " + (to ? to->folder : std::string("no layer")) +
                 ", which " + layer->folder + " may not include"});
      }
    }
  }
  return report;
}

}  // namespace include_check
