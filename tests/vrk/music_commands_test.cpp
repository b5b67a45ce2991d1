// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk trace, trace-module, render and vgm, run as a user runs them, on modules and issue files
// written by the test; the VGM file is read back with a small parser of our own.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "assets/tables.h"
#include "music_fixture.h"
#include "support/run.h"
#include "support/scratch.h"

namespace music_test {
namespace {

namespace fs = std::filesystem;

class VrkTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir.Path(name); }
  void WriteFile(const std::string& name, const Bytes& bytes) const { dir.Write(name, bytes); }
  Bytes ReadFile(const std::string& name) const { return dir.Read(name); }
  // Runs vrk with the arguments; gives its exit code, standard output in `out`, standard error
  // in `err`.
  // `environment` goes before the program (NAME=value settings).
  int Vrk(const std::string& args, std::string& out, const std::string& environment = "") {
    const testsupport::Ran ran =
        testsupport::Run({.program = VRK_PATH, .arguments = args, .before = environment});
    out = ran.out;
    err = ran.err;
    return ran.exitCode;
  }
  // An issue file of full size with the module at tune k's offset.
  void WriteIssueWith(int k, const Bytes& module) const {
    Bytes issue(vornakle::kIssueFileSize, 0x1A);
    std::copy(module.begin(), module.end(), issue.begin() + vornakle::TuneOffset(k));
    WriteFile("m-vrk00h.dat", issue);
  }

  testsupport::ScratchDir dir;
  std::string err;
};

// A module with one audible note on channel 0, row 0, and a slide down on row 1.
Bytes NoteModule() {
  ModuleBuilder b;
  b.instruments[0] = {0x01, 0x10, 0xF0, 0x77, 0x00, 0x01, 0x00, 0xF0, 0x77, 0x00, 0x00};
  b.patterns = {{0, 1, 1, 1, 1, 1, 1, 1, 1}};
  b.Track(0, TrackItems({{0, {10, 4, 1, 0, 0}}, {1, {0, 0, 0, 2, 3}}}));
  b.Track(1, {0xC0});
  return b.Build();
}

