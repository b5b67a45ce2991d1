// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Malformed modules: each case the module format leaves open has one defined reading, never a
// read outside the module or the work area, and play goes on for as long as it is asked to.
#include <random>

#include "music_fixture.h"

namespace music_test {
namespace {

class MalformedTest : public PlayerFixture {
 protected:
  // Enough ticks for several passes through a short song at any speed.
  void PlayLong() { Ticks(20000); }
  std::vector<int> NoteStartsOn(int ch) const {
    std::vector<int> pitches;
    const auto writes = Writes();
    for (std::size_t i = 2; i < writes.size(); ++i) {
      // A note start is a key-off directly followed by a key-on of the same channel.
      if (writes[i - 1].reg == 0xB0 + ch && writes[i].reg == 0xB0 + ch &&
          !(writes[i - 1].value & 0x20) && (writes[i].value & 0x20)) {
        pitches.push_back(PitchOf(writes[i - 2].value, writes[i].value));
      }
    }
    return pitches;
  }
};

// Two tracks on channel 0 over two positions: notes 1..4 then notes 5..8, octave 4.
ModuleBuilder TwoPatternSong() {
  ModuleBuilder b;
  b.instruments[0] = TestInstrument();
  b.songLength = 2;
  b.lastPattern = 1;
  b.orderList[1] = 1;
  b.patterns = {{0, 2, 2, 2, 2, 2, 2, 2, 2}, {1, 2, 2, 2, 2, 2, 2, 2, 2}};
  b.Track(0, TrackItems({{0, {1, 4, 1, 0, 0}}, {1, {2, 4, 1, 0, 0}}, {2, {3, 4, 1, 0, 0}},
                         {3, {4, 4, 1, 0, 0}}}));
  b.Track(1, TrackItems({{0, {5, 4, 1, 0, 0}}, {1, {6, 4, 1, 0, 0}}, {2, {7, 4, 1, 0, 0}},
                         {3, {8, 4, 1, 0, 0}}}));
  b.Track(2, {0xC0});
  return b;
}

TEST_F(MalformedTest, EveryCutOfAModulePlaysWhatIsLeftAndNothingBeyond) {
  const Bytes whole = TwoPatternSong().Build();
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    Start(Bytes(whole.begin(), whole.begin() + static_cast<long>(size)));
    Ticks(64 * 6 * 2 * 3);
    for (int ch = 0; ch < 9; ++ch) {
      EXPECT_TRUE(state.chanTrackPos[ch] <= size) << size;
    }
  }
}

TEST_F(MalformedTest, ModuleEndingInsideATrackPlaysItsEventsUpToTheCut) {
  const Bytes whole = TwoPatternSong().Build();
  // Track 1's record starts after track 0's: number (2), then events of 3 bytes. Keep two events
  // and one byte of the third.
  const std::size_t track1 = 1072 + 36 + 2 + (2 + 3 * 4 + 1) + 2;
  ASSERT_EQ(whole[track1 - 2], 1);
  Start(Bytes(whole.begin(), whole.begin() + static_cast<long>(track1 + 7)));
  EXPECT_EQ(state.trackIndex[1], track1);
  EXPECT_EQ(state.trackIndex[2], 0);  // never reached: the walk ended with the module
  Ticks(64 * 6 * 2);
  EXPECT_EQ(NoteStartsOn(0), (std::vector<int>{NoteToPitchOf(1, 4), NoteToPitchOf(2, 4),
                                               NoteToPitchOf(3, 4), NoteToPitchOf(4, 4),
                                               NoteToPitchOf(5, 4), NoteToPitchOf(6, 4)}));
}

TEST_F(MalformedTest, ModuleShorterThanItsHeaderPlaysSilence) {
  for (std::size_t size : {0u, 1u, 100u, 933u, 1071u, 1073u}) {
    Bytes m(size, 0x11);
    Start(m);
    PlayLong();
    // Nothing but silence: no track can be found; with 0x11 bytes the song is 17 positions long.
    EXPECT_TRUE(Writes().empty()) << size;
  }
}

TEST_F(MalformedTest, TrackNumbersOf576AndAboveAreNotIndexedAndPlayNothing) {
  ModuleBuilder b = TwoPatternSong();
  b.records[1].number = 576;
  b.Track(65535, TrackItems({{0, {9, 4, 1, 0, 0}}}));
  b.Track(1, TrackItems({{0, {11, 4, 1, 0, 0}}}));  // after them: still found
  b.patterns[0][5] = 600;                            // a track table entry past the index
  Start(b.Build());
  EXPECT_NE(state.trackIndex[1], 0);
  PlayLong();
  EXPECT_TRUE(NoteStartsOn(5).empty());
  const std::vector<int> ch0 = NoteStartsOn(0);
  ASSERT_GE(ch0.size(), 5u);
  EXPECT_EQ(ch0[4], NoteToPitchOf(11, 4));  // pattern 1 plays the later record numbered 1
}

TEST_F(MalformedTest, OrderEntryNamingAMissingPatternPlaysNineEmptyTracks) {
  ModuleBuilder b = TwoPatternSong();
  b.songLength = 3;
  b.orderList = {0, 7, 1};  // only patterns 0 and 1 exist
  Start(b.Build());
  Ticks(6 + 64 * 6);  // position 0 and the first row of position 1
  for (int ch = 0; ch < 9; ++ch) {
    EXPECT_EQ(state.chanTrackPos[ch], 0) << ch;
    EXPECT_EQ(state.chanSkip[ch], 0xFE) << ch;  // no data: a run that outlasts the pattern
  }
  recorder->Clear();
  Ticks(63 * 6);
  EXPECT_TRUE(Writes().empty());
  // Then position 2 plays pattern 1 as usual.
  Ticks(6);
  EXPECT_EQ(NoteStartsOn(0), (std::vector<int>{NoteToPitchOf(5, 4)}));
}

TEST_F(MalformedTest, TrackWithoutRecordIsSixtyFourEmptyRowsAndTheNoteSoundsOn) {
  ModuleBuilder b = TwoPatternSong();
  b.patterns[1][0] = 40;  // no record numbered 40
  Start(b.Build());
  Ticks(64 * 6);
  recorder->Clear();
  Ticks(64 * 6);
  EXPECT_TRUE(Writes().empty());  // no key-off either: note 4 of pattern 0 goes on
  EXPECT_EQ(state.chanTrackPos[0], 0);
  PlayLong();
}

TEST_F(MalformedTest, RunOfNoRowsIsPassedOverInTheWalkInPlayAndInTheFastForward) {
  ModuleBuilder b;
  b.instruments[0] = TestInstrument();
  b.songLength = 2;
  b.lastPattern = 1;
  b.orderList[1] = 1;
  b.patterns = {{0, 2, 2, 2, 2, 2, 3, 2, 2}, {1, 2, 2, 2, 2, 2, 2, 2, 2}};
  // 80h bytes before an event, between events, and before the last item of the record.
  Bytes t0 = {0x80, 0x80};
  for (Bytes e : {EventBytes({1, 4, 1, 0, 0}), Bytes{0x80}, EventBytes({2, 4, 1, 0, 0})}) {
    t0.insert(t0.end(), e.begin(), e.end());
  }
  t0.push_back(0xBD);  // 61 rows: 63 in all
  t0.push_back(0x80);
  Bytes last = EventBytes({3, 4, 1, 0, 0});  // row 63
  t0.insert(t0.end(), last.begin(), last.end());
  b.Track(0, t0);
  Bytes t1 = {0x80};
  for (int n = 1; n <= 12; ++n) {
    Bytes e = EventBytes({static_cast<std::uint8_t>(n), 5, 1, 0, 0});
    t1.insert(t1.end(), e.begin(), e.end());
    t1.push_back(0x80);
  }
  t1.push_back(0xB4);  // 52 rows: 64 in all
  b.Track(1, t1);
  b.Track(2, {0xC0});
  // Channel 5 breaks from position 0 row 63 to row 10 of position 1.
  b.Track(3, TrackItems({{63, {0, 0, 0, 6, 10}}}));
  Start(b.Build());
  // The walk counted 80h as no row: the record of track 1 starts right after track 0's.
  EXPECT_EQ(state.trackIndex[1], 1072 + 36 + 2 + 2 + t0.size() + 2);
  Ticks(64 * 6 + 6 * 3);
  EXPECT_EQ(NoteStartsOn(0), (std::vector<int>{NoteToPitchOf(1, 4), NoteToPitchOf(2, 4),
                                               NoteToPitchOf(3, 4), NoteToPitchOf(11, 5),
                                               NoteToPitchOf(12, 5)}));
}

TEST_F(MalformedTest, NotesThirteenToFifteenAreNoNote) {
  ModuleBuilder b = TwoPatternSong();
  b.records[0].items = TrackItems({{0, {1, 4, 1, 0, 0}}, {1, {13, 4, 1, 1, 5}},
                                   {2, {15, 7, 0, 8, 5}}, {3, {14, 2, 1, 0, 0}}});
  Start(b.Build());
  Ticks(6 * 4);
  EXPECT_EQ(state.chan[0].note, 1);
  EXPECT_EQ(state.chan[0].octave, 4);
  EXPECT_EQ(state.chan[0].portaTarget, 0);  // command 8's note 15 is no target either
  EXPECT_EQ(NoteStartsOn(0), (std::vector<int>{NoteToPitchOf(1, 4)}));
  PlayLong();
}

TEST_F(MalformedTest, InstrumentsTwentySevenToThirtyOneAreNoInstrument) {
  ModuleBuilder b = TwoPatternSong();
  for (int instrument : {27, 31}) {
    const auto k = static_cast<std::uint8_t>(instrument);
    b.records[0].items = TrackItems({{0, {1, 4, 1, 0, 0}}, {1, {3, 4, k, 4, 20}}});
    Start(b.Build());
    Ticks(6);
    recorder->Clear();
    Ticks(6);
    EXPECT_EQ(state.chan[0].instrument, 1) << int(k);
    EXPECT_EQ(state.chan[0].volume, 20) << int(k);
    // The note is set, but with no instrument named by the event nothing is keyed on; the
    // levels follow the channel's instrument 1.
    EXPECT_EQ(state.chan[0].note, 3);
    EXPECT_TRUE(NoteStartsOn(0).empty());
    EXPECT_EQ(ValuesOf(Writes(), 0x43), (std::vector<std::uint8_t>{8 + 28})) << int(k);
  }
}

TEST_F(MalformedTest, PitchEffectsBeforeTheFirstNoteDoNothing) {
  ModuleBuilder b = TwoPatternSong();
  b.records[0].items = TrackItems({{0, {0, 3, 1, 1, 20}},  // slide up, instrument, no note
                                   {1, {0, 0, 0, 2, 20}},
                                   {2, {0, 0, 0, 0, 47}},
                                   {3, {0, 0, 0, 8, 9}},
                                   {4, {6, 2, 0, 8, 9}},   // a target, still no note to move
                                   {5, {1, 4, 1, 1, 3}}});
  Start(b.Build());
  Ticks(6 * 5 + 5);
  EXPECT_TRUE(PitchesWritten(Writes(), 0).empty());
  EXPECT_EQ(state.chan[0].slideOffset, 0);
  EXPECT_EQ(state.chan[0].arpPhase, 0);
  EXPECT_EQ(state.chan[0].portaTarget, NoteToPitchOf(6, 2));
  Ticks(6);  // the first note: its slide works from here
  EXPECT_EQ(PitchesWritten(Writes(), 0).back(), NoteToPitchOf(1, 4) + 3 * 6);
}

TEST_F(MalformedTest, CommandNineWithTensDigitAboveNineDoesNothing) {
  for (int p : {100, 115, 127}) {
    const auto param = static_cast<std::uint8_t>(p);
    ModuleBuilder b = TwoPatternSong();
    b.records[0].items = TrackItems({{0, {1, 4, 1, 0, 0}}, {1, {0, 0, 0, 9, param}}});
    Start(b.Build());
    Ticks(6);
    recorder->Clear();
    Ticks(12);
    EXPECT_EQ(state.chan[0].volume, 63) << int(param);
    EXPECT_TRUE(ValuesOf(Writes(), 0xBD).empty()) << int(param);
    EXPECT_EQ(Writes().size(), 2u) << int(param);  // the levels rewrite of an event without note
  }
}

TEST_F(MalformedTest, LastPattern255MeansTwoHundredFiftySixPatterns) {
  ModuleBuilder b;
  b.instruments[0] = TestInstrument();
  b.lastPattern = 255;
  b.songLength = 2;
  b.orderList[0] = 255;
  b.orderList[1] = 0;
  b.patterns.resize(256, {1, 1, 1, 1, 1, 1, 1, 1, 1});
  b.patterns[255][0] = 0;
  b.Track(0, TrackItems({{0, {7, 3, 1, 0, 0}}}));
  b.Track(1, {0xC0});
  const Bytes m = b.Build();
  ASSERT_EQ(m.size(), 1072u + 18 * 256 + 2 + (2 + 4) + (2 + 1));
  Start(m);
  EXPECT_EQ(state.trackIndex[0], 1072 + 18 * 256 + 4);
  Ticks(6);
  EXPECT_EQ(NoteStartsOn(0), (std::vector<int>{NoteToPitchOf(7, 3)}));
  PlayLong();
}

TEST_F(MalformedTest, SongLengthAbove128EndsAtTheOrderListsEnd) {
  ModuleBuilder b = TwoPatternSong();
  b.songLength = 200;
  b.records[0].items = TrackItems({{0, {0, 0, 0, 7, 1}}, {1, {1, 4, 1, 0, 0}}});  // speed 1
  b.orderList.fill(1);
  b.orderList[0] = 0;
  Start(b.Build());
  Ticks(6 + 127 * 64 + 62);  // up to row 62 of position 127
  EXPECT_EQ(state.orderPos, 127);
  Ticks(1);
  EXPECT_EQ(state.orderPos, 0);
  EXPECT_EQ(state.row, 0);
}

TEST_F(MalformedTest, HugeTrackCountStopsAtTheModulesEnd) {
  ModuleBuilder b = TwoPatternSong();
  b.trackCount = 65535;
  Start(b.Build());
  EXPECT_NE(state.trackIndex[2], 0);
  PlayLong();
}

// Every position the player keeps into the module lies inside it (0 stands for no track; a
// position may stand at the end, where the channel reads empty rows), the order position inside
// the order list and the row inside the pattern.
::testing::AssertionResult StaysInside(const vornakle::PlayerState& state, std::size_t size) {
  auto inside = [size](std::uint16_t pos) {
    return pos == 0 || (pos >= vornakle::kTrackTableOffset && pos <= size);
  };
  for (int t = 0; t < vornakle::kTrackNumbers; ++t) {
    if (!inside(state.trackIndex[t]))
      return ::testing::AssertionFailure() << "track " << t << " indexed at " << state.trackIndex[t];
  }
  for (int ch = 0; ch < vornakle::kChannels; ++ch) {
    if (!inside(state.chanTrackPos[ch]))
      return ::testing::AssertionFailure() << "channel " << ch << " at " << state.chanTrackPos[ch];
  }
  if (state.orderPos >= vornakle::kOrderListLength)
    return ::testing::AssertionFailure() << "order position " << int{state.orderPos};
  if (state.row >= vornakle::kRowsPerPattern)
    return ::testing::AssertionFailure() << "row " << int{state.row};
  return ::testing::AssertionSuccess();
}

TEST_F(MalformedTest, RandomBytesPlayWithoutLeavingTheModule) {
  std::mt19937 random(1994);
  for (int round = 0; round < 60; ++round) {
    ModuleBuilder b = TwoPatternSong();
    Bytes m = b.Build();
    // Scramble everything the player reads: header, order list, track table, items.
    const std::size_t size = 900 + random() % 4000;
    m.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
      if (random() % 3 == 0) m[i] = static_cast<std::uint8_t>(random());
    }
    if (round % 2) {
      // Short run of random event items everywhere with small patterns, to reach jumps, tempo,
      // and effects of every kind.
      m[933] = static_cast<std::uint8_t>(random() % 4);
    }
    Start(m, static_cast<std::uint8_t>(round % 2));
    ASSERT_TRUE(StaysInside(state, size)) << "round " << round << ", at the start";
    for (int tick = 0; tick < 3000; ++tick) {
      Ticks(1);
      ASSERT_TRUE(StaysInside(state, size)) << "round " << round << ", tick " << tick;
    }
    vornakle::PlayerStop();
  }
}

}  // namespace
}  // namespace music_test
