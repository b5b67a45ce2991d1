// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The tune checks on tunes written for each fault: a held note that never ends, one that a
// volume 0 ends, a volume drop at the loop seam, the loop found where the jump goes back, a
// silence in the middle, a channel nobody hears, and a tune that plays the same bars again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "compiler.h"
#include "support/run.h"
#include "support/scratch.h"
#include "tune_check.h"

namespace {

// A row line with the cell for channel 1 and the other eight empty.
std::string Row(int row, const std::string& cell) {
  char number[8];
  std::snprintf(number, sizeof number, "%02d", row);
  std::string line = std::string(number) + " | " + cell;
  for (int ch = 2; ch <= 9; ++ch) line += " | ...";
  return line + "\n";
}

// A row line with cells for channels 1 and 2 and the other seven empty.
std::string Row2(int row, const std::string& first, const std::string& second) {
  std::string line = Row(row, first);
  return line.replace(line.find("| ...", 5), 5, "| " + second);
}

// Instrument 1 an organ at full level, instrument 2 the same 50 dB down.
const char* const kInstruments =
    "instrument 1 \"Organ\" connection=fm\n"
    "  modulator mult=1 tl=40 ar=15 dr=0 sl=0 rr=5 egt=1\n"
    "  carrier   mult=1 tl=0 ar=15 dr=0 sl=0 rr=5 egt=1\n"
    "instrument 2 \"Far organ\" connection=fm\n"
    "  modulator mult=1 tl=40 ar=15 dr=0 sl=0 rr=5 egt=1\n"
    "  carrier   mult=1 tl=63 ar=15 dr=0 sl=0 rr=5 egt=1\n";

// One pattern of 64 rows at speed 31 and 32 ticks a second (0.97 s a row, 62 s a pattern) that
// jumps back to itself; `rows` adds row lines for channel 1 (the rest of the row is empty).
std::string Tune(const std::string& rows, const std::string& speed = "speed 31\ntempo 32\n") {
  return speed + kInstruments + "order 0\npattern 0\n" + rows +
         "63 | ... | ... | ... | ... | ... | ... | ... | ... | ... .. 5000\n";
}

std::vector<std::uint8_t> Compile(const std::string& source) {
  std::vector<std::uint8_t> module;
  std::string error;
  EXPECT_TRUE(tune::CompileTune(source, "fixture.tune", 0, module, error)) << error;
  return module;
}

tunecheck::Report Check(const std::string& rows, double seconds = 70) {
  tunecheck::CheckOptions options;
  options.seconds = seconds;
  return tunecheck::CheckModule(Compile(Tune(rows)), options);
}

constexpr double kRowSeconds = 31.0 / 32;

TEST(TuneCheck, FindsTheLoopWhereTheJumpComesBackToAPlayedRow) {
  const tunecheck::Report r = Check(Row(0, "A-4 01 ...."));
  ASSERT_TRUE(r.looped);
  EXPECT_EQ(r.loopPosition, 0);
  EXPECT_EQ(r.loopRow, 0);
  EXPECT_NEAR(r.LoopLength(), 64 * kRowSeconds, 0.05);
  EXPECT_TRUE(std::isfinite(r.loudness));
  EXPECT_TRUE(std::isfinite(r.channels[0].loudness));
  EXPECT_FALSE(std::isfinite(r.channels[1].loudness)) << "channel 2 plays nothing";
  EXPECT_LT(r.samplePeak, 32767);
}

TEST(TuneCheck, ANoteHeldOverTheLimitIsReportedWithItsPitch) {
  const tunecheck::Report r = Check(Row(0, "A-4 01 ...."));
  ASSERT_FALSE(r.longNotes.empty());
  const tunecheck::Note& note = r.longNotes.front();
  EXPECT_EQ(note.channel, 1);
  EXPECT_NEAR(note.start, 0, 1.0);  // the first row comes with the sixth tick
  EXPECT_NEAR(note.heardFor, 64 * kRowSeconds, 0.1) << "heard up to the key-on at the seam";
  EXPECT_EQ(note.first.note, "A-4");
  EXPECT_LT(std::fabs(note.first.cents), 15);
  EXPECT_NEAR(note.belowMix, 0, 0.5) << "the only sound";
}

TEST(TuneCheck, NotesThatEndOrChangeInTimeAreNotLong) {
  struct Case {
    const char* what;
    std::string rows;
  };
  const Case cases[] = {
      {"volume 0 after 10 rows",
       Row(0, "A-4 01 ....") + Row(10, "... .. 4000")},
      {"a new note every 16 rows",
       Row(0, "A-4 01 ....") + Row(16, "C-5 01 ....") + Row(32, "E-5 01 ....") +
       Row(48, "A-4 01 ....")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Check(c.rows).longNotes.empty());
  }
}

TEST(TuneCheck, AVolumeDropAtTheSeamIsACutOfTheChannelAndTheMix) {
  // Loud up to the jump, then volume 8 on the loop's first row.
  const tunecheck::Report cut =
      Check(Row(0, "A-4 01 4008") + Row(1, "... .. 4063"));
  ASSERT_EQ(cut.cuts.size(), 2u);
  EXPECT_EQ(cut.cuts[0].channel, 0);
  EXPECT_EQ(cut.cuts[1].channel, 1);
  EXPECT_GT(cut.cuts[1].beforeDb - cut.cuts[1].afterDb, 20);

  // Faded out before the jump: nothing to cut.
  const tunecheck::Report faded =
      Check(Row(0, "A-4 01 4008") + Row(1, "... .. 4063") + Row(60, "... .. 4000"));
  EXPECT_TRUE(faded.cuts.empty());
}

TEST(TuneCheck, ASilenceInTheMiddleIsADropout) {
  // Volume 0 from row 10 to row 14: about 3.9 s without sound, the last 0.4 s of which the
  // momentary loudness still hears the note before it.
  const tunecheck::Report gap = Check(Row(0, "A-4 01 ....") + Row(10, "... .. 4000") + Row(14, "... .. 4063"));
  EXPECT_GT(gap.dropout.seconds, 3.0);
  EXPECT_LT(gap.dropout.seconds, 4.2);
  EXPECT_NEAR(gap.dropout.start, 10 * kRowSeconds + 0.4, 0.3);
  EXPECT_EQ(Check(Row(0, "A-4 01 ....")).dropout.seconds, 0) << "a note held throughout";
}

TEST(TuneCheck, ANoteFarUnderTheMixIsNotHeard) {
  struct Case {
    const char* what;
    std::string second;  // channel 2's cell under channel 1's loud A-4
    double heardShare;
  };
  const Case cases[] = {
      {"the same organ a fifth up", "E-5 01 ....", 1},
      {"the organ 50 dB down", "E-5 02 ....", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tunecheck::Report r = Check(Row2(0, "A-4 01 ....", c.second) + Row2(16, "... .. 4000", "... .. 4000"));
    EXPECT_EQ(r.channels[1].notes, 2) << "its note, and again after the jump back";
    EXPECT_EQ(r.channels[1].HeardShare(), c.heardShare);
    EXPECT_EQ(r.channels[2].notes, 0) << "channel 3 plays nothing";
  }
}

TEST(TuneCheck, BarsPlayedAgainAreNotNew) {
  // Speed 3 at 50 ticks a second: 60 ms a row, a pattern every 3.84 s. Its first three bars are
  // the same (a note on their first row), the fourth holds the jump back.
  const std::string rows = Row(0, "A-4 01 ....") + Row(16, "A-4 01 ....") + Row(32, "A-4 01 ....") +
                           Row(48, "A-4 01 ....");
  tunecheck::CheckOptions options;
  options.seconds = 20;
  options.channels = false;
  const tunecheck::Report r = tunecheck::CheckModule(Compile(Tune(rows, "speed 3\ntempo 50\n")), options);
  EXPECT_EQ(r.repetition.distinctBars, 2);
  EXPECT_EQ(r.repetition.mostPatternPlays, 6) << "5.2 plays in 20 s, the last one begun";
  EXPECT_EQ(r.repetition.bars, 20) << "five whole plays of four bars; the sixth is cut";
  EXPECT_NEAR(r.repetition.newSeconds, 2 * 16 * 0.06, 0.01);
  EXPECT_EQ(r.repetition.mostBarPlays, 15);
}

TEST(TuneCheck, PitchNamesAndCents) {
  // A-4 in the player's table: F-number 577 in block 4 is 437.5 Hz, 10 cents flat.
  const tunecheck::Pitch a = tunecheck::PitchOf(577, 4);
  EXPECT_EQ(a.note, "A-4");
  EXPECT_NEAR(a.cents, -10, 1);
  const tunecheck::Pitch c = tunecheck::PitchOf(0x158, 3);  // about 130 Hz
  EXPECT_EQ(c.note, "C-3");
  EXPECT_EQ(tunecheck::PitchOf(0, 0).note, "---");
}

// vrk check-tune as a user runs it: exit code 0 within the limits, 3 with a limit broken.
TEST(TuneCheck, CommandEndsWithThreeWhenALimitIsBroken) {
  const testsupport::ScratchDir dir;
  auto run = [&dir](const std::string& rows, const std::string& args, std::string& out) {
    dir.Write("fixture.tune", Tune(rows));
    const testsupport::Ran ran = testsupport::Run({.program = VRK_PATH,
                                                   .arguments = "check-tune " + dir.Path("fixture.tune") + " " + args,
                                                   .errorsToOutput = true});
    out = ran.out;
    return ran.exitCode;
  };
  // The fixture is one sparse pattern: its few bars and its silence after row 16 are let pass
  // unless a case asks otherwise.
  const auto args = [](const std::string& minBars, const std::string& maxPlays, const std::string& dropout) {
    return "--seconds 70 --min-bars " + minBars + " --max-plays " + maxPlays + " --dropout-limit " + dropout;
  };
  const std::string ended = Row(0, "A-4 01 ....") + Row(16, "... .. 4000");
  std::string out;
  EXPECT_EQ(run(Row(0, "A-4 01 ...."), args("0", "12", "60"), out), 3) << out;
  EXPECT_NE(out.find("channel 1 at 0.2 s: A-4"), std::string::npos) << out;
  EXPECT_NE(out.find("limit(s) broken"), std::string::npos) << out;
  EXPECT_EQ(run(ended, args("0", "12", "60"), out), 0) << out;
  EXPECT_NE(out.find("within the limits"), std::string::npos) << out;
  EXPECT_EQ(run(ended, args("0", "12", "60") + " --min-loop 65", out), 3) << out;
  // The fixture's four bars, two plays of its pattern and 46 s of silence, each over a limit.
  EXPECT_EQ(run(ended, args("5", "12", "60"), out), 3) << out;
  EXPECT_EQ(run(ended, args("0", "1", "60"), out), 3) << out;
  EXPECT_EQ(run(ended, args("0", "12", "40"), out), 3) << out;
  EXPECT_NE(out.find("dropout    46"), std::string::npos) << out;
}

}  // namespace