std::vector<std::string> ResetLines(int t) {
  std::vector<std::string> lines;
  char line[32];
  std::snprintf(line, sizeof line, "T %d W 02 01", t);
  lines.push_back(line);
  for (int r = 1; r <= 0xFF; ++r) {
    std::snprintf(line, sizeof line, "T %d W %02X %02X", t, r, r >= 0x40 && r <= 0x5F ? 0x3F : 0);
    lines.push_back(line);
  }
  std::snprintf(line, sizeof line, "T %d W 01 20", t);
  lines.push_back(line);
  return lines;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(VrkTest, TraceModulePrintsStartTicksAndStop) {
  WriteFile("tune.mod", NoteModule());
  std::string out;
  ASSERT_EQ(Vrk("trace-module " + Path("tune.mod") + " --ticks 8", out), 0);
  std::vector<std::string> expected = ResetLines(0);
  expected.push_back("T 0 PIT 23863");
  // Row 0 on tick 6: the 16 writes of the note start (instrument 1 on channel 0, A4 = 241h).
  for (const char* line :
       {"T 6 W 20 01", "T 6 W 23 01", "T 6 W 40 10", "T 6 W 43 00", "T 6 W 60 F0", "T 6 W 63 F0",
        "T 6 W 80 77", "T 6 W 83 77", "T 6 W E0 00", "T 6 W E3 00", "T 6 W 43 00", "T 6 W 40 10",
        "T 6 W C0 00", "T 6 W A0 41", "T 6 W B0 02", "T 6 W B0 32"}) {
    expected.push_back(line);
  }
  expected.push_back("T 8 PIT 65535");
  for (const std::string& line : ResetLines(8)) expected.push_back(line);
  EXPECT_EQ(Lines(out), expected);
}

TEST_F(VrkTest, TraceOfAnIssueTuneIsTheTraceOfItsModule) {
  const Bytes module = NoteModule();
  WriteIssueWith(3, module);
  WriteFile("tune.mod", module);
  std::string fromIssue, fromModule;
  ASSERT_EQ(Vrk("trace " + Path("m-vrk00h.dat") + " --tune 3 --ticks 30", fromIssue), 0);
  ASSERT_EQ(Vrk("trace-module " + Path("tune.mod") + " --ticks 30", fromModule), 0);
  // The issue's tune 3 is longer than the module (zero padding of 0x1A bytes): the same play.
  EXPECT_EQ(fromIssue, fromModule);
  // The note start on tick 6, then row 1's slide down on ticks 12..17, and nothing more after.
  std::map<int, int> pitchWrites;  // tick -> A0h writes
  for (const std::string& line : Lines(fromIssue)) {
    int t = 0;
    char reg[3] = {};
    if (std::sscanf(line.c_str(), "T %d W %2s", &t, reg) == 2 && std::string(reg) == "A0") {
      ++pitchWrites[t];
    }
  }
  EXPECT_EQ(pitchWrites, (std::map<int, int>{{0, 1}, {6, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1},
                                             {16, 1}, {17, 1}, {30, 1}}));
}

TEST_F(VrkTest, TraceOfAShortIssueFails) {
  Bytes issue(vornakle::kIssueFileSize - 1, 0);
  WriteFile("m-vrk00h.dat", issue);
  std::string out;
  EXPECT_EQ(Vrk("trace " + Path("m-vrk00h.dat") + " --tune 6 --ticks 5", out), 0);
  EXPECT_NE(Vrk("trace " + Path("m-vrk00h.dat") + " --tune 7 --ticks 5", out), 0);
  EXPECT_TRUE(out.empty());
}

// The trace's lines with every tick number moved on by `ticks`.
std::string Shifted(const std::string& trace, int ticks) {
  std::string out;
  for (const std::string& line : Lines(trace)) {
    int t = 0;
    int used = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "T %d%n", &t, &used), 1) << line;
    out += "T " + std::to_string(t + ticks) + line.substr(static_cast<std::size_t>(used)) + "\n";
  }
  return out;
}

// A switch after tick T is what F3 does: the tune that plays stopped as at the end of a trace
// of T ticks, the next one started as at the beginning of its own trace, all ticks counted on.
TEST_F(VrkTest, TraceWithSwitchesIsTheTracesOfEachTuneOneAfterTheOther) {
  Bytes issue(vornakle::kIssueFileSize, 0x1A);
  const Bytes six = NoteModule();
  ModuleBuilder b;
  b.instruments[0] = {0x02, 0x20, 0xF1, 0x66, 0x01, 0x02, 0x00, 0xF2, 0x55, 0x00, 0x01};
  b.patterns = {{0, 1, 1, 1, 1, 1, 1, 1, 1}};
  b.Track(0, TrackItems({{0, {5, 3, 1, 0, 0}}}));
  b.Track(1, {0xC0});
  const Bytes two = b.Build();
  std::copy(six.begin(), six.end(), issue.begin() + vornakle::TuneOffset(6));
  std::copy(two.begin(), two.end(), issue.begin() + vornakle::TuneOffset(2));
  WriteFile("m-vrk00h.dat", issue);
  const std::string path = Path("m-vrk00h.dat");
  auto trace = [&](int tune, int ticks, const std::string& switches = "") {
    std::string out;
    EXPECT_EQ(Vrk("trace " + path + " --tune " + std::to_string(tune) + " --ticks " +
                      std::to_string(ticks) + switches,
                  out),
              0);
    return out;
  };
  EXPECT_EQ(trace(6, 40, " --switch 20:2"), trace(6, 20) + Shifted(trace(2, 20), 20));
  EXPECT_EQ(trace(6, 40, " --switch 25:6 --switch 10:2"),
            trace(6, 10) + Shifted(trace(2, 15), 10) + Shifted(trace(6, 15), 25));
  // On a row tick the tick's own writes come first, then the switch.
  EXPECT_EQ(trace(6, 12, " --switch 6:2"), trace(6, 6) + Shifted(trace(2, 6), 6));
  EXPECT_EQ(trace(2, 10, " --switch 0:6"), trace(2, 0) + trace(6, 10));

  std::string out;
  EXPECT_EQ(Vrk("trace " + path + " --tune 6 --ticks 10 --switch 11:2", out), 1);
  EXPECT_TRUE(out.empty());
  // A tune that the file is too short for is refused before anything is traced.
  issue.resize(vornakle::TuneOffset(7));
  WriteFile("short.dat", issue);
  EXPECT_EQ(Vrk("trace " + Path("short.dat") + " --tune 6 --ticks 10 --switch 5:7", out), 1);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(err.empty());
}

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
}

