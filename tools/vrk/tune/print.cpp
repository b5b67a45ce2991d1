// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Writes a Tune in the text tune format, the way the compiler reads it back.
#include <cstdio>

#include "model.h"

namespace tune {
namespace {

// PrintTune builds the whole text in one string: the title if there is one, speed and tempo, the
// instruments in use, the order list, then the patterns row by row. CellText renders one channel's
// cell, and Operator one half of an instrument's registers. Nothing is kept between calls.
constexpr const char* kNoteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                        "F#", "G-", "G#", "A-", "A#", "B-"};

std::string Format(const char* format, int a, int b = 0, int c = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

// Notes count from 1, since 0 means the cell has none: note 1, octave 4, instrument 3, command 12,
// param 64 gives C-4 03 C064.
std::string CellText(const Cell& cell) {
  if (!cell.present) return "... .. ....";
  std::string text;
  if (cell.note == 0) text = "...";
  else if (cell.note <= 12) text = std::string(kNoteNames[cell.note - 1]) + char('0' + cell.octave);
  else text = Format("?%02d", cell.note);  // no such note; the compiler refuses it
  text += cell.instrument == 0 ? " .." : Format(" %02d", cell.instrument);
  // A present cell with all of these at zero still prints 0000, which keeps it distinct from an
  // absent cell's dots.
  if (cell.command == 0 && cell.param == 0 && (cell.note != 0 || cell.instrument != 0))
    text += " ....";
  else
    text += Format(" %c%03d", "0123456789ABCDEF"[cell.command & 15], cell.param);
  return text;
}

// Unpacks the five register bytes at r into their bit fields: r[0] = 0x21 prints mult=1 and egt=1.
std::string Operator(const char* label, const std::uint8_t* r) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer,
                "  %-9s mult=%d ksr=%d egt=%d vib=%d trem=%d tl=%d ksl=%d ar=%d dr=%d sl=%d rr=%d "
                "wave=%d\n",
                label, r[0] & 15, (r[0] >> 4) & 1, (r[0] >> 5) & 1, (r[0] >> 6) & 1, r[0] >> 7,
                r[1] & 63, r[1] >> 6, r[2] >> 4, r[2] & 15, r[3] >> 4, r[3] & 15, r[4] & 3);
  return buffer;
}

}  // namespace

std::string PrintTune(const Tune& tune) {
  std::string out = "; Vornakle tune, written by vrk dump\n";
  if (!tune.title.empty()) out += "title \"" + tune.title + "\"\n";
  out += Format("speed %d\ntempo %d\n", tune.speed, tune.tempo);
  for (int k = 0; k < kInstrumentCount; ++k) {
    const Instrument& instrument = tune.instruments[k];
    bool used = !instrument.name.empty();
    // A nameless instrument with a nonzero register is still printed. Skipped slots leave gaps in
    // the numbering, so the others keep their numbers.
    for (std::uint8_t r : instrument.regs) used = used || r != 0;
    if (!used) continue;
    const std::uint8_t* r = instrument.regs.data();
    out += "\ninstrument " + std::to_string(k + 1) + " \"" + instrument.name +
           "\" feedback=" + std::to_string((r[10] >> 1) & 7) +
           " connection=" + ((r[10] & 1) ? "add" : "fm") + "\n";
    out += Operator("modulator", r);
    // Bytes 0 to 4 are the modulator's, 5 to 9 the carrier's; byte 10 holds feedback and
    // connection.
    out += Operator("carrier", r + 5);
  }
  out += "\norder";
  for (std::uint8_t entry : tune.order) out += Format(" %d", entry);
  out += "\n";
  for (std::size_t p = 0; p < tune.patterns.size(); ++p) {
    out += Format("\npattern %d\n", static_cast<int>(p));
    std::string header = ";   ";
    for (int ch = 1; ch <= kChannels; ++ch) header += Format("  ch%d        ", ch);
    while (header.back() == ' ') header.pop_back();
    out += header + "\n";
    for (int row = 0; row < kRowsPerPattern; ++row) {
      out += Format("%02d", row);
      for (const Track& track : tune.patterns[p].tracks) out += " | " + CellText(track[row]);
      out += "\n";
    }
  }
  return out;
}

}  // namespace tune
