// Console utilities: colours of console output, upper-casing, and the
// rebinding of the standard channels so that they follow DOS redirection.
#pragma once

#include "common/pstring.h"
#include "platform/runtime.h"

struct Qwik;

struct MiscUtil {
  explicit MiscUtil(Console& con) : CONIN(con), CONOUT(con) {}

  int32_t MONO = 0;
  int32_t CGA = 0;
  bool REDIRECT = false;
  TextChannel CONIN;
  TextChannel CONOUT;
};

// Unit initialisation: the second display detection, the video segments.
void MISCUTIL_INIT(Platform& pc, Qwik& q, MiscUtil& m);

// Sets the console's text attribute: foreground (above 15: low four bits
// with blink), then background (low three bits).
void COLOR(Console& con, int16_t FRNTCOLR, int16_t BCKCOLR);

// The letters a to z made upper case; nothing else changes.
ST255 CAPS(const ST255& STRG);

// TRUE: INPUT and OUTPUT on DOS standard input and output, CONIN and
// CONOUT on the console, all four opened. FALSE: all four closed.
void REDIRECTION(Runtime& rt, MiscUtil& m, bool OPEN);