// What a VGM player finds in the file.
struct VgmFile {
  std::uint32_t version = 0;
  std::uint32_t clock = 0;
  std::uint32_t totalSamples = 0;
  std::uint64_t waited = 0;  // the sum of the data's waits
  struct Write {
    std::uint64_t at;  // in 44100 Hz samples
    std::uint8_t reg;
    std::uint8_t value;
  };
  std::vector<Write> writes;
  std::uint32_t loopSamples = 0;
  std::uint64_t loopAt = 0;     // the wait total where the loop offset points
  std::size_t loopWrite = 0;    // the first write at or after the loop offset
  bool loops = false;
  std::vector<std::string> gd3;  // the eleven strings, back in UTF-8
  bool ended = false;
};

// UTF-16LE code units back to UTF-8; a lone surrogate fails the test.
std::string FromUtf16(const std::vector<std::uint32_t>& units) {
  std::string out;
  auto put = [&out](std::uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      put(0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00));
    } else {
      EXPECT_FALSE(u >= 0xD800 && u < 0xE000) << "a lone surrogate";
      put(u);
    }
  }
  return out;
}

VgmFile ParseVgm(const Bytes& b) {
  VgmFile vgm;
  EXPECT_GE(b.size(), 0x80u);
  if (b.size() < 0x80) return vgm;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "Vgm ");
  EXPECT_EQ(Le32(b, 0x04), b.size() - 4);
  vgm.version = Le32(b, 0x08);
  vgm.totalSamples = Le32(b, 0x18);
  vgm.clock = Le32(b, 0x50);
  const std::size_t loopOffset = Le32(b, 0x1C) ? 0x1C + Le32(b, 0x1C) : 0;
  vgm.loops = loopOffset != 0;
  vgm.loopSamples = Le32(b, 0x20);
  EXPECT_EQ(vgm.loops, vgm.loopSamples != 0);
  std::size_t p = 0x34 + Le32(b, 0x34);
  while (p < b.size() && !vgm.ended) {
    if (p == loopOffset) {
      vgm.loopAt = vgm.waited;
      vgm.loopWrite = vgm.writes.size();
    }
    const std::uint8_t c = b[p++];
    if (c == 0x5A) {
      vgm.writes.push_back({vgm.waited, b[p], b[p + 1]});
      p += 2;
    } else if (c == 0x61) {
      vgm.waited += b[p] | b[p + 1] << 8;
      p += 2;
    } else if (c == 0x62) {
      vgm.waited += 735;
    } else if (c == 0x63) {
      vgm.waited += 882;
    } else if (c >= 0x70 && c <= 0x7F) {
      vgm.waited += c - 0x6F;
    } else if (c == 0x66) {
      vgm.ended = true;
    } else {
      ADD_FAILURE() << "unexpected VGM command " << int(c) << " at " << p - 1;
      return vgm;
    }
  }
  const std::size_t gd3 = 0x14 + Le32(b, 0x14);
  EXPECT_EQ(gd3, p);
  EXPECT_EQ(std::string(b.begin() + gd3, b.begin() + gd3 + 4), "Gd3 ");
  EXPECT_EQ(Le32(b, gd3 + 4), 0x100u);
  EXPECT_EQ(gd3 + 12 + Le32(b, gd3 + 8), b.size());
  std::vector<std::uint32_t> units;
  for (std::size_t q = gd3 + 12; q + 1 < b.size(); q += 2) {
    const std::uint32_t u = b[q] | b[q + 1] << 8;
    if (u == 0) {
      vgm.gd3.push_back(FromUtf16(units));
      units.clear();
    } else {
      units.push_back(u);
    }
  }
  EXPECT_TRUE(units.empty()) << "every string ends with a zero";
  if (vgm.loops) {
    EXPECT_GT(loopOffset, 0x34 + Le32(b, 0x34) - 1);
    EXPECT_EQ(vgm.loopSamples, vgm.totalSamples - vgm.loopAt) << "the loop runs to the end";
  }
  return vgm;
}

