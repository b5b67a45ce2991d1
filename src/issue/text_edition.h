// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The plain-text edition "m-vrk00h.txt": every article's unscrambled lines with CR LF.
#pragma once

namespace vornakle {

// Appends article k's lines to the open text edition.
void ExportArticle(int k);

// Creates the text edition, writes all ten articles and ends the program with exit code 0.
// A failure to create, write or close it ends the program with the run-time error report.
[[noreturn]] void RunTextEdition();
// No text edition being written, as at power-on. A file that a run left open because it ended
// in the middle (a run-time error, a fatal exit during a load) is closed here, as DOS closes it
// when the program ends.
void ResetTextEdition();

}  // namespace vornakle
