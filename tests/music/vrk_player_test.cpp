// vrk trace, trace-module, render and vgm, run as a user runs them, on modules and issue files
// written by the test; the VGM file is read back with a small parser of our own.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "assets/tables.h"
#include "music_fixture.h"

namespace music_test {
namespace {

namespace fs = std::filesystem;

class VrkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vornakle-vrk-player-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void WriteFile(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Bytes ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Runs vrk with the arguments; gives its exit code, standard output in `out`.
  int Vrk(const std::string& args, std::string& out) const {
    const std::string command =
        std::string(VRK_PATH) + " " + args + " > " + Path("stdout") + " 2> " + Path("stderr");
    const int status = std::system(command.c_str());
    std::ifstream in(Path("stdout"));
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // An issue file of full size with the module at tune k's offset.
  void WriteIssueWith(int k, const Bytes& module) const {
    Bytes issue(vornakle::kIssueFileSize, 0x1A);
    std::copy(module.begin(), module.end(), issue.begin() + vornakle::TuneOffset(k));
    WriteFile("m-vrk00h.dat", issue);
  }

  fs::path dir;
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
  std::vector<std::string> gd3;  // the eleven strings (ASCII only here)
  bool ended = false;
};

VgmFile ParseVgm(const Bytes& b) {
  VgmFile vgm;
  EXPECT_GE(b.size(), 0x80u);
  if (b.size() < 0x80) return vgm;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "Vgm ");
  EXPECT_EQ(Le32(b, 0x04), b.size() - 4);
  vgm.version = Le32(b, 0x08);
  vgm.totalSamples = Le32(b, 0x18);
  vgm.clock = Le32(b, 0x50);
  EXPECT_EQ(Le32(b, 0x1C), 0u);  // no loop
  std::size_t p = 0x34 + Le32(b, 0x34);
  while (p < b.size() && !vgm.ended) {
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
  std::string s;
  for (std::size_t q = gd3 + 12; q + 1 < b.size(); q += 2) {
    const int u = b[q] | b[q + 1] << 8;
    if (u == 0) {
      vgm.gd3.push_back(s);
      s.clear();
    } else {
      s += static_cast<char>(u);
    }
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
                    " --seconds 3 --title \"Test Tune\" --author Kestrel -o " + Path("t.vgm"),
                out),
            0);
  const VgmFile vgm = ParseVgm(ReadFile("t.vgm"));
  EXPECT_GE(vgm.version, 0x151u);
  EXPECT_EQ(vgm.clock, 3579545u);
  EXPECT_TRUE(vgm.ended);
  EXPECT_EQ(vgm.totalSamples, 3u * 44100u);
  EXPECT_EQ(vgm.waited, vgm.totalSamples);
  ASSERT_EQ(vgm.gd3.size(), 11u);
  EXPECT_EQ(vgm.gd3[0], "Test Tune");
  EXPECT_EQ(vgm.gd3[6], "Kestrel");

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
    if (w.reg == 0xA0 && w.at > 0 && w.at < vgm.totalSamples) slideTimes.push_back(w.at);
  }
  ASSERT_EQ(slideTimes.size(), 7u);
  EXPECT_EQ(slideTimes[0], TickSample(6) * 44100 / 49716);
  for (int k = 12; k <= 17; ++k) {
    EXPECT_EQ(slideTimes[k - 11], TickSample(k) * 44100 / 49716) << k;
  }
  // Stop: the reset again, at the end.
  EXPECT_EQ(vgm.writes.back().at, vgm.totalSamples);
  EXPECT_EQ(vgm.writes.back().reg, 0x01);
  EXPECT_EQ(vgm.writes.back().value, 0x20);
}

TEST_F(VrkTest, VgmOfAnIssueTuneNamesItsTitleAndAuthor) {
  WriteIssueWith(6, NoteModule());
  std::string out;
  ASSERT_EQ(Vrk("vgm " + Path("m-vrk00h.dat") + " --tune 6 --seconds 61.5 -o " + Path("t.vgm"),
                out),
            0);
  const VgmFile vgm = ParseVgm(ReadFile("t.vgm"));
  EXPECT_EQ(vgm.totalSamples, static_cast<std::uint32_t>(std::llround(61.5 * 49716) * 44100 / 49716));
  EXPECT_EQ(vgm.waited, vgm.totalSamples);
  ASSERT_EQ(vgm.gd3.size(), 11u);
  EXPECT_EQ(vgm.gd3[0], "Vornakle Theme");
  EXPECT_EQ(vgm.gd3[6], "Kestrel");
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