// The 49716 Hz sample on which timer interrupt k (from 1) is handled after PlayerStart at 0: the
// BIOS period under way ends at 65536 clocks, then one every 23863; each on the sample after.
std::uint64_t TickSample(int k) {
  const std::uint64_t clock = 65536 + std::uint64_t(k - 1) * 23863;
  return (clock + 23) / 24;
}

TEST_F(VrkTest, VgmHoldsTheWritesAtTheirSamples) {
  WriteFile("tune.mod", NoteModule());
  std::string out;
  ASSERT_EQ(Vrk("vgm --module " + Path("tune.mod") +
                    " --title \"Test Tune\" --author Kestrel -o " + Path("t.vgm"),
                out),
            0);
  const VgmFile vgm = ParseVgm(ReadFile("t.vgm"));
  EXPECT_GE(vgm.version, 0x151u);
  EXPECT_EQ(vgm.clock, 3579545u);
  EXPECT_TRUE(vgm.ended);
  EXPECT_EQ(vgm.waited, vgm.totalSamples);

  // Start: probe and reset at sample 0.
  ASSERT_GT(vgm.writes.size(), 257u + 16u);
  for (std::size_t i = 0; i < 257; ++i) EXPECT_EQ(vgm.writes[i].at, 0u) << i;
  EXPECT_EQ(vgm.writes[0].reg, 0x02);
  // The note start on tick 6, then the slide on each tick of row 1 (ticks 12..17), each at the
  // 44100 Hz sample of its exact chip sample.
  EXPECT_EQ(vgm.writes[257].reg, 0x20);
  EXPECT_EQ(vgm.writes[257].at, TickSample(6) * 44100 / 49716);
  std::vector<std::uint64_t> slideTimes;
  for (const auto& w : vgm.writes) {
    if (w.reg == 0xA0 && w.at > 0 && w.at < TickSample(64 * 6) * 44100 / 49716) slideTimes.push_back(w.at);
  }
  ASSERT_EQ(slideTimes.size(), 7u);
  EXPECT_EQ(slideTimes[0], TickSample(6) * 44100 / 49716);
  for (int k = 12; k <= 17; ++k) {
    EXPECT_EQ(slideTimes[k - 11], TickSample(k) * 44100 / 49716) << k;
  }
}

