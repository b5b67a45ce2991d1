// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// How the compiler lays out a module: event bits, run items, shared tracks, the header and the
// padding to the tune's exact size.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "compiler.h"
#include "model.h"
#include "tune_fixture.h"

namespace tune {
namespace {

using testing::Header;
using testing::Row;

// Checks the packed form of a tune byte by byte, from single events through whole tracks to
// complete modules. The module tests compile a small source, then read the result with Word, which
// takes the low byte first, and WalkTracks, which finds the records without help from the
// compiler's own unpacker. A pattern's table gives a track number for each channel, and the walk
// turns that number into the offset of the track's first item. The last tests follow the header's
// speed and tempo into the commands that carry them.
std::uint16_t Word(const std::vector<std::uint8_t>& m, std::size_t at) {
  return static_cast<std::uint16_t>(m[at] | (m[at + 1] << 8));
}

// A failure is recorded with EXPECT because ASSERT needs a function that returns void; the caller
// then goes on with whatever the module holds. Size 0 asks for no padding.
std::vector<std::uint8_t> Compile(const std::string& source, std::size_t size = 0) {
  std::vector<std::uint8_t> module;
  std::string error;
  EXPECT_TRUE(CompileTune(source, "t.tune", size, module, error)) << error;
  return module;
}

// The player's walk over the track records: number -> offset of the first item, and where the
// walk ends.
struct Walk {
  // Keyed by the number stored in the record, not by its place in the file, so two records with
  // one number would leave a single entry.
  std::map<int, std::size_t> index;
  std::size_t end = 0;
};
// After the track table come a two-byte record count and the records, each a two-byte track number
// followed by items. A record has no length and no end mark: it is over once its items cover 64
// rows, so a miscounted run would throw off the start of the next record.
Walk WalkTracks(const std::vector<std::uint8_t>& m) {
  Walk walk;
  // The header stores the highest pattern number, so a 1 there means two patterns.
  const std::size_t patterns = m[kLastPatternOffset] + 1u;
  std::size_t p = kTrackTableOffset + kTrackTableBytesPerPattern * patterns;
  const int count = Word(m, p);
  p += 2;
  for (int t = 0; t < count; ++t) {
    walk.index[Word(m, p)] = p + 2;
    p += 2;
    int covered = 0;
    while (covered < 64) {
      // Bit 7 marks a run: one byte whose low seven bits count empty rows. Without it the byte
      // opens a three-byte event for one row; parameters stop at 127, which leaves the bit free.
      if (m[p] & 0x80) {
        EXPECT_NE(m[p], 0x80) << "a run of no rows at " << p;
        covered += m[p] & 0x7F;
        p += 1;
      } else {
        covered += 1;
        p += 3;
      }
    }
    // The loop stops at 64 or beyond, so this catches a last run that is too long, such as 5 rows
    // after 60.
    EXPECT_EQ(covered, 64) << "track " << t << " covers more than its 64 rows";
  }
  walk.end = p;
  return walk;
}

struct EventCase {
  const char* what;
  Cell cell;
  std::array<std::uint8_t, 3> bytes;
};

class EventBits : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventBits, EncodeAndDecode) {
  const EventCase& c = GetParam();
  EXPECT_EQ(EncodeEvent(c.cell), c.bytes);
  const Cell back = DecodeEvent(c.bytes[0], c.bytes[1], c.bytes[2]);
  EXPECT_TRUE(SameEvent(back, c.cell));
}

// The first byte is the parameter. The second has the instrument's low four bits above the
// command; the third has the note in its high half, then the octave in three bits and the
// instrument's bit 4 at the bottom. For B-7, instrument 26, command 9: 26 is 16 + 10, so the
// second byte is A9h, and the third is 12 x 16 + 7 x 2 + 1 = CFh. The all-zero event still takes
// three bytes, unlike an empty row, which belongs to a run.
INSTANTIATE_TEST_SUITE_P(
    Layout, EventBits,
    ::testing::Values(
        EventCase{"C-0 instrument 1", {true, 1, 0, 1, 0, 0, {}}, {0x00, 0x10, 0x10}},
        EventCase{"B-7 instrument 26, 9 127", {true, 12, 7, 26, 9, 127, {}}, {0x7F, 0xA9, 0xCF}},
        EventCase{"A-4 instrument 16 sets bit 4 only", {true, 10, 4, 16, 0, 47, {}},
                  {0x2F, 0x00, 0xA9}},
        EventCase{"instrument 15, no note, command 7 tempo 125", {true, 0, 0, 15, 7, 125, {}},
                  {0x7D, 0xF7, 0x00}},
        EventCase{"an event that changes nothing", {true, 0, 0, 0, 0, 0, {}}, {0, 0, 0}}));

TEST(TrackItems, RunsCoverEmptyRowsAndEndTheTrack) {
  Track track{};
  const Cell note{true, 1, 4, 1, 0, 0, {}};
  // 80h + 64: an empty track is a single run.
  EXPECT_EQ(PackTrack(track), std::vector<std::uint8_t>{0xC0});
  track[0] = note;
  EXPECT_EQ(PackTrack(track), (std::vector<std::uint8_t>{0x00, 0x10, 0x18, 0xBF}));
  track[5] = note;
  track[63] = note;
  // Rows 1-4 make the run 84h and rows 6-62, 57 of them, make B9h. The event on row 63 ends the
  // track, so no run follows it.
  EXPECT_EQ(PackTrack(track), (std::vector<std::uint8_t>{0x00, 0x10, 0x18, 0x84, 0x00, 0x10,
                                                         0x18, 0xB9, 0x00, 0x10, 0x18}));
  for (Cell& cell : track) cell = note;
  EXPECT_EQ(PackTrack(track).size(), 64u * 3) << "64 events need no run at all";
}

TEST(TrackItems, RandomTracksCoverExactly64RowsWithoutEmptyRuns) {
  // A fixed seed gives the same 500 tracks on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int trial = 0; trial < 500; ++trial) {
    Track track{};
    for (Cell& cell : track) {
      if (random() % 3 == 0) cell = Cell{true, 5, 3, 2, 4, 40, {}};
    }
    const auto items = PackTrack(track);
    int covered = 0;
    for (std::size_t i = 0; i < items.size();) {
      if (items[i] & 0x80) {
        ASSERT_NE(items[i], 0x80);
        // The rows covered so far are also the row where this item starts, so the source track
        // tells which kind of item belongs here.
        ASSERT_FALSE(track[covered].present) << "a run over an event";
        covered += items[i] & 0x7F;
        i += 1;
      } else {
        ASSERT_TRUE(track[covered].present);
        covered += 1;
        i += 3;
      }
    }
    EXPECT_EQ(covered, 64);
  }
}

