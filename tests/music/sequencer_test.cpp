// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The sequencer: ticks and rows at the module's speed, run items, events without notes, the
// order list, jumps with their fast-forward, and the song's end.
#include "music_fixture.h"

namespace music_test {
namespace {

// Channel 8 of every pattern carries a marker on each row (command 10, which does nothing):
// octave = the pattern, param = the row. Channel 8 is read last, so after a row tick the shared
// event tells which row of which pattern was just read.
Bytes MarkerTrack(int pattern) {
  std::map<int, Event> rows;
  for (int r = 0; r < 64; ++r) {
    rows[r] = {0, static_cast<std::uint8_t>(pattern), 0, 10, static_cast<std::uint8_t>(r)};
  }
  return TrackItems(rows);
}

// A song of `patterns` patterns played in order, with the tracks of channels 0..7 given per
// pattern (empty when not given) and markers on channel 8. Track number = 9 * pattern + ch.
ModuleBuilder Song(int patterns, const std::map<std::pair<int, int>, Bytes>& tracks = {}) {
  ModuleBuilder b;
  b.instruments[0] = TestInstrument();
  b.songLength = static_cast<std::uint8_t>(patterns);
  b.lastPattern = static_cast<std::uint8_t>(patterns - 1);
  for (int p = 0; p < patterns; ++p) {
    b.orderList[p] = static_cast<std::uint8_t>(p);
    b.Pattern(p, static_cast<std::uint16_t>(9 * p));
    for (int ch = 0; ch < 8; ++ch) {
      auto it = tracks.find({p, ch});
      b.Track(static_cast<std::uint16_t>(9 * p + ch), it != tracks.end() ? it->second : Bytes{0xC0});
    }
    b.Track(static_cast<std::uint16_t>(9 * p + 8), MarkerTrack(p));
  }
  return b;
}

class SequencerTest : public PlayerFixture {
 protected:
  std::pair<int, int> LastRead() const { return {state.event.octave, state.event.param}; }
  // Runs ticks up to and including the next row tick; returns the writes of those ticks.
  std::vector<OplWrite> NextRow() {
    recorder->Clear();
    const std::uint8_t wait = state.tickCount;
    Ticks(wait);
    return Writes();
  }
};

TEST_F(SequencerTest, FirstRowOnTickSixNextOnTickTwelveNothingWrittenBetween) {
  Start(Song(1, {{{0, 0}, TrackItems({{0, {1, 4, 1, 0, 0}}, {1, {3, 4, 1, 0, 0}}})}}).Build());
  Ticks(5);
  EXPECT_TRUE(Writes().empty());  // only ArpeggioStep with parameter 0 ran
  EXPECT_EQ(state.tickCount, 1);
  Ticks(1);
  EXPECT_EQ(LastRead(), std::make_pair(0, 0));
  EXPECT_EQ(PitchesWritten(Writes(), 0), (std::vector<int>{NoteToPitchOf(1, 4)}));
  recorder->Clear();
  Ticks(5);
  EXPECT_TRUE(Writes().empty());
  Ticks(1);
  EXPECT_EQ(LastRead(), std::make_pair(0, 1));
  EXPECT_EQ(PitchesWritten(Writes(), 0), (std::vector<int>{NoteToPitchOf(3, 4)}));
}

TEST_F(SequencerTest, SpeedOneMakesEveryTickARowTickWithoutTickEffects) {
  // Row 0: speed 1 on channel 0, and a note with a slide up of 10 on channel 1.
  Start(Song(1, {{{0, 0}, TrackItems({{0, {0, 0, 0, 7, 1}}})},
                 {{0, 1}, TrackItems({{0, {1, 4, 1, 1, 10}}, {1, {0, 0, 0, 1, 10}}})}})
            .Build());
  Ticks(6);
  EXPECT_EQ(state.speed, 1);
  EXPECT_EQ(state.tickCount, 1);
  for (int row = 1; row < 5; ++row) {
    auto writes = NextRow();
    EXPECT_EQ(LastRead(), std::make_pair(0, row));
    // Row 1's slide runs once, on its row tick; after it channel 1 is inside a run.
    EXPECT_EQ(PitchesWritten(writes, 1).size(), row == 1 ? 1u : 0u) << row;
  }
  EXPECT_EQ(state.chan[1].slideOffset, 20);  // 10 on row 0 (not heard), 10 on row 1
}

TEST_F(SequencerTest, RunOfThreeRowsSilencesTheChannelAndItsEffects) {
  // A slide on row 9, then a run 83h over rows 10..12, then a note on row 13.
  Bytes items = TrackItems({{9, {5, 3, 1, 1, 4}}});
  items.resize(4);  // run of 9, the event
  items.push_back(0x83);
  Bytes rest = TrackItems({{0, {8, 3, 1, 0, 0}}});  // the note, then a run of 63
  items.insert(items.end(), rest.begin(), rest.end());
  Start(Song(1, {{{0, 0}, items}}).Build());
  for (int row = 0; row <= 9; ++row) NextRow();
  auto writes = NextRow();  // effect ticks of row 9 and the row tick of row 10
  EXPECT_EQ(PitchesWritten(writes, 0).size(), 5u);  // five slide steps of row 9
  EXPECT_EQ(state.chanSkip[0], 0x82);
  for (int row = 11; row <= 13; ++row) {
    writes = NextRow();
    if (row < 13) {
      EXPECT_TRUE(PitchesWritten(writes, 0).empty()) << row;
    } else {
      EXPECT_EQ(PitchesWritten(writes, 0), (std::vector<int>{NoteToPitchOf(8, 3)}));
    }
  }
}

TEST_F(SequencerTest, InstrumentWithoutNoteStoresItAndRewritesLevelsOnly) {
  Start(Song(1, {{{0, 3}, TrackItems({{0, {1, 2, 1, 0, 0}}, {1, {0, 0, 1, 4, 20}}})}}).Build());
  NextRow();
  state.chan[3].volume = 10;
  auto writes = NextRow();
  EXPECT_EQ(state.chan[3].instrument, 1);
  EXPECT_EQ(state.chan[3].command, 4);
  EXPECT_EQ(state.chan[3].param, 20);
  EXPECT_EQ(state.chan[3].note, 1);
  EXPECT_EQ(state.chan[3].volume, 20);  // 63 from the instrument, then command 4
  // UpdateLevels with volume 63, then SetVolume's; no key-on.
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0], (OplWrite{0x4B, 8}));   // carrier level 8 at volume 63
  EXPECT_EQ(writes[2], (OplWrite{0x4B, 36}));  // at volume 20: 8 + 28
  EXPECT_TRUE(PitchesWritten(writes, 3).empty());
}

