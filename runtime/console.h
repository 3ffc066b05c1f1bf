// The screen and the keyboard, over the BIOS: text at the cursor through
// INT 10h (cursor, scroll, character and attribute, teletype for BEL) with
// the screen's width and height from the BIOS data area, and keys through
// INT 16h. The same code on DOS and on the simulated machine.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

namespace kestrix {

// Keys as the keyboard delivers them: an extended key arrives as 0, then its
// scan code on the next read.
inline constexpr int kKeyBreak = -1;  // Keyboard::read(): Ctrl-Break was pressed

class Console {
 public:
  explicit Console(Platform& pc) : pc(pc) {}

  // Writes text at the cursor in the current attribute: CR, LF and BS move
  // the cursor, BEL beeps, other bytes are shown; a full row wraps and a
  // line end on the bottom row scrolls the screen up. No text, no BIOS call.
  void write(const char* p, uint16_t n);
  uint8_t row();                          // the cursor's row, 0-based
  uint8_t columns();                      // the screen's width
  void moveTo(uint8_t col, uint8_t row);  // 0-based
  void deleteRow();                       // the cursor's row; the rows below move up

  Platform& pc;
  uint8_t attr = 0x07;  // the current attribute

 private:
  void cursor(uint8_t& col, uint8_t& row);
  void scrollUp(uint8_t top);  // the rows from `top` down, by one
};

class Keyboard {
 public:
  explicit Keyboard(Platform& pc) : pc_(pc) {}

  // A key is waiting (or the scan code of an extended key).
  bool pressed();
  // Waits for a key and returns its character, or 0 for an extended key,
  // whose scan code the next call returns. The key 0000h, which the BIOS
  // stores for Ctrl-Break, gives kKeyBreak.
  int read();
  // Empties the keyboard buffer.
  void flush();

 private:
  Platform& pc_;
  int pending_ = -1;  // scan code of an extended key, due on the next read
};

// Sets the console's text attribute: foreground (above 15: low four bits
// with blink), then background (low three bits).
void COLOR(Console& con, int16_t frontColor, int16_t backColor);

}  // namespace kestrix
