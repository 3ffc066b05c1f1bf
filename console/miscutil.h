// Console utilities: colours of console output, upper-casing, and the
// rebinding of the standard channels so that they follow DOS redirection.
#pragma once

#include "common/pstring.h"
#include "platform/runtime.h"

namespace kestrix {

struct MiscUtil {
  explicit MiscUtil(Console& con) : CONIN(con), CONOUT(con) {}

  bool REDIRECT = false;
  TextChannel CONIN;
  TextChannel CONOUT;
};

// Unit initialisation. The unit's second display detection (QINIT) is the
// driver's call, made right before this one, so that the console layer
// needs nothing from the detection.
void MISCUTIL_INIT(MiscUtil& m);

// Sets the console's text attribute: foreground (above 15: low four bits
// with blink), then background (low three bits).
void COLOR(Console& con, int16_t frontColor, int16_t backColor);

// The letters a to z made upper case; nothing else changes.
ST255 CAPS(const ST255& strg);

// TRUE: INPUT and OUTPUT on DOS standard input and output, CONIN and
// CONOUT on the console, all four opened. FALSE: all four closed.
void REDIRECTION(Runtime& rt, MiscUtil& m, bool open);

}  // namespace kestrix
