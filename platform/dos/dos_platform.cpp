#include "platform/dos/dos_platform.h"

#include <stddef.h>
#include <stdint.h>

#include "driver/kestrix.h"

// platform/dos/intr.S. kx_intr takes its arguments on the stack and leaves
// them there, whatever calling convention the C++ code is compiled with.
extern "C" {
__attribute__((cdecl, regparm(0))) void kx_intr(unsigned vector, Regs* r);
void kx_break_handler();
void kx_ctrlc_handler();
void kx_criterr_handler();
extern volatile uint8_t kx_break_flag;  // set by the INT 1Bh handler
extern uint8_t kx_criterr_answer;       // 3 from DOS 3.10 on, else 0
extern uint16_t kx_saved_break[2];      // INT 1Bh vector (offset, segment)
}

// The register record as kx_intr reads and writes it.
static_assert(offsetof(Regs, ax) == 0 && offsetof(Regs, bx) == 2 && offsetof(Regs, cx) == 4 &&
              offsetof(Regs, dx) == 6 && offsetof(Regs, bp) == 8 && offsetof(Regs, si) == 10 &&
              offsetof(Regs, di) == 12 && offsetof(Regs, ds) == 14 && offsetof(Regs, es) == 16 &&
              offsetof(Regs, flags) == 18);

namespace {

constexpr uint16_t kZeroFlag = 0x0040;
constexpr uint16_t kTrapFlag = 0x0100;
constexpr uint16_t kInterruptFlag = 0x0200;

uint16_t codeSegment() {
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

uint16_t offsetOf(void (*handler)()) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler));
}

bool takeBreak() {
  if (kx_break_flag == 0) return false;
  kx_break_flag = 0;
  return true;
}

}  // namespace

void DosPlatform::start() {
  Regs v;
  v.ah = 0x30;  // DOS version: "fail" exists from 3.10 on
  intr(0x21, v);
  if (v.al < 3 || (v.al == 3 && v.ah < 10)) kx_criterr_answer = 0;

  const uint8_t numbers[3] = {0x1B, 0x23, 0x24};
  void (*const handlers[3])() = {kx_break_handler, kx_ctrlc_handler, kx_criterr_handler};
  kx_break_flag = 0;
  for (unsigned i = 0; i < 3; ++i) {
    Vector& s = saved_[i];
    s.number = numbers[i];
    s.ofs = peekw(0, static_cast<uint16_t>(s.number * 4));
    s.seg = peekw(0, static_cast<uint16_t>(s.number * 4 + 2));
    setVector(s.number, codeSegment(), offsetOf(handlers[i]));
  }
  kx_saved_break[0] = saved_[0].ofs;
  kx_saved_break[1] = saved_[0].seg;
  installed_ = true;
}

// Writes an interrupt vector with interrupts off, so that no interrupt
// sees it half written.
void DosPlatform::setVector(uint8_t number, uint16_t seg, uint16_t ofs) {
  uint32_t at = number * 4u;
  asm volatile(
      "pushfw\n\t"
      "cli\n\t"
      "movw %w3, %%fs\n\t"
      "movw %w1, %%fs:(%0)\n\t"
      "movw %w2, %%fs:2(%0)\n\t"
      "popfw"
      :
      : "r"(at), "r"(ofs), "r"(seg), "r"(static_cast<uint16_t>(0))
      : "memory");
}

uint8_t DosPlatform::peekb(uint16_t seg, uint16_t ofs) {
  uint8_t v;
  uint32_t o = ofs;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(v) : "r"(seg), "r"(o) : "memory");
  return v;
}

// Two byte reads, so that a word at offset FFFFh wraps to offset 0 (a word
// access there would fault on an 80286 or later).
uint16_t DosPlatform::peekw(uint16_t seg, uint16_t ofs) {
  return static_cast<uint16_t>(peekb(seg, ofs) | peekb(seg, static_cast<uint16_t>(ofs + 1)) << 8);
}

void DosPlatform::pokeb(uint16_t seg, uint16_t ofs, uint8_t value) {
  uint32_t o = ofs;
  asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%2)" : : "r"(seg), "q"(value), "r"(o) : "memory");
}

void DosPlatform::readBlock(uint16_t seg, uint16_t ofs, void* dst, uint16_t n) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  for (uint16_t i = 0; i < n; ++i) d[i] = peekb(seg, static_cast<uint16_t>(ofs + i));
}

void DosPlatform::writeBlock(uint16_t seg, uint16_t ofs, const void* src, uint16_t n) {
  const uint8_t* s = static_cast<const uint8_t*>(src);
  for (uint16_t i = 0; i < n; ++i) pokeb(seg, static_cast<uint16_t>(ofs + i), s[i]);
}

uint8_t DosPlatform::inp(uint16_t port) {
  uint8_t v;
  asm volatile("inb %w1, %0" : "=a"(v) : "d"(port));
  return v;
}

void DosPlatform::outp(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "d"(port));
}

void DosPlatform::intr(uint8_t vector, Regs& r) { kx_intr(vector, &r); }

// Trap and interrupt flag stay clear in the loaded value: the probe is
// about bits 12 to 15, and a set trap flag would fire at once.
uint16_t DosPlatform::flagsProbe(uint16_t value) {
  uint16_t load = static_cast<uint16_t>(value & ~(kTrapFlag | kInterruptFlag));
  uint16_t result;
  asm volatile(
      "pushfw\n\t"
      "cli\n\t"
      "pushw %w1\n\t"
      "popfw\n\t"
      "pushfw\n\t"
      "popw %w0\n\t"
      "popfw"
      : "=r"(result)
      : "r"(load)
      : "cc");
  return result;
}