// Two patterns whose drum channel (7) is the same and whose lead channel (0) differs.
std::string TwoPatterns() {
  // Three order entries over two patterns keep the song length and the pattern count from being
  // mistaken for each other in the header checks.
  return Header() + "order 0 1 0\npattern 0\n" + Row(0, {{0, "C-4 01"}, {6, "C-2 01"}}) +
         Row(8, 6, "C-2 01") + "pattern 1\n" + Row(0, {{0, "D-4 01 0047"}, {6, "C-2 01"}}) +
         Row(8, 6, "C-2 01");
}

TEST(ModuleLayout, IdenticalTracksShareOneRecord) {
  const auto m = Compile(TwoPatterns());
  ASSERT_EQ(m[kLastPatternOffset], 1);
  // Pattern 0: lead = track 0, empty = 1, drums = 2. Pattern 1: new lead = 3, the rest shared.
  const int expected[2][9] = {{0, 1, 1, 1, 1, 1, 2, 1, 1}, {3, 1, 1, 1, 1, 1, 2, 1, 1}};
  for (int p = 0; p < 2; ++p)
    for (int ch = 0; ch < 9; ++ch)
      EXPECT_EQ(Word(m, kTrackTableOffset + kTrackTableBytesPerPattern * p + 2 * ch), expected[p][ch]) << p << "/" << ch;
  const std::size_t countAt = kTrackTableOffset + kTrackTableBytesPerPattern * 2;
  EXPECT_EQ(Word(m, countAt), 4) << "trackCount";
  const Walk walk = WalkTracks(m);
  // Four distinct numbers for a count of four mean that none is repeated. The lookups below throw
  // on a missing number, hence the ASSERT.
  ASSERT_EQ(walk.index.size(), 4u);
  // Two bytes of count and two of track number come before the first item.
  EXPECT_EQ(walk.index.at(0), countAt + 4) << "the first record follows trackCount";
  EXPECT_EQ(walk.end, m.size()) << "no padding without a size";
  EXPECT_EQ(m[walk.index.at(1)], 0xC0) << "the empty track is one run of 64";
}