TEST_F(SequencerTest, TonePortamentoNoteIsOnlyTheTarget) {
  Start(Song(1, {{{0, 2}, TrackItems({{0, {1, 4, 1, 0, 0}}, {1, {5, 4, 0, 8, 50}}})}}).Build());
  NextRow();
  auto writes = NextRow();
  EXPECT_EQ(state.chan[2].note, 1);
  EXPECT_EQ(state.chan[2].octave, 4);
  EXPECT_EQ(state.chan[2].portaTarget, NoteToPitchOf(5, 4));
  // Levels (2 writes) and one portamento step (2 writes); no key-off.
  EXPECT_EQ(writes.size(), 4u);
  EXPECT_EQ(PitchesWritten(writes, 2), (std::vector<int>{NoteToPitchOf(1, 4) + 50}));
  for (const OplWrite& w : writes) EXPECT_FALSE(w.reg == 0xB2 && !(w.value & 0x20));
}

TEST_F(SequencerTest, OrderListIsFollowedAndTheSongWraps) {
  ModuleBuilder b = Song(3);
  b.songLength = 4;
  b.orderList = {2, 0, 2, 1};
  Start(b.Build());
  const int expected[] = {2, 0, 2, 1, 2, 0};
  for (int pos = 0; pos < 6; ++pos) {
    NextRow();
    EXPECT_EQ(LastRead(), std::make_pair(expected[pos], 0)) << pos;
    for (int row = 1; row < 64; ++row) NextRow();
    EXPECT_EQ(LastRead(), std::make_pair(expected[pos], 63)) << pos;
  }
}

TEST_F(SequencerTest, SongLengthZeroRepeatsPositionZero) {
  ModuleBuilder b = Song(2);
  b.songLength = 0;
  b.orderList[0] = 1;
  Start(b.Build());
  for (int i = 0; i < 3 * 64; ++i) {
    NextRow();
    EXPECT_EQ(LastRead(), std::make_pair(1, i % 64));
  }
}

struct JumpCase {
  const char* name;
  int songLength;
  int breakPosition;  // order position whose row 0 asks for the jump
  std::map<int, Event> jumps;  // channel -> command on that row
  std::pair<int, int> next;    // (position, row) read at the next row tick
};

