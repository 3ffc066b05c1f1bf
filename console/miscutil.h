// Console utilities: colours of console output, upper-casing, and the
// rebinding of the standard channels so that they follow DOS redirection.
#pragma once

#include "common/pstring.h"
#include "platform/runtime.h"

namespace kestrix {

// Sets the console's text attribute: foreground (above 15: low four bits
// with blink), then background (low three bits).
void COLOR(Console& con, int16_t frontColor, int16_t backColor);

// The letters a to z made upper case; nothing else changes.
ST255 CAPS(const ST255& strg);

// true: OUTPUT bound to DOS standard output and opened, so that it follows
// redirection. false: OUTPUT closed.
void REDIRECTION(Runtime& rt, bool open);

}  // namespace kestrix
