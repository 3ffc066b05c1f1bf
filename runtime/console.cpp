#include "runtime/console.h"

#include "platform/pc.h"

namespace kestrix {

namespace {

uint8_t page(Platform& pc) { return pc.peekb(Bda::kSegment, Bda::kVideoPage); }
uint8_t screenColumns(Platform& pc) {
  return Bda::columnsOf(pc.peekb(Bda::kSegment, Bda::kColumns));
}
uint8_t lastRow(Platform& pc) { return Bda::lastRowOf(pc.peekb(Bda::kSegment, Bda::kRowsLess1)); }

}  // namespace

uint8_t Console::columns() { return screenColumns(pc); }

void Console::cursor(uint8_t& col, uint8_t& row) {
  Regs r;
  r.ah = 0x03;
  r.bh = page(pc);
  pc.intr(0x10, r);
  col = r.dl;
  row = r.dh;
}

// The new bottom row is blank in the current attribute.
void Console::scrollUp(uint8_t top) {
  Regs r;
  r.ax = 0x0601;
  r.bh = attr;
  r.ch = top;
  r.cl = 0;
  r.dh = lastRow(pc);
  r.dl = static_cast<uint8_t>(screenColumns(pc) - 1);
  pc.intr(0x10, r);
}

void Console::write(const char* p, uint16_t n) {
  uint8_t col, row;
  cursor(col, row);
  const uint8_t cols = screenColumns(pc);
  const uint8_t last = lastRow(pc);
  const uint8_t pg = page(pc);
  bool moved = false;  // the BIOS cursor lags behind col/row
  auto lineFeed = [&] {
    if (row < last)
      ++row;
    else
      scrollUp(0);
  };
  for (uint16_t i = 0; i < n; ++i) {
    const uint8_t c = static_cast<uint8_t>(p[i]);
    if (c == '\r') {
      col = 0;
    } else if (c == '\n') {
      lineFeed();
    } else if (c == '\b') {
      if (col > 0) --col;
    } else if (c == 7) {
      Regs b;
      b.ax = 0x0E07;  // teletype output of BEL: beeps, the cursor stays
      b.bh = pg;
      pc.intr(0x10, b);
      continue;
    } else {
      if (moved) moveTo(col, row);
      // A run of the same character, as far as the row goes, in one call.
      uint16_t k = 1;
      while (i + k < n && static_cast<uint8_t>(p[i + k]) == c && col + k < cols) ++k;
      Regs w;
      w.ah = 0x09;  // character and attribute at the cursor, k times
      w.al = c;
      w.bh = pg;
      w.bl = attr;
      w.cx = k;
      pc.intr(0x10, w);
      i = static_cast<uint16_t>(i + k - 1);
      col = static_cast<uint8_t>(col + k);
      if (col >= cols) {
        col = 0;
        lineFeed();
      }
    }
    moved = true;
  }
  if (moved) moveTo(col, row);
}

uint8_t Console::row() {
  uint8_t col, row;
  cursor(col, row);
  return row;
}

void Console::moveTo(uint8_t col, uint8_t row) {
  Regs r;
  r.ah = 0x02;
  r.bh = page(pc);
  r.dh = row;
  r.dl = col;
  pc.intr(0x10, r);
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

void Keyboard::flush() {
  pending_ = -1;
  for (;;) {
    Regs r;
    r.ah = 0x01;
    pc_.intr(0x16, r);
    if (r.flags & kZeroFlag) break;
    Regs k;
    k.ah = 0x00;
    pc_.intr(0x16, k);
  }
}

}  // namespace kestrix
