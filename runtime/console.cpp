#include "runtime/console.h"

#include "platform/pc.h"

namespace kestrix {

namespace {

// The active page in BH, as the video services take it.
uint16_t pageBx(Platform& pc) {
  return static_cast<uint16_t>(pc.peekb(Bda::kSegment, Bda::kVideoPage) << 8);
}
uint8_t screenColumns(Platform& pc) {
  return Bda::columnsOf(pc.peekb(Bda::kSegment, Bda::kColumns));
}
uint8_t lastRow(Platform& pc) { return Bda::lastRowOf(pc.peekb(Bda::kSegment, Bda::kRowsLess1)); }

// INT 10h with AX, BX, CX and DX as given and the other registers 0; DX as
// the BIOS left it.
uint16_t video(Platform& pc, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc.intr(0x10, r);
  return r.dx;
}

}  // namespace

uint8_t Console::columns() { return screenColumns(pc); }

// DH the row, DL the column.
uint16_t Console::cursor() { return video(pc, 0x0300, pageBx(pc), 0, 0); }

// The new bottom row is blank in the current attribute.
void Console::scrollUp(uint8_t top) {
  video(pc, 0x0601, static_cast<uint16_t>(attr << 8), static_cast<uint16_t>(top << 8),
        static_cast<uint16_t>(lastRow(pc) << 8 | static_cast<uint8_t>(screenColumns(pc) - 1)));
}

void Console::write(const char* p, uint16_t n) {
  if (n == 0) return;
  const uint16_t at = cursor();
  uint8_t col = static_cast<uint8_t>(at);
  uint8_t row = static_cast<uint8_t>(at >> 8);
  const uint16_t pg = pageBx(pc);
  bool moved = false;  // the BIOS cursor lags behind col/row
  for (const char* const end = p + n; p != end; ++p) {
    const uint8_t c = static_cast<uint8_t>(*p);
    if (c == 7) {
      video(pc, 0x0E07, pg, 0, 0);  // teletype output of BEL: beeps, the cursor stays
      continue;
    }
    if (c == '\r') {
      col = 0;
    } else if (c == '\b') {
      if (col > 0) --col;
    } else {
      if (c != '\n') {
        if (moved) moveTo(col, row);
        // A run of the same character, as far as the row goes, in one call:
        // character and attribute at the cursor, k times.
        const uint8_t cols = screenColumns(pc);
        uint16_t k = 1;
        while (p + k != end && static_cast<uint8_t>(p[k]) == c && col + k < cols) ++k;
        video(pc, static_cast<uint16_t>(0x0900 | c), static_cast<uint16_t>(pg | attr), k, 0);
        p += k - 1;
        col = static_cast<uint8_t>(col + k);
        moved = true;
        if (col < cols) continue;
        col = 0;  // the row is full: on to the next
      }
      if (row < lastRow(pc))
        ++row;
      else
        scrollUp(0);
    }
    moved = true;
  }
  if (moved) moveTo(col, row);
}

uint8_t Console::row() { return static_cast<uint8_t>(cursor() >> 8); }

void Console::moveTo(uint8_t col, uint8_t row) {
  video(pc, 0x0200, pageBx(pc), 0, static_cast<uint16_t>(row << 8 | col));
}

void Console::deleteRow() { scrollUp(row()); }

bool Keyboard::pressed() {
  if (pending_ >= 0) return true;
  Regs r;
  r.ah = 0x01;
  pc_.intr(0x16, r);
  return (r.flags & kZeroFlag) == 0;
}

int Keyboard::read() {
  if (pending_ >= 0) {
    int scan = pending_;
    pending_ = -1;
    return scan;
  }
  Regs r;
  r.ah = 0x00;
  pc_.intr(0x16, r);
  if (r.ax == 0) return kKeyBreak;
  // An extended key: AL 0, or E0h for the keys of the enhanced keyboard
  // (AH 0 with AL E0h is the character E0h typed with Alt and the keypad).
  if (r.al == 0 || (r.al == 0xE0 && r.ah != 0)) {
    pending_ = r.ah;
    return 0;
  }
  return r.al;
}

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

// Every key waiting is read, an extended key's scan code with it.
void Keyboard::flush() {
  pending_ = -1;
  while (pressed()) read();
}

}  // namespace kestrix