// The tune of one pattern comes round every 64 rows of 6 ticks. Its state first repeats once a
// whole pass has left the same traces in the channels: from then on a pass is the same writes.
TEST_F(VrkTest, VgmLoopsWhereTheTuneComesRoundAndEndsAtTheEndOfAPass) {
  WriteFile("tune.mod", NoteModule());
  std::string out;
  ASSERT_EQ(Vrk("vgm --module " + Path("tune.mod") + " -o " + Path("two.vgm"), out), 0);
  const VgmFile two = ParseVgm(ReadFile("two.vgm"));
  // Standard output, which cannot be written twice, gets the same bytes.
  std::string piped;
  ASSERT_EQ(Vrk("vgm --module " + Path("tune.mod") + " -o -", piped), 0);
  EXPECT_TRUE(Bytes(piped.begin(), piped.end()) == ReadFile("two.vgm"));
  ASSERT_TRUE(two.loops);
  const int passTicks = 64 * 6;
  // A pass of 384 ticks, on the samples the timer gives them.
  auto vgmTick = [](int k) { return TickSample(k) * 44100 / 49716; };
  int loopTick = 0;
  for (int k = 1; k < 3 * passTicks && loopTick == 0; ++k) {
    if (vgmTick(k) == two.loopAt) loopTick = k;
  }
  ASSERT_NE(loopTick, 0) << "the loop starts on a tick";
  EXPECT_EQ(two.totalSamples, vgmTick(loopTick + passTicks));
  EXPECT_EQ(two.loopSamples, vgmTick(loopTick + passTicks) - vgmTick(loopTick));
  // The intro is the tune up to the start of the pass before the last: two passes of the loop.
  const std::uint64_t introEnd = vgmTick(loopTick - passTicks);
  // The last pass is the pass before it again, write for write, one pass later.
  std::vector<VgmFile::Write> before, last;
  for (const auto& w : two.writes) {
    if (w.at >= introEnd && w.at < two.loopAt) before.push_back(w);
    if (w.at >= two.loopAt) last.push_back(w);
  }
  ASSERT_FALSE(last.empty());
  ASSERT_EQ(before.size(), last.size());
  for (std::size_t i = 0; i < last.size(); ++i) {
    EXPECT_EQ(before[i].reg, last[i].reg) << i;
    EXPECT_EQ(before[i].value, last[i].value) << i;
    EXPECT_NEAR(static_cast<double>(last[i].at - before[i].at), static_cast<double>(two.loopSamples), 2.0) << i;
  }
  EXPECT_EQ(two.writes[two.loopWrite].at, last.front().at);
  EXPECT_NE(out.find("2 passes"), std::string::npos) << out;
  // Nothing stops the chip at the end: the player's jump back goes on playing.
  EXPECT_NE(two.writes.back().reg, 0x01);

  // One pass more with --loops 3; --seconds inside the last pass ends where the two passes end.
  ASSERT_EQ(Vrk("vgm --module " + Path("tune.mod") + " --loops 3 -o " + Path("three.vgm"), out), 0);
  const VgmFile three = ParseVgm(ReadFile("three.vgm"));
  EXPECT_EQ(three.totalSamples, vgmTick(loopTick + 2 * passTicks));
  EXPECT_EQ(three.loopAt, two.totalSamples);
  const double endOfTwo = static_cast<double>(TickSample(loopTick + passTicks)) / 49716;
  for (double seconds : {endOfTwo - 1.0, endOfTwo}) {
    ASSERT_EQ(Vrk("vgm --module " + Path("tune.mod") + " --seconds " + std::to_string(seconds) +
                      " -o " + Path("s.vgm"),
                  out),
              0);
    EXPECT_EQ(ReadFile("s.vgm"), ReadFile("two.vgm")) << seconds;
  }
  ASSERT_EQ(Vrk("vgm --module " + Path("tune.mod") + " --seconds 1 -o " + Path("s.vgm"), out), 0);
  EXPECT_EQ(ParseVgm(ReadFile("s.vgm")).totalSamples, vgmTick(loopTick)) << "the first pass's end";
  EXPECT_NE(Vrk("vgm --module " + Path("tune.mod") + " --seconds 5 --loops 2 -o " + Path("x.vgm"), out), 0);
  EXPECT_NE(Vrk("vgm --module " + Path("tune.mod") + " --loops 0 -o " + Path("x.vgm"), out), 0);
}