// A 16-bit shift by CL: an 80186 or later masks the count to 5 bits.
uint16_t DosPlatform::shiftProbe(uint16_t value, uint8_t count) {
  asm("shlw %%cl, %w0" : "+r"(value) : "c"(count) : "cc");
  return value;
}

// A .COM program runs in its PSP's segment.
uint16_t DosPlatform::pspSegment() { return codeSegment(); }

uint16_t DosPlatform::dosWrite(uint8_t handle, const char* p, uint16_t n, uint16_t& written) {
  Regs r;
  r.ah = 0x40;
  r.bx = handle;
  r.cx = n;
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
  intr(0x21, r);
  if (r.flags & kCarryFlag) {
    written = 0;
    return r.ax;
  }
  written = r.ax;
  return 0;
}

uint16_t DosPlatform::dosCheckHandle(uint8_t handle) {
  Regs r;
  r.ax = 0x4400;  // IOCTL: get device information
  r.bx = handle;
  intr(0x21, r);
  return (r.flags & kCarryFlag) ? r.ax : 0;
}

uint8_t DosPlatform::page() { return peekb(0x40, 0x62); }

uint8_t DosPlatform::columns() {
  uint8_t cols = peekb(0x40, 0x4A);
  return cols != 0 ? cols : 80;
}

// The BIOS keeps the number of rows less one at 0040:0084 from the EGA on;
// older BIOSes leave it 0, and have 25 rows.
uint8_t DosPlatform::lastRow() {
  uint8_t rows = peekb(0x40, 0x84);
  return rows != 0 ? rows : 24;
}

void DosPlatform::cursor(uint8_t& col, uint8_t& row) {
  Regs r;
  r.ah = 0x03;
  r.bh = page();
  intr(0x10, r);
  col = r.dl;
  row = r.dh;
}

// Scrolls the rows from `top` to the bottom up by one; the new bottom row
// is blank in the current attribute.
void DosPlatform::scrollUp(uint8_t top) {
  Regs r;
  r.ax = 0x0601;
  r.bh = attr_;
  r.ch = top;
  r.cl = 0;
  r.dh = lastRow();
  r.dl = static_cast<uint8_t>(columns() - 1);
  intr(0x10, r);
}

void DosPlatform::conWrite(const char* p, uint16_t n) {
  uint8_t col, row;
  cursor(col, row);
  const uint8_t cols = columns();
  const uint8_t last = lastRow();
  const uint8_t pg = page();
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
      intr(0x10, b);
      continue;
    } else {
      if (moved) conGoto(col, row);
      Regs w;
      w.ah = 0x09;  // character and attribute at the cursor
      w.al = c;
      w.bh = pg;
      w.bl = attr_;
      w.cx = 1;
      intr(0x10, w);
      if (++col >= cols) {
        col = 0;
        lineFeed();
      }
    }
    moved = true;
  }
  if (moved) conGoto(col, row);
}

uint8_t DosPlatform::conRow() {
  uint8_t col, row;
  cursor(col, row);
  return row;
}

void DosPlatform::conGoto(uint8_t col, uint8_t row) {
  Regs r;
  r.ah = 0x02;
  r.bh = page();
  r.dh = row;
  r.dl = col;
  intr(0x10, r);
}

void DosPlatform::conDeleteRow() { scrollUp(conRow()); }

bool DosPlatform::keyPressed() {
  if (pendingScan_ >= 0 || kx_break_flag != 0) return true;
  Regs r;
  r.ah = 0x01;
  intr(0x16, r);
  return (r.flags & kZeroFlag) == 0;
}

// Ctrl-Break is seen by the INT 1Bh flag, checked before and after the
// wait, and by the key 0000h the BIOS puts into the buffer for it.
int DosPlatform::readKey() {
  if (pendingScan_ >= 0) {
    int scan = pendingScan_;
    pendingScan_ = -1;
    return scan;
  }
  if (takeBreak()) return kKeyBreak;
  Regs r;
  r.ah = 0x00;
  intr(0x16, r);
  if (takeBreak() || r.ax == 0) return kKeyBreak;
  // An extended key: AL 0, or E0h for the keys of the enhanced keyboard
  // (AH 0 with AL E0h is the character E0h typed with Alt and the keypad).
  if (r.al == 0 || (r.al == 0xE0 && r.ah != 0)) {
    pendingScan_ = r.ah;
    return 0;
  }
  return r.al;
}

void DosPlatform::flushKeys() {
  pendingScan_ = -1;
  for (;;) {
    Regs r;
    r.ah = 0x01;
    intr(0x16, r);
    if (r.flags & kZeroFlag) break;
    Regs k;
    k.ah = 0x00;
    intr(0x16, k);
  }
}

void DosPlatform::terminate(uint8_t code) {
  if (installed_) {
    for (unsigned i = 3; i-- > 0;) setVector(saved_[i].number, saved_[i].seg, saved_[i].ofs);
    installed_ = false;
  }
  Regs r;
  r.ah = 0x4C;
  r.al = code;
  intr(0x21, r);
  for (;;) {
  }
}

// The C++ entry, called by startup.S.
extern "C" [[noreturn]] void kx_main() {
  DosPlatform pc;
  pc.start();
  kestrixMain(pc);
}
