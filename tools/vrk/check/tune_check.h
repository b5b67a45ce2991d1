// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// A tune checked by numbers: it plays through the same player and machine as the reader, and the
// register writes are played again into one chip per channel, each with the other eight
// channels keyed off, for the channels' own levels. Loudness is BS.1770 (libebur128).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tunecheck {

inline constexpr int kChannels = 9;

struct CheckOptions {
  double seconds = 240;         // length of the render
  double longNoteLimit = 20;    // a note that sounds longer than this is reported
  double audibleBelowMix = 30;  // dB under the mix's loudness where a channel counts as silent
  double cutDrop = 20;          // dB: a fall this deep across the loop seam is a cut
  int leadChannel = 0;          // 1..9: measure how often the accompaniment masks it; 0 = no
  bool channels = true;         // false: the mix alone (no channel levels, long notes or cuts)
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
};

// A channel (or the mix, channel 0) whose level falls across the loop seam.
struct SeamCut {
  int channel = 0;
  double beforeDb = 0;  // dBFS in the 15 ms before the jump
  double afterDb = 0;   // dBFS from 5 to 20 ms after it
};

struct Report {
  double seconds = 0;
  double loudness = 0;     // integrated, LUFS
  double truePeak = 0;     // dBTP
  int samplePeak = 0;      // of 32767
  double rms = 0;          // dBFS
  bool looped = false;     // a row already played was reached again inside the render
  double loopFrom = 0;     // seconds: when the repeated row first played
  double loopAt = 0;       // seconds: when the song came back to it (the seam)
  int loopPosition = 0;    // the order position and row the song comes back to
  int loopRow = 0;
  std::array<ChannelLevel, kChannels> channels{};
  std::vector<Note> longNotes;  // heard longer than the limit, in time order
  std::vector<SeamCut> cuts;
  double leadMasked = -1;  // share (0..1) of the lead's frames the others mask; -1 not measured

  double LoopLength() const { return loopAt - loopFrom; }
};

// Plays the module from its start for options.seconds and measures it.
Report CheckModule(std::span<const std::uint8_t> module, const CheckOptions& options);

}  // namespace tunecheck