TEST_F(VrkTest, VgmCarriesTheWholeGd3Tag) {
  WriteIssueWith(6, NoteModule());
  std::string out;
  ASSERT_EQ(Vrk("vgm " + Path("m-vrk00h.dat") + " --tune 6 --date 1994/03/17 -o " + Path("t.vgm"), out), 0);
  VgmFile vgm = ParseVgm(ReadFile("t.vgm"));
  ASSERT_EQ(vgm.gd3.size(), 11u);
  EXPECT_EQ(vgm.gd3[0], "Vornakle Theme");
  EXPECT_EQ(vgm.gd3[1], "");
  EXPECT_EQ(vgm.gd3[2], "Vornakle 00h");
  EXPECT_EQ(vgm.gd3[3], "");
  EXPECT_EQ(vgm.gd3[4], "IBM PC / AdLib");
  EXPECT_EQ(vgm.gd3[5], "");
  EXPECT_EQ(vgm.gd3[6], "Kestrel");
  EXPECT_EQ(vgm.gd3[7], "");
  EXPECT_EQ(vgm.gd3[8], "1994/03/17");
  EXPECT_EQ(vgm.gd3[9], "vrk vgm");
  EXPECT_NE(vgm.gd3[10].find("Tune 6"), std::string::npos) << vgm.gd3[10];

  // Text past ASCII as UTF-16, with a surrogate pair above U+FFFF; the date from
  // SOURCE_DATE_EPOCH when none is given.
  WriteFile("tune.mod", NoteModule());
  ASSERT_EQ(Vrk("vgm --module " + Path("tune.mod") +
                    " --title \"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x8E\xB5\" --author \"M\xC3\xB8x\" -o " + Path("u.vgm"),
                out, "SOURCE_DATE_EPOCH=86400"),
            0);
  vgm = ParseVgm(ReadFile("u.vgm"));
  ASSERT_EQ(vgm.gd3.size(), 11u);
  EXPECT_EQ(vgm.gd3[0], "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x8E\xB5");
  EXPECT_EQ(vgm.gd3[6], "M\xC3\xB8x");
  EXPECT_EQ(vgm.gd3[8], "1970/01/02");
  EXPECT_NE(vgm.gd3[10].find("tune.mod"), std::string::npos) << vgm.gd3[10];
  for (const char* bad : {"--date 1994-03-17", "--date 1994/13/01", "--date 1994/03/00"}) {
    EXPECT_EQ(Vrk("vgm --module " + Path("tune.mod") + " " + bad + " -o " + Path("x.vgm"), out), 2) << bad;
  }
}

TEST_F(VrkTest, RenderWritesAMonoWavAtTheChipRateAndReportsLevels) {
  WriteFile("tune.mod", NoteModule());
  std::string out;
  ASSERT_EQ(Vrk("render --module " + Path("tune.mod") + " --seconds 2 -o " + Path("t.wav"), out),
            0);
  const Bytes wav = ReadFile("t.wav");
  ASSERT_EQ(wav.size(), 44u + 2u * 2u * 49716u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(wav[22], 1);                   // mono
  EXPECT_EQ(Le32(wav, 24), 49716u);        // rate
  EXPECT_EQ(wav[34], 16);                  // bits
  EXPECT_EQ(Le32(wav, 40), 2u * 2u * 49716u);
  // Silence up to the first row (tick 6), sound after it.
  int early = 0, late = 0;
  for (std::size_t i = 0; i < 2 * 49716; ++i) {
    const auto s = static_cast<std::int16_t>(wav[44 + 2 * i] | wav[45 + 2 * i] << 8);
    const int level = s < 0 ? -s : s;
    if (i < TickSample(6)) early = std::max(early, level);
    if (i > TickSample(6) + 500) late = std::max(late, level);
  }
  EXPECT_LE(early, 64);  // what silent operators leave
  EXPECT_GT(late, 1000);
  EXPECT_NE(out.find("peak "), std::string::npos);
  EXPECT_NE(out.find("rms "), std::string::npos);
  EXPECT_NE(out.find("rms per second"), std::string::npos);
}

TEST_F(VrkTest, RenderWantsOneSource) {
  WriteFile("tune.mod", NoteModule());
  std::string out;
  EXPECT_NE(Vrk("render --seconds 1 -o " + Path("t.wav"), out), 0);
  EXPECT_NE(Vrk("render " + Path("tune.mod") + " --seconds 1 -o " + Path("t.wav"), out), 0);
}

}  // namespace
}  // namespace music_test
