// vrk vgm: the player's register stream as a VGM 1.51 file for YM3812 players, timed from the
// exact sample on which each write happened, with a GD3 tag naming the tune and its author.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "assets/tables.h"
#include "command.h"
#include "files.h"
#include "options.h"
#include "utf8.h"
#include "tune_source.h"
#include "music/player.h"
#include "pc/machine.h"
#include "pc/ports.h"

namespace {

using vrk::Bytes;
using vrk::TuneFromIssue;

constexpr std::uint32_t kVgmRate = 44100;
constexpr std::uint32_t kYm3812Clock = 3579545;
constexpr std::uint32_t kHeaderSize = 0x80;  // the 1.51 header, up to and past 0x50

struct TimedWrite {
  std::uint64_t sample;  // at 49716 Hz
  std::uint8_t reg;
  std::uint8_t value;
};

// Keeps every register write with the machine sample it happened on.
class WriteLog : public pc::PortObserver {
 public:
  explicit WriteLog(const pc::Machine& machine) : machine_(machine) {}
  void OnOut(std::uint16_t port, std::uint8_t value) override {
    if (port == pc::kPortOplIndex) index_ = value;
    if (port == pc::kPortOplData) {
      writes.push_back({machine_.Now() / pc::kPitClocksPerSample, index_, value});
    }
  }
  void OnIn(std::uint16_t, std::uint8_t) override {}
  std::vector<TimedWrite> writes;

 private:
  const pc::Machine& machine_;
  std::uint8_t index_ = 0;
};

// The VGM sample that a chip sample falls on, from its absolute position: no rounding carries.
std::uint64_t ToVgm(std::uint64_t sample) { return sample * kVgmRate / pc::kSampleRate; }

void Put32(Bytes& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void EmitWait(Bytes& out, std::uint64_t n) {
  while (n > 0) {
    if (n == 735) {
      out.push_back(0x62);
      return;
    }
    if (n == 882) {
      out.push_back(0x63);
      return;
    }
    if (n <= 16) {
      out.push_back(static_cast<std::uint8_t>(0x70 + n - 1));
      return;
    }
    const auto part = static_cast<std::uint16_t>(n > 0xFFFF ? 0xFFFF : n);
    out.push_back(0x61);
    out.push_back(static_cast<std::uint8_t>(part & 0xFF));
    out.push_back(static_cast<std::uint8_t>(part >> 8));
    n -= part;
  }
}

// UTF-8 text as the GD3 tag's null-terminated UTF-16LE.
void PutGd3String(Bytes& out, std::string_view text) {
  auto unit = [&out](std::uint32_t u) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  };
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const char* why = "";
    // The text was checked before the run began.
    if (!vrk_io::NextCodePoint(text, i, c, why)) throw vrk::Failure{std::string("GD3 text: ") + why};
    std::uint32_t cp = c;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  unit(0);
}

struct Tag {
  std::string title;
  std::string author;
};

// "   Vornakle Theme  -  music by Kestrel" -> "Vornakle Theme", "Kestrel".
Tag TagOfTune(int k) {
  std::string_view text = vornakle::Tune(k).title;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  Tag tag;
  const std::size_t dash = text.find("  -  ");
  tag.title = std::string(text.substr(0, dash));
  constexpr std::string_view kBy = "music by ";
  const std::size_t by = text.find(kBy);
  if (by != std::string_view::npos) {
    std::string_view author = text.substr(by + kBy.size());
    tag.author = std::string(author.substr(0, author.find(" for ")));
  }
  return tag;
}

Bytes MakeVgm(const std::vector<TimedWrite>& writes, std::uint64_t totalSamples, const Tag& tag) {
  Bytes out(kHeaderSize, 0);
  out[0] = 'V';
  out[1] = 'g';
  out[2] = 'm';
  out[3] = ' ';
  Put32(out, 0x08, 0x151);
  Put32(out, 0x34, kHeaderSize - 0x34);
  Put32(out, 0x50, kYm3812Clock);
  std::uint64_t at = 0;
  for (const TimedWrite& w : writes) {
    const std::uint64_t vgm = ToVgm(w.sample);
    EmitWait(out, vgm - at);
    at = vgm;
    out.push_back(0x5A);
    out.push_back(w.reg);
    out.push_back(w.value);
  }
  const std::uint64_t end = ToVgm(totalSamples);
  EmitWait(out, end - at);
  out.push_back(0x66);
  Put32(out, 0x18, static_cast<std::uint32_t>(end));

  const std::size_t gd3 = out.size();
  Put32(out, 0x14, static_cast<std::uint32_t>(gd3 - 0x14));
  Bytes strings;
  PutGd3String(strings, tag.title);   // track name
  PutGd3String(strings, "");          // track name, Japanese
  PutGd3String(strings, "Vornakle 00h");  // the magazine issue the tune comes with
  PutGd3String(strings, "");
  PutGd3String(strings, "IBM PC / AdLib");
  PutGd3String(strings, "");
  PutGd3String(strings, tag.author);  // author
  PutGd3String(strings, "");
  PutGd3String(strings, "");          // release date
  PutGd3String(strings, "vrk vgm");   // converted by
  PutGd3String(strings, "");          // notes
  for (char c : std::string_view("Gd3 ")) out.push_back(static_cast<std::uint8_t>(c));
  for (int i = 0; i < 8; ++i) out.push_back(0);
  Put32(out, gd3 + 4, 0x100);
  Put32(out, gd3 + 8, static_cast<std::uint32_t>(strings.size()));
  out.insert(out.end(), strings.begin(), strings.end());
  Put32(out, 0x04, static_cast<std::uint32_t>(out.size() - 4));
  return out;
}

void WriteVgm(const Bytes& module, double seconds, const Tag& tag, const std::string& output) {
  const auto total = static_cast<std::uint64_t>(std::llround(seconds * pc::kSampleRate));
  vrk_io::OutputFile out(output);
  pc::Machine machine;
  pc::SetCurrent(&machine);
  WriteLog log(machine);
  machine.SetObserver(&log);
  vornakle::PlayerState state;
  const vornakle::Module view{module.data(), static_cast<std::uint16_t>(module.size())};
  vornakle::PlayerStart(view, &state, 0);
  for (std::uint64_t done = 0; done < total;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(pc::kSampleRate, total - done));
    machine.Run(n, nullptr);
    done += n;
  }
  vornakle::PlayerStop();  // keys everything off at the end
  machine.SetObserver(nullptr);
  pc::SetCurrent(nullptr);
  const Bytes vgm = MakeVgm(log.writes, total, tag);
  out.Write(vgm);
  out.Commit();
  std::printf("%zu register writes, %llu samples at 44100 Hz\n", log.writes.size(),
              static_cast<unsigned long long>(ToVgm(total)));
}