TEST(ModuleLayout, HeaderFieldsAndNames) {
  const auto m = Compile(TwoPatterns());
  EXPECT_EQ(std::string(m.begin(), m.begin() + 8), "VRKTUNE1");
  EXPECT_EQ(std::string(m.begin() + 8, m.begin() + 15), "Fixture");
  EXPECT_EQ(std::string(m.begin() + 48, m.begin() + 52), "Lead");
  EXPECT_EQ(m[52], 0) << "names are padded with zeros";
  // Instrument 1's registers: mod 20h mult 2, 40h tl 30, 60h ar 15 dr 2, 80h sl 4 rr 5, E0h 0;
  // car 20h egt + mult 1, 40h 0, 60h E3h, 80h 56h, E0h 0; C0h feedback 3, FM.
  const std::vector<std::uint8_t> regs{0x02, 30, 0xF2, 0x45, 0, 0x21, 0, 0xE3, 0x56, 0, 0x06};
  // The name field takes 23 bytes from 48, which puts the registers at 71. Rates share a byte, the
  // first in the high half: ar 15 and dr 2 give F2h. Feedback 3 moves up one bit to make 06h, with
  // the low bit 0 for FM.
  EXPECT_EQ(std::vector<std::uint8_t>(m.begin() + 71, m.begin() + 82), regs);
  EXPECT_EQ(m[kSongLengthOffset], 3);
  EXPECT_EQ(m[kOrderListOffset + 0], 0);
  EXPECT_EQ(m[kOrderListOffset + 1], 1);
  EXPECT_EQ(m[kOrderListOffset + 2], 0);
  // Past the song's end the list holds 0, which is also a valid pattern number; only the song
  // length tells them apart.
  EXPECT_EQ(m[kOrderListOffset + 3], 0);
  EXPECT_EQ(std::string(m.begin() + 1062, m.begin() + 1068), "vrk00h");
  EXPECT_EQ(m[1068], 6);
  EXPECT_EQ(m[1069], 50);
}

TEST(ModuleLayout, PadsToTheExactSizeOrSaysByHowMuchItIsOver) {
  const auto natural = Compile(TwoPatterns());
  const auto padded = Compile(TwoPatterns(), 2454);
  ASSERT_EQ(padded.size(), 2454u);
  EXPECT_TRUE(std::equal(natural.begin(), natural.end(), padded.begin()));
  EXPECT_TRUE(std::all_of(padded.begin() + natural.size(), padded.end(),
                          [](std::uint8_t b) { return b == 0; }));
  // The record count ends the walk, so the padding is never taken for a track.
  EXPECT_EQ(WalkTracks(padded).end, natural.size());

  std::vector<std::uint8_t> module;
  std::string error;
  EXPECT_TRUE(CompileTune(TwoPatterns(), "t.tune", natural.size(), module, error)) << error;
  // An exact fit passes above; three bytes less room has to fail and name that difference.
  EXPECT_FALSE(CompileTune(TwoPatterns(), "t.tune", natural.size() - 3, module, error));
  EXPECT_NE(error.find("3 bytes more"), std::string::npos) << error;
  EXPECT_EQ(error.rfind("t.tune:", 0), 0u) << error;
}

struct StartCase {
  const char* header;
  int speedParam;  // expected on channel 9, -1 = no command there
  int tempoParam;  // expected on channel 8
};

