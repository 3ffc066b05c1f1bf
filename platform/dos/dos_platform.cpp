#include <stddef.h>
#include <stdint.h>

#include "driver/kestrix.h"
#include "platform/pc.h"
#include "platform/platform.h"

namespace kestrix {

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

// The interrupt vectors the program takes over, as they were before.
struct Vector {
  uint8_t number;
  uint16_t ofs, seg;
};
bool installed;
Vector saved[3];

// Writes an interrupt vector with interrupts off, so that no interrupt
// sees it half written.
void setVector(uint8_t number, uint16_t seg, uint16_t ofs) {
  uint32_t at = Ivt::offsetSlot(number);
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

// Takes over INT 1Bh (Ctrl-Break), 23h (Ctrl-C) and 24h (critical error);
// terminate() gives them back.
void start() {
  Regs v;
  v.ah = 0x30;  // DOS version: "fail" exists from 3.10 on
  Platform::intr(0x21, v);
  if (v.al < 3 || (v.al == 3 && v.ah < 10)) kx_criterr_answer = 0;

  const uint8_t numbers[3] = {Ivt::kCtrlBreak, Ivt::kCtrlC, Ivt::kCriticalError};
  void (*const handlers[3])() = {kx_break_handler, kx_ctrlc_handler, kx_criterr_handler};
  kx_break_flag = 0;
  for (unsigned i = 0; i < 3; ++i) {
    Vector& s = saved[i];
    s.number = numbers[i];
    s.ofs = Platform::peekw(0, Ivt::offsetSlot(s.number));
    s.seg = Platform::peekw(0, Ivt::segmentSlot(s.number));
    setVector(s.number, codeSegment(), offsetOf(handlers[i]));
  }
  kx_saved_break[0] = saved[0].ofs;
  kx_saved_break[1] = saved[0].seg;
  installed = true;
}

}  // namespace

uint8_t Platform::peekb(uint16_t seg, uint16_t ofs) {
  uint8_t v;
  uint32_t o = ofs;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(v) : "r"(seg), "r"(o) : "memory");
  return v;
}

// Two byte reads, so that a word at offset FFFFh wraps to offset 0 (a word
// access there would fault on an 80286 or later).
uint16_t Platform::peekw(uint16_t seg, uint16_t ofs) {
  return static_cast<uint16_t>(peekb(seg, ofs) | peekb(seg, static_cast<uint16_t>(ofs + 1)) << 8);
}

void Platform::pokeb(uint16_t seg, uint16_t ofs, uint8_t value) {
  uint32_t o = ofs;
  asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%2)" : : "r"(seg), "q"(value), "r"(o) : "memory");
}

// Block copies with one string move: the far side through DS or ES, put
// back at once; 16-bit addressing, so the offset wraps within 64 KiB.
void Platform::readBlock(uint16_t seg, uint16_t ofs, void* dst, uint16_t n) {
  uint16_t to = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(dst));
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w3, %%ds\n\t"
      "cld\n\t"
      "rep movsb (%%si), %%es:(%%di)\n\t"
      "popw %%ds"
      : "+S"(ofs), "+D"(to), "+c"(n)
      : "r"(seg)
      : "memory", "cc");
}

void Platform::writeBlock(uint16_t seg, uint16_t ofs, const void* src, uint16_t n) {
  uint16_t from = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(src));
  asm volatile(
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "cld\n\t"
      "rep movsb (%%si), %%es:(%%di)\n\t"
      "popw %%es"
      : "+S"(from), "+D"(ofs), "+c"(n)
      : "r"(seg)
      : "memory", "cc");
}

uint8_t Platform::inp(uint16_t port) {
  uint8_t v;
  asm volatile("inb %w1, %0" : "=a"(v) : "d"(port));
  return v;
}

void Platform::outp(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "d"(port));
}

// A Ctrl-Break that the INT 1Bh handler caught is handed to the keyboard
// reads (INT 16h functions 00h and 01h) as the key 0000h, the key the BIOS
// stores for Ctrl-Break: it is seen before a wait and ends a wait that it
// interrupted.
void Platform::intr(uint8_t vector, Regs& r) {
  const bool keyRead = vector == 0x16 && r.ah == 0x00;
  if (vector == 0x16 && r.ah == 0x01 && kx_break_flag != 0) {
    r.ax = 0;
    r.flags = static_cast<uint16_t>(r.flags & ~kZeroFlag);  // a key is waiting
    return;
  }
  if (keyRead && takeBreak()) {
    r.ax = 0;
    return;
  }
  kx_intr(vector, &r);
  if (keyRead && takeBreak()) r.ax = 0;
}

// Trap and interrupt flag stay clear in the loaded value: the probe is
// about bits 12 to 15, and a set trap flag would fire at once.
uint16_t Platform::flagsProbe(uint16_t value) {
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
uint16_t Platform::shiftProbe(uint16_t value, uint8_t count) {
  asm("shlw %%cl, %w0" : "+r"(value) : "c"(count) : "cc");
  return value;
}

// A .COM program runs in its PSP's segment.
uint16_t Platform::pspSegment() { return codeSegment(); }

void Platform::terminate(uint8_t code) {
  if (installed) {
    for (unsigned i = 3; i-- > 0;) setVector(saved[i].number, saved[i].seg, saved[i].ofs);
    installed = false;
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
  Platform pc;
  start();
  kestrixMain(pc);
}

}  // namespace kestrix