struct Options {
  std::string issue;
  int tune = 0;
  std::string module;
  std::string title;
  std::string author;
  double seconds = 0;
  std::string output;
};

void Setup(CLI::App& app) {
  static Options options;
  CLI::App* command = app.add_subcommand("vgm", "Write a tune's register stream as a VGM file");
  command->add_option("ISSUE", options.issue, "the issue file (m-vrk00h.dat)");
  auto* tune = command->add_option("--tune", options.tune, "tune number 1..7")
                   ->check(vrk::WholeNumber(1, vornakle::kTuneCount));
  command->add_option("--module", options.module, "a module file in place of ISSUE --tune K")
      ->excludes(tune);
  // GD3 strings are UTF-16: only text that is UTF-8 can become one.
  const CLI::Validator utf8(
      [](std::string& text) {
        const auto fault = vrk_io::FindUtf8Fault(text);
        return fault ? "column " + std::to_string(fault->column) + ": bytes that are not UTF-8 (" +
                           fault->why + ")"
                     : std::string();
      },
      "UTF-8");
  command->add_option("--title", options.title, "track name for the GD3 tag (with --module)")
      ->check(utf8);
  command->add_option("--author", options.author, "author for the GD3 tag (with --module)")
      ->check(utf8);
  command->add_option("--seconds", options.seconds, "length of the log")
      ->required()
      ->check(vrk::Seconds(24 * 3600));
  command->add_option("-o", options.output, "the VGM file to write")->required();
  command->callback([] {
    if (!options.module.empty()) {
      if (!options.issue.empty()) throw vrk::Failure{"give ISSUE --tune K or --module FILE"};
      Tag tag{options.title, options.author};
      WriteVgm(vrk::ReadModule(options.module), options.seconds, tag, options.output);
      return;
    }
    if (options.issue.empty() || options.tune == 0) {
      throw vrk::Failure{"give ISSUE --tune K or --module FILE"};
    }
    Tag tag = TagOfTune(options.tune);
    if (!options.title.empty()) tag.title = options.title;
    if (!options.author.empty()) tag.author = options.author;
    WriteVgm(TuneFromIssue(options.issue, options.tune), options.seconds, tag, options.output);
  });
}

}  // namespace

VRK_COMMAND(Setup);
