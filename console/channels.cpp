#include "console/channels.h"

namespace kestrix {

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

void REDIRECTION(Runtime& rt, bool open) {
  if (open) {
    rt.output.assignHandle(1);
    rt.output.rewrite();
  } else {
    rt.output.close();
  }
}

}  // namespace kestrix
