// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Instruments, levels and pitch: the pitch scale and its clamps, the level rule, command 3's
// digits, and the 16 writes of a note start.
#include "music_fixture.h"

namespace music_test {
namespace {

using vornakle::NoteToPitch;
using vornakle::PitchToFnum;

// An octave spans 344 steps, one per F-number from 342 to 685: pitch = 344 * octave + F-number -
// 342. Note 10 in octave 4 gives 1376 + 577 - 342 = 1611.
TEST(NoteToPitch, NotesLieOnTheLinearScale) {
  EXPECT_EQ(NoteToPitch(1, 0), 1);
  EXPECT_EQ(NoteToPitch(10, 4), 1611);
  EXPECT_EQ(NoteToPitch(12, 7), 2713);
  // Every note converts back to its own table F-number in its octave's block.
  for (std::uint8_t octave = 0; octave < 8; ++octave) {
    for (std::uint8_t note = 1; note <= 12; ++note) {
      // The round trip catches a pitch that lands in a neighbouring block as well as a wrong
      // F-number.
      const auto f = PitchToFnum(static_cast<std::int16_t>(NoteToPitch(note, octave)));
      EXPECT_EQ(f.fnum, vornakle::fnumTable[note - 1]);
      EXPECT_EQ(f.block, octave);
    }
  }
}

using PitchTest = PlayerFixture;

// Pitches outside 0..2713 are held at the nearer end, the top being note 12 of octave 7. B7h
// carries key-on 20h, the block in bits 2 to 4 and the F-number's top two bits: 1611 is F-number
// 241h in block 4, so 41h goes to A7h and 20h + 10h + 2 = 32h to B7h.
TEST_F(PitchTest, ChannelPitchWritesClampedFnumAndBlockWithKeyOn) {
  struct Case {
    int pitch;
    std::uint8_t a0;
    std::uint8_t b0;
  };
  // 343 and 344 straddle an octave: F-number 2ADh in block 0, then 156h in block 1.
  const Case cases[] = {
      {-5, 0x56, 0x21},    {-32768, 0x56, 0x21}, {0, 0x56, 0x21},     {343, 0xAD, 0x22},
      {344, 0x56, 0x25},   {2712, 0x86, 0x3E},   {2713, 0x87, 0x3E},  {2714, 0x87, 0x3E},
      {32767, 0x87, 0x3E}, {1611, 0x41, 0x32},
  };
  for (const Case& c : cases) {
    recorder->Clear();
    vornakle::SetChannelPitch(7, static_cast<std::int16_t>(c.pitch));
    EXPECT_EQ(Writes(), (std::vector<OplWrite>{{0xA7, c.a0}, {0xB7, c.b0}})) << c.pitch;
  }
}

class LevelsTest : public PlayerFixture {
 protected:
  static constexpr int kCh = 4;            // modulator 29h: levels at 49h and 4Ch
  static constexpr std::uint8_t kMod = 0x49;
  static constexpr std::uint8_t kCar = 0x4C;

  void Use(std::array<std::uint8_t, 11> instrument) {
    ModuleBuilder b;
    b.instruments[2] = instrument;
    Start(b.Build());
    // Instrument numbers count from 1, so 3 selects slot 2 filled above.
    state.chan[kCh].instrument = 3;
  }
  std::vector<OplWrite> Update(std::uint8_t volume, std::uint8_t carLevel, std::uint8_t modLevel) {
    state.chan[kCh].volume = volume;
    state.carLevel[kCh] = carLevel;
    state.modLevel[kCh] = modLevel;
    // Drops what Start and earlier calls wrote, leaving the writes of UpdateLevels alone.
    recorder->Clear();
    vornakle::UpdateLevels(View(), state, kCh);
    return Writes();
  }
};

TEST_F(LevelsTest, CarrierLevelIsLevelPlusVolumeAttenuationCapped) {
  Use(TestInstrument(0x10, 0x08, 0x00));
  struct Case {
    std::uint8_t volume;
    std::uint8_t carLevel;
    std::uint8_t written;
  };
  // Attenuation is not linear in volume: 48 adds 7, 32 adds 17, 16 adds 33. At volume 32, level 10
  // gives 27, while level 50 gives 67 and is capped at 63.
  const Case cases[] = {{63, 0, 0},  {0, 0, 63},   {0, 20, 63}, {32, 50, 63}, {32, 10, 27},
                        {48, 10, 17}, {16, 0, 33}, {1, 0, 60},  {63, 63, 63},
                        // command 4 may store volumes above 63: they sound as 63
                        {64, 5, 5},  {127, 5, 5}};
  for (const Case& c : cases) {
    auto writes = Update(c.volume, c.carLevel, 0);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], (OplWrite{kCar, c.written})) << int(c.volume) << "/" << int(c.carLevel);
    EXPECT_EQ(writes[1].reg, kMod);  // carrier first, then modulator
  }
}

