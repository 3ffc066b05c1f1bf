// The built-in help, paged on the screen or written unpaged for printing.
#pragma once

#include "platform/runtime.h"

// Writes the help to OUTPUT; the pager's status bar goes to `con`. Esc at a
// pause ends the program with exit code 0.
void GIVE_MESSAGE(Runtime& rt, TextChannel& con, bool NOPAUSE);
