// The console's colours, and standard output bound to DOS so that it
// follows redirection.
#pragma once

#include "common/pstring.h"
#include "runtime/runtime.h"

namespace kestrix {

// Sets the console's text attribute: foreground (above 15: low four bits
// with blink), then background (low three bits).
void COLOR(Console& con, int16_t frontColor, int16_t backColor);

// true: OUTPUT bound to DOS standard output and opened, so that it follows
// redirection. false: OUTPUT closed.
void REDIRECTION(Runtime& rt, bool open);

}  // namespace kestrix