// In FM the modulator shapes the timbre, so volume must leave it alone. With the connection bit
// set it is heard directly and is attenuated like the carrier.
TEST_F(LevelsTest, FmModulatorIgnoresVolumeAdditiveFollowsIt) {
  Use(TestInstrument(0xC5, 0x48, 0x00));  // FM, key-scale bits C0h on the modulator, 40h on carrier
  for (int volume : {63, 32, 0}) {
    // Level 12 replaces the 5 in the instrument's C5h; just the key-scale bits come from the
    // instrument.
    auto writes = Update(static_cast<std::uint8_t>(volume), 10, 12);
    EXPECT_EQ(writes[1], (OplWrite{kMod, 0xC0 | 12})) << int(volume);
    EXPECT_EQ(writes[0].value & 0xC0, 0x40);
  }
  Use(TestInstrument(0xC5, 0x48, 0x01));  // both operators sound
  EXPECT_EQ(Update(63, 10, 12)[1], (OplWrite{kMod, 0xC0 | 12}));
  // 12 + 17 for volume 32 gives 29.
  EXPECT_EQ(Update(32, 10, 12)[1], (OplWrite{kMod, 0xC0 | 29}));
  EXPECT_EQ(Update(0, 10, 12)[1], (OplWrite{kMod, 0xC0 | 63}));
}

TEST_F(LevelsTest, NoInstrumentWritesNothing) {
  Use(TestInstrument());
  state.chan[kCh].instrument = 0;
  EXPECT_TRUE(Update(10, 10, 10).empty());
}

class NoteStartTest : public PlayerFixture {
 protected:
  static constexpr int kCh = 5;  // modulator 2Ah, carrier 2Dh
  void SetUp() override {
    PlayerFixture::SetUp();
    ModuleBuilder b;
    b.instruments[0] = TestInstrument(0x52, 0x8C, 0x00);  // levels 18 and 12
    Start(b.Build());
  }
  // Fills in the event and channel state by hand, so ProgramInstrument runs without any track data
  // or ticks.
  std::vector<OplWrite> NoteStart(Event e) {
    state.event = {e.note, e.octave, e.instrument, e.command, e.param};
    state.chan[kCh].instrument = e.instrument;
    // Full volume adds no attenuation, so the level registers show the stored levels directly.
    state.chan[kCh].volume = 63;
    recorder->Clear();
    vornakle::ProgramInstrument(View(), state, kCh);
    return Writes();
  }
};

TEST_F(NoteStartTest, SixteenWritesInOrder) {
  const auto writes = NoteStart({10, 3, 1, 0, 0});  // A3: F-number 577 = 241h
  // The levels go out twice: raw instrument bytes first, then the computed ones. Key-off precedes
  // key-on because the chip restarts its envelopes on that transition. 2Eh is 20h + block 3 (0Ch)
  // + 2.
  const std::vector<OplWrite> expected = {
      {0x2A, 0x21}, {0x2D, 0x31}, {0x4A, 0x52}, {0x4D, 0x8C}, {0x6A, 0xF2}, {0x6D, 0xF4},
      {0x8A, 0x43}, {0x8D, 0x45}, {0xEA, 0x01}, {0xED, 0x02},
      {0x4D, 0x8C}, {0x4A, 0x52},                 // UpdateLevels: carrier then modulator
      {0xC5, 0x00},                               // feedback and connection
      {0xA5, 0x41}, {0xB5, 0x02}, {0xB5, 0x2E},   // F-number, key-off, key-on in block 3
  };
  EXPECT_EQ(writes, expected);
  EXPECT_EQ(state.modLevel[kCh], 18);
  EXPECT_EQ(state.carLevel[kCh], 12);
}

TEST_F(NoteStartTest, InstrumentZeroWritesNothing) {
  EXPECT_TRUE(NoteStart({10, 3, 0, 0, 0}).empty());
}

// The tens digit sets the carrier and the units digit the modulator, as (7 * digit) XOR 63; a zero
// digit keeps the instrument's level. 35 gives 21 XOR 63 = 42 and 35 XOR 63 = 28.
TEST_F(NoteStartTest, CommandThreeDigitsSetLevels) {
  struct Case {
    std::uint8_t param;
    std::uint8_t carLevel;
    std::uint8_t modLevel;
  };
  const Case cases[] = {
      {35, 42, 28}, {30, 42, 18}, {5, 12, 28}, {90, 0, 18}, {0, 12, 18}, {99, 0, 0},
      // tens digits 10..12 store (7t) XOR 3Fh; the register takes its low six bits
      {100, 121, 18}, {110, 114, 18}, {127, 107, 14},
  };
  for (const Case& c : cases) {
    auto writes = NoteStart({1, 2, 1, 3, c.param});
    EXPECT_EQ(state.carLevel[kCh], c.carLevel) << int(c.param);
    EXPECT_EQ(state.modLevel[kCh], c.modLevel) << int(c.param);
    // Index 10 is the carrier write from UpdateLevels; 80h is the instrument's key-scale setting.
    // Parameter 100 stores 121, whose low six bits are 57, so B9h is written.
    EXPECT_EQ(writes[10], (OplWrite{0x4D, static_cast<std::uint8_t>(0x80 | (c.carLevel & 0x3F))}))
        << int(c.param);
  }
}

// Parameter 99 sets both levels to 0; the next start without command 3 must not inherit them.
TEST_F(NoteStartTest, LevelsComeFromTheInstrumentAgainAtEachNoteStart) {
  NoteStart({1, 2, 1, 3, 99});
  ASSERT_EQ(state.carLevel[kCh], 0);
  NoteStart({1, 2, 1, 0, 0});
  EXPECT_EQ(state.carLevel[kCh], 12);
  EXPECT_EQ(state.modLevel[kCh], 18);
}

}  // namespace
}  // namespace music_test
