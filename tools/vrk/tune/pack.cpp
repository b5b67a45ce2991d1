// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Packs a tune into module bytes (shared tracks, run items, signature, padding) and reads a
// module back into a tune.
#include <algorithm>
#include <cstring>
#include <map>

#include "model.h"
#include "platform/quote.h"

namespace tune {
namespace {

// Bytes 0-7 and 1062-1067 mark a module written by this compiler; the player reads neither.
constexpr char kSignature[] = "VRKTUNE1";
// Written at the start of the tune information, directly in front of the speed and tempo bytes.
// UnpackModule wants this mark and the one in bytes 0-7 before it reads the title or takes any
// cell out.
constexpr char kInfoSignature[] = "vrk00h";
constexpr std::size_t kTitleOffset = 8;
constexpr std::size_t kSpeedOffset = kTuneInfoOffset + 6;
constexpr std::size_t kTempoOffset = kTuneInfoOffset + 7;

std::string At(const std::string& fileName, SourcePos pos) {
  return platform::QuoteName(fileName) + ":" + std::to_string(std::max(pos.line, 1)) + ":" +
         std::to_string(std::max(pos.column, 1)) + ": ";
}

// Appends the low byte first, so 300 (012Ch) becomes 2Ch 01h. Get16 reads the same order.
void Put16(std::vector<std::uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Writes a command 7 into row 0 of one channel of the first pattern. A command the musician
// wrote there is never replaced; the same command 7 is accepted as it stands.
bool PlaceStartCommand(Pattern& pattern, int patternNumber, int channel, int value,
                       const char* what, const std::string& fileName, std::string& error) {
  Cell& cell = pattern.tracks[channel][0];
  // A cell with a note or an instrument but no command is free to take the command and keeps the
  // rest: with speed 4, "C-4 01 ...." becomes "C-4 01 7004". Command 0 with a parameter other than
  // 0 counts as the musician's own command and is refused.
  if (cell.present && (cell.command != 0 || cell.param != 0) &&
      !(cell.command == vornakle::kCommandSpeedOrTempo && cell.param == value)) {
    error = At(fileName, cell.pos) + "row 0 of channel " + std::to_string(channel + 1) +
            " in pattern " + std::to_string(patternNumber) + " holds command " +
            std::to_string(cell.command) + ", but the tune's " + what +
            " needs this cell for its command 7; move that command to another cell";
    return false;
  }
  cell.present = true;
  cell.command = vornakle::kCommandSpeedOrTempo;
  cell.param = static_cast<std::uint8_t>(value);
  return true;
}

// Does not check bounds: the caller must know that at + 1 lies inside the module.
std::uint16_t Get16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

// Two absent cells are equal whatever their other fields hold, and pos is never compared, so the
// same music written at different places in the source counts as the same.
bool SameEvent(const Cell& a, const Cell& b) {
  return a.present == b.present && (!a.present || (a.note == b.note && a.octave == b.octave &&
                                                   a.instrument == b.instrument &&
                                                   a.command == b.command && a.param == b.param));
}

// The event item's bit packing is the layout's own (module_layout.h).
std::array<std::uint8_t, 3> EncodeEvent(const Cell& cell) {
  return vornakle::PackEvent({cell.note, cell.octave, cell.instrument, cell.command, cell.param});
}

// Marks the cell present even when all three bytes are 0, because an event item takes up its row;
// empty rows come only from run items.
Cell DecodeEvent(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
  const vornakle::EventFields e = vornakle::UnpackEvent(b0, b1, b2);
  Cell cell;
  cell.present = true;
  cell.param = e.param;
  cell.command = e.command;
  cell.instrument = e.instrument;
  cell.octave = e.octave;
  cell.note = e.note;
  return cell;
}

// Empty rows are counted until an event or the end of the track closes the run. A run item is 80h
// plus the number of rows, at most 64, so a wholly empty track is the single byte C0h. An event in
// row 4 alone gives 84h, three event bytes, then BBh for the 59 rows left.
std::vector<std::uint8_t> PackTrack(const Track& track) {
  std::vector<std::uint8_t> items;
  int emptyRows = 0;
  for (const Cell& cell : track) {
    if (!cell.present) {
      ++emptyRows;
      continue;
    }
    if (emptyRows > 0) items.push_back(static_cast<std::uint8_t>(0x80 | emptyRows));
    emptyRows = 0;
    const auto event = EncodeEvent(cell);
    items.insert(items.end(), event.begin(), event.end());
  }
  if (emptyRows > 0) items.push_back(static_cast<std::uint8_t>(0x80 | emptyRows));
  return items;
}

// Checks the tune, puts speed and tempo into cells, packs each track once, then writes header,
// track table, record count and records in that order. module may already hold bytes when the size
// check fails, so a caller must use it only after true.
bool PackTune(const Tune& tune, const std::string& fileName, std::size_t exactSize,
              std::vector<std::uint8_t>& module, std::string& error) {
  if (tune.patterns.empty()) {
    error = At(fileName, {}) + "the tune has no pattern";
    return false;
  }
  if (tune.order.empty()) {
    error = At(fileName, tune.orderPos) + "the order list is empty";
    return false;
  }
  // This check also makes patterns[first] below a valid index, so it must stay in front of the
  // start commands.
  for (std::uint8_t entry : tune.order) {
    if (entry >= tune.patterns.size()) {
      error = At(fileName, tune.orderPos) + "the order list names pattern " +
              std::to_string(entry) + ", which the tune does not have";
      return false;
    }
  }

  // The start commands go into a copy because the tune is const. They must be placed before the
  // tracks are packed: they change the bytes of the first pattern's tracks, and with them which
  // tracks can share a record.
  std::vector<Pattern> patterns = tune.patterns;
  // The first pattern played, which need not be pattern 0. With the order 3 0 1 the start cells
  // are in pattern 3.
  const int first = tune.order[0];
  if (tune.speed != kStartSpeed &&
      !PlaceStartCommand(patterns[first], first, kSpeedChannel, tune.speed, "speed", fileName,
                         error))
    return false;
  if (tune.tempo != kStartTempo &&
      !PlaceStartCommand(patterns[first], first, kTempoChannel, tune.tempo, "tempo", fileName,
                         error))
    return false;

  // One record per distinct track, numbered in the order the patterns first use them.
  std::map<std::vector<std::uint8_t>, int> numbers;
  // Points at the keys inside numbers. Map nodes do not move when others are added, so the
  // pointers hold as long as the map does; a container that moves its elements would break them.
  std::vector<const std::vector<std::uint8_t>*> records;
  std::vector<int> trackTable;
  for (const Pattern& pattern : patterns) {
    for (const Track& track : pattern.tracks) {
      // The number offered is the next free one and is kept only if the packed bytes are new. A
      // tune of one pattern with nine empty channels gets one record, number 0, and nine table
      // entries of 0.
      auto [it, added] = numbers.emplace(PackTrack(track), static_cast<int>(records.size()));
      if (added) records.push_back(&it->first);
      trackTable.push_back(it->second);
    }
  }
  if (records.size() > kTrackNumbers) {
    error = At(fileName, {}) + "the tune has " + std::to_string(records.size()) +
            " different tracks; a module holds at most " + std::to_string(kTrackNumbers);
    return false;
  }

  // Everything in front of the track table starts as zeros, so short names, the title and unused
  // order positions need no padding of their own. The fixed offsets below must all lie inside this
  // block.
  module.assign(kTrackTableOffset, 0);
  std::memcpy(module.data(), kSignature, 8);
  std::memcpy(module.data() + kTitleOffset, tune.title.data(),
              std::min<std::size_t>(tune.title.size(), kTitleBytes));
  for (int k = 0; k < kInstrumentCount; ++k) {
    const Instrument& instrument = tune.instruments[k];
    std::uint8_t* record = module.data() + kInstrumentTableOffset + kInstrumentRecordSize * k;
    // A name of full width has no zero after it; the reader therefore stops at the width as well
    // as at a zero.
    std::memcpy(record, instrument.name.data(),
                std::min<std::size_t>(instrument.name.size(), kInstrumentNameSize));
    std::memcpy(record + kInstrumentNameSize, instrument.regs.data(), instrument.regs.size());
  }
  module[kSongLengthOffset] = static_cast<std::uint8_t>(tune.order.size());
  // Holds the last pattern's number, not the count, so the reader adds 1. The check for an empty
  // pattern list keeps this from going below 0.
  module[kLastPatternOffset] = static_cast<std::uint8_t>(patterns.size() - 1);
  std::copy(tune.order.begin(), tune.order.end(), module.begin() + kOrderListOffset);
  std::memcpy(module.data() + kTuneInfoOffset, kInfoSignature, 6);
  module[kSpeedOffset] = static_cast<std::uint8_t>(tune.speed);
  module[kTempoOffset] = static_cast<std::uint8_t>(tune.tempo);

  for (int number : trackTable) Put16(module, static_cast<std::size_t>(number));
  Put16(module, records.size());
  for (std::size_t number = 0; number < records.size(); ++number) {
    Put16(module, number);
    module.insert(module.end(), records[number]->begin(), records[number]->end());
  }

  if (exactSize > 0) {
    if (module.size() > exactSize) {
      error = At(fileName, {}) + "the tune packs to " + std::to_string(module.size()) +
              " bytes, " + std::to_string(module.size() - exactSize) + " bytes more than its " +
              std::to_string(exactSize);
      return false;
    }
    module.resize(exactSize, 0);
  }
  return true;
}

bool UnpackModule(std::span<const std::uint8_t> module, Tune& tune, std::string& error) {
  tune = Tune{};
  // Covers the whole header and two bytes more, so the reads at fixed offsets below need no checks
  // of their own.
  if (module.size() < kTrackTableOffset + 2) {
    error = "the module is " + std::to_string(module.size()) + " bytes, shorter than its header";
    return false;
  }
  const auto text = [&](std::size_t at, std::size_t width) {
    std::string s;
    // Names come from an untrusted file: anything the text format cannot quote becomes '?'.
    for (std::size_t i = 0; i < width && module[at + i] != 0; ++i) {
      const std::uint8_t c = module[at + i];
      s.push_back(c < 32 || c > 126 || c == '"' ? '?' : static_cast<char>(c));
    }
    return s;
  };
  for (int k = 0; k < kInstrumentCount; ++k) {
    const std::size_t record = kInstrumentTableOffset + kInstrumentRecordSize * k;
    tune.instruments[k].name = text(record, kInstrumentNameSize);
    std::copy_n(module.begin() + record + kInstrumentNameSize, kInstrumentRegisterCount, tune.instruments[k].regs.begin());
  }
  const std::size_t songLength = module[kSongLengthOffset];
  // The sum is wider than a byte, so a stored 255 gives 256 patterns and does not wrap to 0.
  const std::size_t patternCount = module[kLastPatternOffset] + 1u;
  if (songLength > kOrderListLength) {
    error = "the song length " + std::to_string(songLength) + " is more than 128 positions";
    return false;
  }
  tune.order.assign(module.begin() + kOrderListOffset, module.begin() + kOrderListOffset + songLength);

  // The record count follows a table whose length depends on the pattern count. The check after it
  // covers both the table entries and the two count bytes.
  const std::size_t countAt = kTrackTableOffset + kTrackTableBytesPerPattern * patternCount;
  if (module.size() < countAt + 2) {
    error = "the module ends inside its track table";
    return false;
  }
  std::map<int, Track> tracks;
  std::size_t p = countAt + 2;
  const int trackCount = Get16(module, countAt);
  for (int t = 0; t < trackCount; ++t) {
    if (p + 2 > module.size()) {
      error = "the module ends before track record " + std::to_string(t + 1) + " of " +
              std::to_string(trackCount);
      return false;
    }
    const int number = Get16(module, p);
    const std::size_t start = p;
    p += 2;
    if (number >= kTrackNumbers) {
      error = "track record at offset " + std::to_string(start) + " has number " +
              std::to_string(number) + "; numbers go up to 575";
      return false;
    }
    Track track{};
    int covered = 0;
    // A track has no end mark: it ends when its items cover 64 rows. A run may reach past row 63,
    // which just ends the loop, while an event is stored only with covered below 64 and so stays
    // inside the array.
    while (covered < kRowsPerPattern) {
      if (p >= module.size()) {
        error = "track " + std::to_string(number) + " runs past the end of the module";
        return false;
      }
      const std::uint8_t b = module[p];
      if (b & 0x80) {
        // A run of no rows would not move the track forward, and PackTrack never writes one.
        if (b == 0x80) {
          error = "track " + std::to_string(number) + " holds a run of no rows (80h) at offset " +
                  std::to_string(p);
          return false;
        }
        covered += b & 0x7F;
        p += 1;
      } else {
        if (p + 3 > module.size()) {
          error = "track " + std::to_string(number) + " runs past the end of the module";
          return false;
        }
        track[covered++] = DecodeEvent(module[p], module[p + 1], module[p + 2]);
        p += 3;
      }
    }
    tracks[number] = track;  // a later record with the same number wins, as in the player
  }
  tune.patterns.resize(patternCount);
  for (std::size_t pat = 0; pat < patternCount; ++pat) {
    tune.patterns[pat].defined = true;
    for (int ch = 0; ch < kChannels; ++ch) {
      // A table entry whose number has no record is no error: the channel keeps its empty rows.
      const auto found = tracks.find(Get16(module, kTrackTableOffset + kTrackTableBytesPerPattern * pat + 2 * ch));
      if (found != tracks.end()) tune.patterns[pat].tracks[ch] = found->second;
    }
  }

  const bool ours = std::memcmp(module.data(), kSignature, 8) == 0 &&
                    std::memcmp(module.data() + kTuneInfoOffset, kInfoSignature, 6) == 0;
  // Without both marks the module keeps its cells as they stand, the title stays empty, and speed
  // and tempo keep the player's start values.
  if (!ours) return true;
  tune.title = text(kTitleOffset, kTitleBytes);
  // Take the speed and tempo cells out again, so that compiling the text puts them back.
  const auto takeBack = [&](int channel, int value, int& field) {
    // A start value needed no cell when the tune was packed, so a matching command 7 found there
    // is the musician's and stays. The address of the field tells which of the two values is being
    // taken back.
    if (value == kStartSpeed && &field == &tune.speed) return;
    if (value == kStartTempo && &field == &tune.tempo) return;
    if (tune.order.empty() || tune.order[0] >= tune.patterns.size()) return;
    Cell& cell = tune.patterns[tune.order[0]].tracks[channel][0];
    if (!cell.present || cell.command != vornakle::kCommandSpeedOrTempo || cell.param != value) return;
    cell.command = 0;
    cell.param = 0;
    // A cell left with nothing becomes an empty row again. Compiling the text marks it present and
    // writes the same command 7, so the bytes come out the same. The field is set only when the
    // cell was found, since otherwise the text would ask for a command the module lacks.
    if (cell.note == 0 && cell.instrument == 0) cell = Cell{};
    field = value;
  };
  takeBack(kSpeedChannel, module[kSpeedOffset], tune.speed);
  takeBack(kTempoChannel, module[kTempoOffset], tune.tempo);
  return true;
}

}  // namespace tune
