// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The work area after InitPlayerState: cleared, speed and tickCount 6, and the track index.
#include <cstring>

#include "music_fixture.h"

namespace music_test {
namespace {

using vornakle::InitPlayerState;
using vornakle::Module;
using vornakle::PlayerState;

// The size is narrowed to 16 bits, so a module of 65536 bytes would be seen as empty; the modules
// built here stay far below that.
Module ViewOf(const Bytes& bytes) { return {bytes.data(), static_cast<std::uint16_t>(bytes.size())}; }

PlayerState Init(const Bytes& bytes) {
  PlayerState state;
  std::memset(&state, 0xA5, sizeof state);  // InitPlayerState must clear every byte itself
  InitPlayerState(ViewOf(bytes), state);
  return state;
}

TEST(InitPlayerState, ClearsEveryByteButSpeedAndTickCount) {
  // No records are added, so the track count is 0 and the track index has to stay zero like the
  // rest.
  ModuleBuilder b;
  PlayerState state = Init(b.Build());
  const auto* raw = reinterpret_cast<const std::uint8_t*>(&state);
  for (std::size_t i = 0; i < sizeof state; ++i) {
    // Raw offsets tie the test to the layout of PlayerState: moving a field ahead of these two
    // shifts them and fails here.
    if (i == 1181 || i == 1182) {
      EXPECT_EQ(raw[i], 6) << "offset " << i;
    } else {
      EXPECT_EQ(raw[i], 0) << "offset " << i;
    }
  }
}

TEST(InitPlayerState, OnePatternPutsTrackCountAt1090) {
  ModuleBuilder b;
  b.Track(5, {0xC0});
  b.Track(7, {0xC0});
  Bytes m = b.Build();
  // The 1072-byte header and one pattern of nine 2-byte track numbers end at 1090. This checks the
  // count's low byte.
  ASSERT_EQ(m[1090], 2);
  PlayerState state = Init(m);
  EXPECT_EQ(state.trackIndex[5], 1094);  // 1090 + count + number
  EXPECT_EQ(state.trackIndex[7], 1097);  // after the 3-byte record C0h
}

TEST(InitPlayerState, RecordSizesFollowTheRowsCovered) {
  struct Case {
    const char* name;
    Bytes items;
    int recordBytes;  // with its number
  };
  Bytes sixtyFourEvents;
  for (int i = 0; i < 64; ++i) {
    Bytes e = EventBytes({1, 4, 1, 0, 0});
    sixtyFourEvents.insert(sixtyFourEvents.end(), e.begin(), e.end());
  }
  // An item with the top bit set covers its low seven bits in rows, any other is a 3-byte event
  // for one row. A record ends with the item that reaches or passes row 64: BCh and 8Ah cover 60 +
  // 10 rows.
  const Case cases[] = {
      {"64 events", sixtyFourEvents, 194},
      {"one run of 64", {0xC0}, 3},
      {"one run of 127", {0xFF}, 3},
      {"60 rows then a run of 10", {0xBC, 0x8A}, 4},
      {"an event then 63 rows", {0x00, 0x10, 0x12, 0xBF}, 6},
  };
  for (const Case& c : cases) {
    ModuleBuilder b;
    b.lastPattern = 2;  // track table of 54 bytes, count at 1126
    b.Track(3, c.items);
    b.Track(4, {0xC0});
    PlayerState state = Init(b.Build());
    EXPECT_EQ(state.trackIndex[3], 1130) << c.name;
    // The first record starts at 1128, after the count. With 64 events it takes 2 + 64 * 3 = 194
    // bytes, so track 4's items start at 1128 + 194 + 2 = 1324.
    EXPECT_EQ(state.trackIndex[4], 1128 + c.recordBytes + 2) << c.name;
  }
}

TEST(InitPlayerState, LaterRecordOfTheSameNumberWinsAndMissingNumbersStayZero) {
  ModuleBuilder b;
  b.Track(9, {0xC0});
  b.Track(9, {0xC0});
  // 575 is the highest number the index holds.
  b.Track(575, {0xC0});
  PlayerState state = Init(b.Build());
  EXPECT_EQ(state.trackIndex[9], 1097);
  EXPECT_EQ(state.trackIndex[575], 1100);
  for (int n = 0; n < 575; ++n) {
    if (n != 9) {
      EXPECT_EQ(state.trackIndex[n], 0) << n;
    }
  }
}

TEST(InitPlayerState, TrackCountZeroIndexesNothingEvenWithRecordsBehind) {
  ModuleBuilder b;
  b.Track(1, {0xC0});
  // An explicit 0 replaces the builder's default, the number of records, while the record's bytes
  // are still written.
  b.trackCount = 0;
  PlayerState state = Init(b.Build());
  EXPECT_EQ(state.trackIndex[1], 0);
}

}  // namespace
}  // namespace music_test
