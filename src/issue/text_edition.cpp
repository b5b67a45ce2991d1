// Placeholder text edition until the article reader is in place.
#include "issue/text_edition.h"

#include "shell/program.h"

namespace vornakle {
void RunTextEdition() { throw ProgramEnd{0}; }
}  // namespace vornakle
