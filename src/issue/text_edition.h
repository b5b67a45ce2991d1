// The plain-text edition "m-vrk00h.txt": every article's unscrambled lines with CR LF.
#pragma once

namespace vornakle {

// Creates the text edition, writes all ten articles and ends the program with exit code 0.
[[noreturn]] void RunTextEdition();

}  // namespace vornakle
