#include "detect/display.h"

#include "platform/pc.h"

namespace kestrix {

namespace {

constexpr uint16_t kHercStatus = 0x3BA;  // monochrome display status port
constexpr uint16_t kSamples = 32768;     // reads per stage of the Hercules test

// INT 10h with AX and BX as given and every other register zero.
__attribute__((noinline)) void video(Platform& pc, uint16_t ax, Regs& r, uint16_t bx = 0) {
  // The zero in a register: each store is a register move.
  uint16_t zero = 0;
  __asm__("" : "+r"(zero));
  r.ax = ax;
  r.bx = bx;
  r.cx = r.dx = r.bp = r.si = r.di = r.ds = r.es = r.flags = zero;
  pc.intr(0x10, r);
}

// A second adapter on the other CRT controller: the cursor address low
// register keeps a value written to it. Only the two standard controller
// bases are probed; with anything else in the BIOS word the probe would
// write to an unknown port, so it is skipped.
void checkAltCrtc(Platform& pc, Qwik& q) {
  uint16_t base = pc.peekw(Bda::kSegment, Bda::kCrtcBase);
  if (base != 0x3B4 && base != 0x3D4) return;
  uint16_t index = base ^ 0x60;  // 3B4h <-> 3D4h
  uint16_t data = static_cast<uint16_t>(index + 1);
  pc.outp(index, 0x0F);
  uint16_t v = pc.inp(data);
  pc.outp(data, static_cast<uint8_t>(v + 1));
  // A short pause before reading back: 96 turns of a loop, its count in a
  // register (the empty statement keeps the compiler from dropping it).
  for (uint16_t pause = 96; pause != 0; --pause) __asm__ volatile("" : "+r"(pause));
  if (static_cast<uint8_t>(pc.inp(data) - 1) != static_cast<uint8_t>(v))
    return;  // nothing answered
  pc.outp(data, static_cast<uint8_t>(v));
  q.ALTDISPDEV = static_cast<uint8_t>((q.ACTIVEDISPDEV & 1) + 1);
}

// Reads of the status port while its bits 6 to 4 are `id`: kSamples when
// they all were.
__attribute__((noinline)) uint16_t idHolds(Platform& pc, uint8_t id) {
  return pc.inpWhile(kHercStatus, 0x70, id, kSamples);
}

// Hercules cards: the vertical retrace bit of the status port changes
// (an MDA's does not); bits 6 to 4 then tell the three cards apart.
// HERCMODEL is NOHERC when it starts.
void checkHerc(Platform& pc, Qwik& q) {
  // A change is a read whose bit 7 differs from the first read's: each
  // inpWhile runs up to the next one. `left` goes below zero when the
  // reads run out before the tenth change.
  const uint8_t reference = pc.inp(kHercStatus) & 0x80;
  uint16_t left = kSamples;
  uint16_t changes = 10;
  do {
    left = static_cast<uint16_t>(left - pc.inpWhile(kHercStatus, 0x80, reference, left) - 1);
    if (static_cast<int16_t>(left) < 0) return;
    __asm__("" : "+r"(changes));  // a plain count down
  } while (--changes != 0);
  if (idHolds(pc, 0x10) == kSamples) {
    q.HERCMODEL = HGCPLUS;
    return;
  }
  q.HERCMODEL = idHolds(pc, 0x50) == kSamples ? HERCINCOLOR : HGCMONO;
}

// Everything up to the row count.
void detect(Platform& pc, Qwik& q) {
  Regs v;
  video(pc, 0x0F00, v);  // current video mode
  q.QVIDEOMODE = v.al & 0x7F;
  q.CRTCOLS = v.ah;

  q.SYSTEMID = pc.peekb(Rom::kSegment, Rom::kModelByte);

  q.ACTIVEDISPDEV = q.QVIDEOMODE == 7 ? MDAMONO : CGACOLOR;
  q.HAVEPS2 = false;
  q.HAVE3270 = false;
  q.ALTDISPDEV = NODISPLAY;

  if (q.SYSTEMID == 0xF9) {  // PC Convertible: its own display service only
    video(pc, 0x1500, v);
    q.ALTDISPDEVPCC = v.ax;
    return;
  }

  video(pc, 0x3000, v);  // 3270 PC: locate the video configuration table
  if (v.cx | v.dx) {
    q.ACTIVEDISPDEV3270 = pc.peekb(v.cx, static_cast<uint16_t>(v.dx + Video3270::kDisplay));
    if (q.ACTIVEDISPDEV3270 != 0xFF) {
      q.HAVE3270 = true;
      return;
    }
  }

  video(pc, 0x1A00, v);  // read display combination code
  if (v.al == 0x1A) {
    q.HAVEPS2 = true;
    q.ACTIVEDISPDEV = v.bl;
    q.ALTDISPDEV = v.bh;
    if (static_cast<int8_t>(v.bl) >= 7) {  // VGA, MCGA and up, not UNKNOWNDISPLAY
      video(pc, 0x1200, v, 0x34);          // enable cursor emulation
      return;
    }
  }

  // EGA BIOS present: the EGA's own code, unless the display combination
  // function already named the displays.
  video(pc, 0x1200, v, 0x10);  // return EGA information
  if (!q.HAVEPS2 && v.bl != 0x10) {
    // The code goes in as the alternate (none yet) and moves up unless the
    // EGA is not active.
    q.ALTDISPDEV = static_cast<uint8_t>(EGACOLOR + v.bh);
    if (!(pc.peekb(Bda::kSegment, Bda::kEgaInfo) & Bda::kEgaInactive)) {
      q.ACTIVEDISPDEV = q.ALTDISPDEV;
      q.ALTDISPDEV = NODISPLAY;
    }
  }

  if (q.ALTDISPDEV == NODISPLAY) checkAltCrtc(pc, q);

  if (!q.FIRSTQINIT) return;
  q.HERCMODEL = NOHERC;
  if (q.ALTDISPDEV == MDAMONO || q.ACTIVEDISPDEV == MDAMONO) checkHerc(pc, q);
}

}  // namespace

void QINIT(Platform& pc, Qwik& q) {
  detect(pc, q);
  q.FIRSTQINIT = false;

  // The row count, and the EGA BIOS's cursor emulation set for it.
  q.CRTROWS = 25;
  if (static_cast<int8_t>(q.ACTIVEDISPDEV) >= EGACOLOR)
    q.CRTROWS = static_cast<uint8_t>(pc.peekb(Bda::kSegment, Bda::kRowsLess1) + 1);
  if ((q.ACTIVEDISPDEV & ~1) == EGACOLOR) {  // EGACOLOR or EGAMONO
    // Bit 0 of EGAINFO: the BIOS's cursor emulation, on for 25 rows only.
    // The change outlasts the program.
    uint8_t info = pc.peekb(Bda::kSegment, Bda::kEgaInfo) & ~Bda::kEgaNoCursorEmulation;
    if (q.CRTROWS != 25) {
      info |= Bda::kEgaNoCursorEmulation;
      // A jump, not arithmetic on the flags: the empty statement keeps the
      // compiler from merging the two ways.
      __asm__ volatile("" : "+r"(info));
    }
    pc.pokeb(Bda::kSegment, Bda::kEgaInfo, info);
  }
}

}  // namespace kestrix