class StartSpeedAndTempo : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartSpeedAndTempo, GoOnRowZeroOfTheFirstPlayedPattern) {
  const StartCase& c = GetParam();
  // The order starts with pattern 1, so that is the pattern that gets the commands.
  const std::string source = Header(c.header) + "order 1 0\npattern 0\n" + Row(0, 0, "C-4 01") +
                             "pattern 1\n" + Row(0, 0, "E-4 01");
  // Parsing and packing are called separately because the parsed tune is compared with the
  // unpacked one below.
  Tune parsed;
  std::string error;
  ASSERT_TRUE(ParseTune(source, "t.tune", parsed, error)) << error;
  std::vector<std::uint8_t> m;
  ASSERT_TRUE(PackTune(parsed, "t.tune", 0, m, error)) << error;
  Tune back;
  ASSERT_TRUE(UnpackModule(m, back, error)) << error;
  // Read the raw cells: the dump takes them out again, so look at the module's own tracks.
  const Walk walk = WalkTracks(m);
  // Gives the cell on row 0: a run as the first item means that the row is empty, so an empty cell
  // comes back.
  const auto firstItem = [&](int pattern, int ch) {
    const std::size_t at = walk.index.at(Word(m, kTrackTableOffset + kTrackTableBytesPerPattern * pattern + 2 * ch));
    return m[at] & 0x80 ? Cell{} : DecodeEvent(m[at], m[at + 1], m[at + 2]);
  };
  for (const auto& [ch, param] : {std::pair{8, c.speedParam}, std::pair{7, c.tempoParam}}) {
    const Cell cell = firstItem(1, ch);
    if (param < 0) {
      EXPECT_FALSE(cell.present) << "channel " << ch + 1;
    } else {
      // Speed and tempo share command 7 and the parameter tells them apart: 1 to 31 is a speed, 32
      // to 127 a tempo, and tempo 0 is sent as 0.
      EXPECT_TRUE(cell.present && cell.command == 7 && cell.param == param) << "channel " << ch + 1;
    }
    EXPECT_FALSE(firstItem(0, ch).present) << "pattern 0 is not the first played";
  }
  EXPECT_EQ(back.speed, parsed.speed);
  EXPECT_EQ(back.tempo, parsed.tempo);
  // Unpacking moves the start commands back into the speed and tempo fields and clears their
  // cells, so packing again can put them in afresh.
  EXPECT_FALSE(back.patterns[1].tracks[8][0].present);
  EXPECT_FALSE(back.patterns[1].tracks[7][0].present);
}

// Speed 6 and tempo 50 give the same result as no header lines at all: a tune starts with them and
// needs no command.
INSTANTIATE_TEST_SUITE_P(Header, StartSpeedAndTempo,
                         ::testing::Values(StartCase{"", -1, -1},
                                           StartCase{"speed 6\ntempo 50\n", -1, -1},
                                           StartCase{"speed 3\n", 3, -1},
                                           StartCase{"tempo 70\n", -1, 70},
                                           StartCase{"tempo 0\n", -1, 0},
                                           StartCase{"speed 8\ntempo 125\n", 8, 125}));

TEST(StartSpeed, SharesTheCellWithTheMusiciansNoteButNotWithACommand) {
  std::vector<std::uint8_t> m;
  std::string error;
  const std::string withNote =
      Header("speed 4\n") + "order 0\npattern 0\n" + Row(0, 8, "C-2 01");
  ASSERT_TRUE(CompileTune(withNote, "t.tune", 0, m, error)) << error;
  // 7004 is the very command that speed 4 needs, so the cell already holds it and there is no
  // conflict.
  const std::string sameCommand =
      Header("speed 4\n") + "order 0\npattern 0\n" + Row(0, 8, "C-2 01 7004");
  ASSERT_TRUE(CompileTune(sameCommand, "t.tune", 0, m, error)) << error;

  // A cell has room for one command, and 4032 takes the place that speed 4 needs.
  const std::string collision =
      Header("speed 4\n") + "order 0\npattern 0\n" +
      Row(0, 8, "C-2 01 4032");
  EXPECT_FALSE(CompileTune(collision, "t.tune", 0, m, error));
  // Header() is 5 lines with the speed line; the order and pattern lines follow; row 0 on 8.
  EXPECT_EQ(error.rfind("t.tune:8:54: ", 0), 0u) << error;
  EXPECT_NE(error.find("channel 9"), std::string::npos) << error;
  EXPECT_NE(error.find("speed"), std::string::npos) << error;
}

}  // namespace
}  // namespace tune
