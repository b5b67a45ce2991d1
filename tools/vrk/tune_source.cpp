// Reading a tune by path for vrk's music commands.
#include "tune_source.h"

#include <fstream>
#include <iterator>

#include "assets/tables.h"
#include "command.h"

namespace vrk {

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot open " + path};
  return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes TuneFromIssue(const std::string& path, int k) {
  const Bytes issue = ReadFile(path);
  const std::uint32_t offset = vornakle::TuneOffset(k);
  const std::uint32_t size = vornakle::Tune(k).size;
  if (issue.size() < offset + size) {
    throw Failure{path + ": too short for tune " + std::to_string(k) + " (" +
                  std::to_string(size) + " bytes from offset " + std::to_string(offset) +
                  ", the file has " + std::to_string(issue.size()) + ")"};
  }
  return Bytes(issue.begin() + offset, issue.begin() + offset + size);
}

}  // namespace vrk
