#include "console/miscutil.h"

namespace kestrix {

void MISCUTIL_INIT(MiscUtil& m) { m.REDIRECT = false; }

void COLOR(Console& con, int16_t frontColor, int16_t backColor) {
  uint8_t attr = con.attr;
  uint8_t f = static_cast<uint8_t>(frontColor);
  if (f > 15)
    attr = static_cast<uint8_t>((attr & 0x70) | (f & 0x0F) | 0x80);
  else
    attr = static_cast<uint8_t>((attr & 0x70) | f);
  uint8_t b = static_cast<uint8_t>(backColor);
  attr = static_cast<uint8_t>((attr & 0x8F) | ((b & 7) << 4));
  con.attr = attr;
}

ST255 CAPS(const ST255& strg) {
  ST255 r = strg;
  r.upcase();
  return r;
}

void REDIRECTION(Runtime& rt, MiscUtil& m, bool open) {
  if (open) {
    m.REDIRECT = true;
    rt.input.assignHandle(0);
    rt.input.reset();
    rt.output.assignHandle(1);
    rt.output.rewrite();
    m.CONIN.assignConsole();
    m.CONIN.reset();
    m.CONOUT.assignConsole();
    m.CONOUT.rewrite();
  } else {
    m.REDIRECT = false;
    rt.input.close();
    rt.output.close();
    m.CONIN.close();
    m.CONOUT.close();
  }
}

}  // namespace kestrix
