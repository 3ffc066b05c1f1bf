// The built-in help, paged on the screen or written unpaged for printing.
#pragma once

#include "runtime/runtime.h"

namespace kestrix {

// Writes the help to OUTPUT, then a form feed. Paged (`noPause` false): a
// pause before every 24th line and whenever a key is pressed, with the
// status bar written to `con`; Esc at a pause ends the program with exit
// code 0. Unpaged: no keyboard, a form feed before every 55th line.
// `text`: room for the unpacked help, kHelpTextMax characters.
void GIVE_MESSAGE(Runtime& rt, TextChannel& con, bool noPause, char* text);

}  // namespace kestrix