class JumpTest : public SequencerTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpTest, GoesOnWhereTheHighestChannelSays) {
  const JumpCase& c = GetParam();
  std::map<std::pair<int, int>, Bytes> tracks;
  for (const auto& [ch, event] : c.jumps) tracks[{c.breakPosition, ch}] = TrackItems({{0, event}});
  Start(Song(c.songLength, tracks).Build());
  for (int pos = 0; pos < c.breakPosition; ++pos) {
    for (int row = 0; row < 64; ++row) NextRow();
  }
  NextRow();
  ASSERT_EQ(LastRead(), std::make_pair(c.breakPosition, 0));
  NextRow();
  EXPECT_EQ(LastRead(), c.next) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Sequencer, JumpTest,
    ::testing::Values(
        JumpCase{"break to row 5 on position 2 of 4", 4, 2, {{0, {0, 0, 0, 6, 5}}}, {3, 5}},
        JumpCase{"break to row 5 on the last position", 4, 3, {{0, {0, 0, 0, 6, 5}}}, {0, 0}},
        JumpCase{"break takes the low six bits: 70 is row 6", 3, 0, {{4, {0, 0, 0, 6, 70}}},
                 {1, 6}},
        JumpCase{"break to row 0", 3, 1, {{4, {0, 0, 0, 6, 0}}}, {2, 0}},
        JumpCase{"position jump to 2", 3, 0, {{1, {0, 0, 0, 5, 2}}}, {2, 0}},
        JumpCase{"position jump backwards", 3, 2, {{1, {0, 0, 0, 5, 1}}}, {1, 0}},
        JumpCase{"position jump past the song", 3, 1, {{1, {0, 0, 0, 5, 3}}}, {0, 0}},
        JumpCase{"position jump to 127", 3, 1, {{1, {0, 0, 0, 5, 127}}}, {0, 0}},
        JumpCase{"break on 2, jump on 5: the jump wins", 4, 0,
                 {{2, {0, 0, 0, 6, 8}}, {5, {0, 0, 0, 5, 3}}}, {3, 0}},
        JumpCase{"jump on 2, break on 5: the break wins", 4, 0,
                 {{2, {0, 0, 0, 5, 3}}, {5, {0, 0, 0, 6, 8}}}, {1, 8}},
        JumpCase{"jump on 2, break on 7: the break wins", 4, 1,
                 {{2, {0, 0, 0, 5, 0}}, {7, {0, 0, 0, 6, 0}}}, {2, 0}}));

TEST_F(SequencerTest, JumpToARowFastForwardsEveryChannelSilently) {
  // Position 1, channel 0: notes on rows 0..4, a run of 3 (rows 5..7), a note on row 8.
  // Channel 1: a run of 20 covering the row jumped to.
  std::map<int, Event> notes;
  for (int r = 0; r < 5; ++r) notes[r] = {static_cast<std::uint8_t>(r + 1), 2, 1, 0, 0};
  notes[8] = {12, 2, 1, 0, 0};
  Bytes ch1 = {0x94};  // 20 rows
  ch1.push_back(0xAC);  // 44 rows
  Start(Song(2, {{{0, 3}, TrackItems({{0, {0, 0, 0, 6, 6}}})},
                 {{1, 0}, TrackItems(notes)},
                 {{1, 1}, ch1}})
            .Build());
  auto writes = NextRow();  // position 0, row 0: the break to row 6 of position 1
  EXPECT_EQ(state.orderPos, 1);
  EXPECT_EQ(state.row, 6);
  // Row 6 falls in channel 0's run (rows 5..7): rows 6 and 7 still to pass.
  EXPECT_EQ(state.chanSkip[0], 0x82);
  EXPECT_EQ(state.chanSkip[1], 0x80 | 14);  // a run over rows 0..19: rows 6..19 to pass
  EXPECT_EQ(state.chanSkip[8], 0x80);       // after an event: nothing left, effects off
  EXPECT_TRUE(PitchesWritten(writes, 0).empty());
  writes = NextRow();
  EXPECT_EQ(LastRead(), std::make_pair(1, 6));
  EXPECT_TRUE(PitchesWritten(writes, 0).empty());  // row 6 is empty on channel 0
  NextRow();
  writes = NextRow();
  EXPECT_EQ(LastRead(), std::make_pair(1, 8));
  EXPECT_EQ(PitchesWritten(writes, 0), (std::vector<int>{NoteToPitchOf(12, 2)}));
}

TEST_F(SequencerTest, NoTickEffectsOnTheRestOfTheRowThatJumpedToARow) {
  // Channel 0 slides on row 0 of position 0, channel 1 breaks to row 1.
  Start(Song(2, {{{0, 0}, TrackItems({{0, {1, 4, 1, 1, 5}}})},
                 {{0, 1}, TrackItems({{0, {0, 0, 0, 6, 1}}})}})
            .Build());
  NextRow();
  auto writes = NextRow();  // five effect ticks, then the row tick of position 1, row 1
  EXPECT_TRUE(PitchesWritten(writes, 0).empty());
  EXPECT_EQ(LastRead(), std::make_pair(1, 1));
}

TEST_F(SequencerTest, JumpToRowZeroLeavesTickEffectsOnUntilTheNextRow) {
  Start(Song(2, {{{0, 0}, TrackItems({{0, {1, 4, 1, 1, 5}}})},
                 {{0, 1}, TrackItems({{0, {0, 0, 0, 5, 1}}})}})
            .Build());
  NextRow();
  auto writes = NextRow();
  EXPECT_EQ(PitchesWritten(writes, 0).size(), 5u);
  EXPECT_EQ(LastRead(), std::make_pair(1, 0));
}

}  // namespace
}  // namespace music_test
