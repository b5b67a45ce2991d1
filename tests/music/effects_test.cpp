// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The effect commands, with the examples they are known by: slides to the limits, arpeggio steps,
// tone portamento, speed and tempo, volume sub-commands, the depth bits of BDh.
#include "music_fixture.h"

namespace music_test {
namespace {

// One pattern; channel 0 plays the given rows, channels 1..8 an empty track.
Bytes ChannelZero(const std::map<int, Event>& rows) {
  ModuleBuilder b;
  b.instruments[0] = TestInstrument();
  b.patterns = {{0, 1, 1, 1, 1, 1, 1, 1, 1}};
  b.Track(0, TrackItems(rows));
  b.Track(1, {0xC0});
  return b.Build();
}

class EffectsTest : public PlayerFixture {
 protected:
  // Channel 0 sounding note/octave at the given pitch offset.
  void Sounding(std::uint8_t note, std::uint8_t octave, int slideOffset) {
    Start(ChannelZero({}));
    state.chan[0].note = note;
    state.chan[0].octave = octave;
    state.chan[0].slideOffset = static_cast<std::int16_t>(slideOffset);
  }
  std::vector<int> Repeat(vornakle::EffectOperation op, std::uint8_t param, int times) {
    recorder->Clear();
    for (int i = 0; i < times; ++i) op(0, param, View(), state);
    return PitchesWritten(Writes(), 0);
  }
  // Plays rows up to and including the row tick of `row`, then its effect ticks; returns the
  // pitches written to channel 0 from that row tick on.
  std::vector<int> PlayRow(int row) {
    Ticks(6 + 6 * row - 1);
    recorder->Clear();
    Ticks(state.speed);
    return PitchesWritten(Writes(), 0);
  }
};

TEST_F(EffectsTest, SlideUpStopsAtTheTop) {
  Sounding(1, 7, 191);  // 2409 + 191 = 2600
  EXPECT_EQ(Repeat(&vornakle::SlideUp, 50, 4), (std::vector<int>{2650, 2700, 2713, 2713}));
  EXPECT_EQ(state.chan[0].slideOffset, 2713 - 2409);
}

TEST_F(EffectsTest, SlideDownStopsAtZeroAndAnotherRowSlidesBackUp) {
  Sounding(12, 0, -275);  // 305 - 275 = 30
  EXPECT_EQ(Repeat(&vornakle::SlideDown, 20, 3), (std::vector<int>{10, 0, 0}));
  EXPECT_EQ(state.chan[0].slideOffset, -305);
  EXPECT_EQ(Repeat(&vornakle::SlideUp, 20, 1), (std::vector<int>{20}));
}

TEST_F(EffectsTest, SlideOnANoteStartIsCountedButFirstHeardAtTwiceTheStep) {
  Start(ChannelZero({{0, {1, 3, 1, 1, 10}}}));
  const int base = NoteToPitchOf(1, 3);
  EXPECT_EQ(PlayRow(0), (std::vector<int>{base + 10, base, base + 20, base + 30, base + 40,
                                          base + 50, base + 60}));
}

TEST_F(EffectsTest, ArpeggioCyclesNoteTensOnes) {
  Start(ChannelZero({{0, {10, 3, 1, 0, 47}}}));
  // The key-on at A3, then five effect ticks: A3, C#4, E4, A3, C#4.
  EXPECT_EQ(PlayRow(0), (std::vector<int>{1267, 1267, 1397, 1466, 1267, 1397}));
}

TEST_F(EffectsTest, ArpeggioAtSpeedThreePlaysNoteAndTens) {
  Start(ChannelZero({{0, {0, 0, 0, 7, 3}}, {1, {10, 3, 1, 0, 47}}, {2, {0, 0, 0, 0, 47}}}));
  Ticks(6 + 3 - 1);
  recorder->Clear();
  Ticks(3);
  EXPECT_EQ(PitchesWritten(Writes(), 0), (std::vector<int>{1267, 1267, 1397}));
  recorder->Clear();
  Ticks(3);  // a new row with command 0 starts the cycle again
  EXPECT_EQ(PitchesWritten(Writes(), 0), (std::vector<int>{1267, 1397}));
}

TEST_F(EffectsTest, ArpeggioPastTheTopPlaysTheHighestNote) {
  Start(ChannelZero({{0, {12, 7, 1, 0, 10}}}));
  EXPECT_EQ(PlayRow(0), (std::vector<int>(6, 2713)));
}

TEST_F(EffectsTest, ArpeggioCarriesIntoTheNextOctaveAndKeepsTheSlide) {
  Sounding(11, 2, 3);
  state.chan[0].arpPhase = 1;
  // 11 + 4 = 15: note 3 of octave 3, plus the slide offset.
  EXPECT_EQ(Repeat(&vornakle::ArpeggioStep, 42, 2),
            (std::vector<int>{NoteToPitchOf(3, 3) + 3, NoteToPitchOf(1, 3) + 3}));
  EXPECT_EQ(state.chan[0].arpPhase, 0);
}

TEST_F(EffectsTest, ArpeggioZeroLeavesThePitchAlone) {
  Start(ChannelZero({{0, {10, 3, 1, 0, 0}}}));
  EXPECT_EQ(PlayRow(0), (std::vector<int>{1267}));  // only the key-on
}

TEST_F(EffectsTest, PortamentoUpReachesTheTargetAndStaysThere) {
  Sounding(1, 2, 1000 - NoteToPitchOf(1, 2));
  state.chan[0].portaTarget = 1100;
  state.chan[0].portaSpeed = 30;
  EXPECT_EQ(Repeat(&vornakle::PortaStep, 0, 5), (std::vector<int>{1030, 1060, 1090, 1100, 1100}));
}

TEST_F(EffectsTest, PortamentoDownStopsAtTheTarget) {
  Sounding(1, 0, 39);  // 40
  state.chan[0].portaTarget = 1;
  state.chan[0].portaSpeed = 100;
  EXPECT_EQ(Repeat(&vornakle::PortaStep, 100, 3), (std::vector<int>{1, 1, 1}));
}

TEST_F(EffectsTest, PortamentoWithParameterZeroUsesTheLastNonZeroParameter) {
  Start(ChannelZero({{0, {1, 4, 1, 1, 12}}, {1, {10, 4, 0, 8, 0}}}));
  const int start = NoteToPitchOf(1, 4) + 12 * 6;  // after row 0's six slide steps
  const std::vector<int> pitches = PlayRow(1);
  ASSERT_EQ(pitches.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pitches[i], start + 12 * (i + 1)) << i;
}

TEST_F(EffectsTest, PortamentoWithoutNoteStepsTowardTheTargetAlreadySet) {
  // Row 1 sets the target 20 positions up with step 1; row 2 has no note and no parameter.
  Start(ChannelZero({{0, {1, 4, 1, 0, 0}}, {1, {2, 4, 0, 8, 1}}, {2, {0, 0, 0, 8, 0}}}));
  const int base = NoteToPitchOf(1, 4);
  ASSERT_EQ(PlayRow(1), (std::vector<int>{base + 1, base + 2, base + 3, base + 4, base + 5,
                                          base + 6}));
  recorder->Clear();
  Ticks(6);
  // Nothing on the row tick; the effect ticks go on toward the target.
  EXPECT_EQ(PitchesWritten(Writes(), 0),
            (std::vector<int>{base + 7, base + 8, base + 9, base + 10, base + 11}));
}

TEST_F(EffectsTest, SpeedAndTempo) {
  struct Case {
    std::uint8_t param;
    int speed;                         // speed and tickCount after the row tick
    std::vector<std::uint8_t> timer;   // written to 40h
  };
  const std::vector<Case> cases = {
      {0, 6, {0xFF, 0xFF}},  {1, 1, {}},  {6, 6, {}},  {31, 31, {}},
      {32, 6, {0xA6, 0x91}},  // 37286
      {50, 6, {0x37, 0x5D}},  // 23863
      {127, 6, {0xB3, 0x24}},  // 9395
  };
  for (const Case& c : cases) {
    for (std::uint8_t mode = 0; mode <= 1; ++mode) {
      Start(ChannelZero({{0, {0, 0, 0, 7, c.param}}}), mode);
      Ticks(6);
      EXPECT_EQ(state.speed, c.speed) << int(c.param);
      EXPECT_EQ(state.tickCount, c.speed) << int(c.param);
      // Without the timer hook only the 18.2 Hz count of parameter 0 is written.
      const auto expected = mode == 1 && c.param >= 32 ? std::vector<std::uint8_t>{} : c.timer;
      EXPECT_EQ(recorder->Writes(pc::kPortPitCounter0), expected)
          << int(c.param) << " mode " << int(mode);
      vornakle::PlayerStop();
    }
  }
}

TEST_F(EffectsTest, SpeedTakesHoldOnTheCurrentRow) {
  Start(ChannelZero({{0, {0, 0, 0, 7, 2}}, {1, {1, 2, 1, 0, 0}}}));
  Ticks(6);
  recorder->Clear();
  Ticks(1);
  EXPECT_TRUE(PitchesWritten(Writes(), 0).empty());
  Ticks(1);  // row 1 after two ticks in all
  EXPECT_EQ(PitchesWritten(Writes(), 0), (std::vector<int>{NoteToPitchOf(1, 2)}));
}

class VolumeTest : public EffectsTest {
 protected:
  // A note, then volume v on row 1, then the command under test on row 2; the volume after each
  // of row 2's ticks.
  std::vector<int> VolumesOnRow2(std::uint8_t volume, Event command) {
    Start(ChannelZero({{0, {1, 2, 1, 0, 0}}, {1, {0, 0, 0, 4, volume}}, {2, command}}));
    Ticks(6 * 3 - 1);
    std::vector<int> volumes;
    for (int i = 0; i < 6; ++i) {
      Ticks(1);
      volumes.push_back(state.chan[0].volume);
    }
    return volumes;
  }
};

TEST_F(VolumeTest, SubCommandsTwoAndThreeActEveryTickFourAndFiveOnce) {
  EXPECT_EQ(VolumesOnRow2(20, {0, 0, 0, 9, 25}), (std::vector<int>{25, 30, 35, 40, 45, 50}));
  EXPECT_EQ(VolumesOnRow2(50, {0, 0, 0, 9, 25}), (std::vector<int>{55, 60, 63, 63, 63, 63}));
  EXPECT_EQ(VolumesOnRow2(20, {0, 0, 0, 9, 45}), (std::vector<int>(6, 25)));
  EXPECT_EQ(VolumesOnRow2(2, {0, 0, 0, 9, 31}), (std::vector<int>{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(VolumesOnRow2(20, {0, 0, 0, 9, 57}), (std::vector<int>(6, 13)));
  EXPECT_EQ(VolumesOnRow2(20, {0, 0, 0, 9, 69}), (std::vector<int>(6, 20)));
  EXPECT_EQ(VolumesOnRow2(20, {0, 0, 0, 9, 99}), (std::vector<int>(6, 20)));
}

TEST_F(VolumeTest, VolumeChangesReachTheCarrier) {
  Start(ChannelZero({{0, {1, 2, 1, 0, 0}}, {1, {0, 0, 0, 4, 16}}}));
  Ticks(6);
  recorder->Clear();
  Ticks(6);
  // Channel 0's carrier is 23h; level 8 + 33 for volume 16, written by the levels rewrite of an
  // event without note (at volume 63) and then by SetVolume.
  EXPECT_EQ(ValuesOf(Writes(), 0x43), (std::vector<std::uint8_t>{8, 41}));
}

TEST_F(VolumeTest, SetVolumeIsNotLimited) {
  VolumesOnRow2(100, {0, 0, 0, 9, 35});
  EXPECT_EQ(state.chan[0].volume, 100 - 6 * 5);
}

TEST_F(EffectsTest, DepthBitsOfBDhKeepEachOther) {
  Start(ChannelZero({{0, {0, 0, 0, 9, 1}},
                     {1, {0, 0, 0, 9, 11}},
                     {2, {0, 0, 0, 9, 0}},
                     {3, {0, 0, 0, 9, 10}},
                     {4, {0, 0, 0, 9, 19}},
                     {5, {0, 0, 0, 9, 5}}}));
  Ticks(6 * 6);
  EXPECT_EQ(ValuesOf(Writes(), 0xBD), (std::vector<std::uint8_t>{0x80, 0xC0, 0x40, 0x00, 0x40,
                                                                  0xC0}));
}

TEST_F(EffectsTest, DepthFlagsOutliveTheTuneWhileTheChipForgetsThem) {
  Start(ChannelZero({{0, {0, 0, 0, 9, 3}}}));
  Ticks(6);
  vornakle::PlayerStop();
  EXPECT_EQ(vornakle::depthFlags, 0x80);
  Start(ChannelZero({{0, {0, 0, 0, 9, 12}}}));
  EXPECT_EQ(vornakle::depthFlags, 0x80);
  Ticks(6);
  EXPECT_EQ(ValuesOf(Writes(), 0xBD), (std::vector<std::uint8_t>{0xC0}));
}

TEST_F(EffectsTest, CommandThreeWithoutNoteAndCommandsTenToFifteenChangeNothingAudible) {
  for (int c : {3, 10, 11, 12, 13, 14, 15}) {
    const auto command = static_cast<std::uint8_t>(c);
    Start(ChannelZero({{0, {1, 2, 1, 0, 0}}, {1, {0, 0, 0, command, 55}}}));
    Ticks(6);
    recorder->Clear();
    Ticks(12);
    // Only the levels rewrite of the event without note, unchanged.
    EXPECT_EQ(Writes(), (std::vector<OplWrite>{{0x43, 8}, {0x40, 0x10}})) << int(command);
    EXPECT_EQ(state.carLevel[0], 8);
    EXPECT_EQ(state.chan[0].command, command);
  }
}

}  // namespace
}  // namespace music_test
