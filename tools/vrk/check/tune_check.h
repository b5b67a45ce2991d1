// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// A tune checked by numbers: it plays through the same player and machine as the reader, and the
// register writes are played again into one chip per channel, each with the other eight
// channels keyed off, for the channels' own levels. Loudness is BS.1770 (libebur128). Every
// sound is measured as it is rendered, a second at a time, so a long render needs no more
// memory than the write log and a few numbers a millisecond.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tunecheck {

inline constexpr int kChannels = 9;
inline constexpr double kMaxSeconds = 3600;

struct CheckOptions {
  double seconds = 240;         // length of the render
  double longNoteLimit = 20;    // a note that sounds longer than this is reported
  double audibleBelowMix = 30;  // dB under the mix's loudness where a channel counts as silent
  double cutDrop = 20;          // dB: a fall this deep across the loop seam is a cut
  double dropoutBelow = 20;     // LU under the integrated loudness where the mix has dropped out
  double heardWithin = 15;      // LU: a note this close to the mix (K-weighted) is heard
  int leadChannel = 0;          // 1..9: measure how often the accompaniment masks it; 0 = no
  bool channels = true;         // false: the mix alone (no channel levels, notes or cuts)
};

// A pitch as the chip plays it: F-number and block, with the nearest equal-tempered note.
struct Pitch {
  std::uint16_t fnum = 0;
  std::uint8_t block = 0;
  double hz = 0;
  std::string note;   // "A-5"
  double cents = 0;   // off the nearest note (A-4 = 440 Hz)
};
Pitch PitchOf(std::uint16_t fnum, std::uint8_t block);

// One key-on of a channel up to the next key-on or key-off of that channel, while it is heard.
struct Note {
  int channel = 0;        // 1..9
  double start = 0;       // seconds
  double heardFor = 0;    // from the key-on to the last moment it is audible, inside the note
  double belowMix = 0;    // dB under the mix while it is heard
  Pitch first;            // at the key-on
  Pitch last;             // the last pitch it reaches
};

struct ChannelLevel {
  double loudness = 0;  // LUFS of the channel alone; -infinity when silent
  double peak = 0;      // dBFS
  int notes = 0;        // key-ons that make a sound
  int heardNotes = 0;   // of those, the ones within heardWithin LU of the mix while they sound

  // Share of its sounding notes that are heard; 1 for a channel that plays none.
  double HeardShare() const { return notes == 0 ? 1 : double(heardNotes) / notes; }
};

// A channel (or the mix, channel 0) whose level falls across the loop seam.
struct SeamCut {
  int channel = 0;
  double beforeDb = 0;  // dBFS in the 15 ms before the jump
  double afterDb = 0;   // dBFS from 5 to 20 ms after it
};

// The longest stretch in which the mix's momentary loudness (400 ms) stays under the bar.
struct Dropout {
  double start = 0;    // seconds
  double seconds = 0;  // 0: the mix never falls under the bar
  double lowest = 0;   // LU under the integrated loudness at its deepest
};

// How much of the render is new: its 16-row bars (a pattern's rows 0-15, 16-31, ...; shorter
// where a jump cuts one), told apart by the chip writes they make, offsets and values.
struct Repetition {
  int bars = 0;                 // whole bars played; -1: the patterns could not be read back
  int distinctBars = 0;         // bars whose writes had not been heard before
  double newSeconds = 0;        // the time those first hearings take
  int mostBarPlays = 0;         // plays of the most repeated bar
  int mostPatternPlays = 0;     // plays of the most played pattern (entries of its order positions)
  int mostPlayedPattern = 0;
};

struct Report {
  double seconds = 0;
  double loudness = 0;     // integrated, LUFS
  double truePeak = 0;     // dBTP
  int samplePeak = 0;      // of 32767
  double rms = 0;          // dBFS, with the DC offset taken out first
  double dc = 0;           // dBFS: the mean of the render, the offset the RMS leaves out
  bool looped = false;     // a row already played was reached again inside the render
  double loopFrom = 0;     // seconds: when the repeated row first played
  double loopAt = 0;       // seconds: when the song came back to it (the seam)
  int loopPosition = 0;    // the order position and row the song comes back to
  int loopRow = 0;
  std::array<ChannelLevel, kChannels> channels{};
  std::vector<Note> longNotes;  // heard longer than the limit, in time order
  std::vector<SeamCut> cuts;
  Dropout dropout;
  Repetition repetition;
  double leadMasked = -1;  // share (0..1) of the lead's frames the others mask; -1 not measured

  double LoopLength() const { return loopAt - loopFrom; }
};

// Plays the module from its start for options.seconds and measures it.
Report CheckModule(std::span<const std::uint8_t> module, const CheckOptions& options);

}  // namespace tunecheck
