// The real machine's platform logic: the interrupt vectors the program
// takes over and gives back, Ctrl-Break for the key reads, the end of the
// program. The machine's single instructions are 8086 assembly
// (machine.S, intr.S).
#include <stdint.h>

#include "platform/pc.h"
#include "platform/platform.h"

namespace kestrix {

// machine.S and intr.S.
extern "C" {
void kx_intr(uint8_t vector, Regs* r);
uint16_t kx_cs();
void kx_set_vector(uint8_t number, uint16_t seg, uint16_t ofs);
void kx_break_handler();
void kx_ctrlc_handler();
void kx_criterr_handler();
extern volatile uint8_t kx_break_flag;  // set by the INT 1Bh handler
extern uint8_t kx_criterr_answer;       // 3 from DOS 3.10 on, else 0
extern uint16_t kx_saved_break[2];      // INT 1Bh vector (offset, segment)
}

namespace {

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
    kx_set_vector(s.number, kx_cs(), offsetOf(handlers[i]));
  }
  kx_saved_break[0] = saved[0].ofs;
  kx_saved_break[1] = saved[0].seg;
  installed = true;
}

}  // namespace

// A Ctrl-Break that the INT 1Bh handler caught is handed to the keyboard
// reads (INT 16h functions 00h and 01h) as the key 0000h, the key the BIOS
// stores for Ctrl-Break: it is seen before a wait and ends a wait that it
// interrupted.
void Platform::intr(uint8_t vector, Regs& r) {
  if (vector != 0x16) {  // every call but the keyboard's goes straight through
    kx_intr(vector, &r);
    return;
  }
  const bool keyRead = r.ah == 0x00;
  if (r.ah == 0x01 && kx_break_flag != 0) {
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

// DS is the program's own, so the near pointer is all of DS:DX.
void Platform::intrDsDx(uint8_t vector, Regs& r, const void* buffer) {
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buffer));
  intr(vector, r);
}

// A .COM program runs in its PSP's segment.
uint16_t Platform::pspSegment() { return kx_cs(); }

void Platform::terminate(uint8_t code) {
  if (installed) {
    for (unsigned i = 3; i-- > 0;) kx_set_vector(saved[i].number, saved[i].seg, saved[i].ofs);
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
