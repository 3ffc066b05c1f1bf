#include "detect/display.h"

#include "platform/pc.h"

namespace kestrix {

namespace {

constexpr uint16_t kHercStatus = 0x3BA;  // monochrome display status port
constexpr uint16_t kSamples = 32768;     // reads per stage of the Hercules test

// EGA BIOS present: the EGA's own code, unless the display combination
// function already named the displays.
void checkEga(Platform& pc, Qwik& q) {
  Regs r;
  r.ah = 0x12;
  r.bl = 0x10;  // return EGA information
  pc.intr(0x10, r);
  if (r.bl == 0x10) return;  // no EGA BIOS
  if (!q.HAVEPS2) {
    uint8_t code = static_cast<uint8_t>(EGACOLOR + r.bh);
    if (pc.peekb(Bda::kSegment, Bda::kEgaInfo) & Bda::kEgaInactive) {  // the EGA is not active
      q.ALTDISPDEV = code;
      return;
    }
    q.ACTIVEDISPDEV = code;
  }
}

// A second adapter on the other CRT controller: the cursor address low
// register keeps a value written to it. Only the two standard controller
// bases are probed; with anything else in the BIOS word the probe would
// write to an unknown port, so it is skipped.
void checkAltCrtc(Platform& pc, Qwik& q) {
  if (q.ALTDISPDEV != NODISPLAY) return;
  uint16_t base = pc.peekw(Bda::kSegment, Bda::kCrtcBase);
  if (base != 0x3B4 && base != 0x3D4) return;
  uint16_t index = base ^ 0x60;  // 3B4h <-> 3D4h
  uint16_t data = static_cast<uint16_t>(index + 1);
  pc.outp(index, 0x0F);
  uint8_t v = pc.inp(data);
  uint8_t probe = static_cast<uint8_t>(v + 1);
  pc.outp(data, probe);
  // A short pause before reading back: 96 turns of a loop, its count in a
  // register (the empty statement keeps the compiler from dropping it).
  for (uint16_t pause = 96; pause != 0; --pause) __asm__ volatile("" : "+r"(pause));
  if (pc.inp(data) != probe) return;  // nothing answered
  pc.outp(data, v);
  q.ALTDISPDEV = static_cast<uint8_t>((q.ACTIVEDISPDEV & 1) + 1);
}

// Hercules cards: the vertical retrace bit of the status port changes
// (an MDA's does not); bits 6 to 4 then tell the three cards apart.
void checkHerc(Platform& pc, Qwik& q) {
  if (!q.FIRSTQINIT) return;
  q.HERCMODEL = NOHERC;
  if (q.ACTIVEDISPDEV != MDAMONO && q.ALTDISPDEV != MDAMONO) return;

  // A change is a read whose bit 7 differs from the first read's: each
  // inpWhile runs up to the next one.
  const uint8_t reference = pc.inp(kHercStatus) & 0x80;
  uint16_t left = kSamples;
  for (uint8_t changes = 0; changes < 10; ++changes) {
    const uint16_t same = pc.inpWhile(kHercStatus, 0x80, reference, left);
    if (same == left) return;  // fewer than 10 changes in all the reads
    left = static_cast<uint16_t>(left - same - 1);
  }

  if (pc.inpWhile(kHercStatus, 0x70, 0x10, kSamples) == kSamples) {
    q.HERCMODEL = HGCPLUS;
    return;
  }
  q.HERCMODEL = pc.inpWhile(kHercStatus, 0x70, 0x50, kSamples) == kSamples ? HERCINCOLOR : HGCMONO;
}

// The row count, and the EGA BIOS's cursor emulation set for it.
void finish(Platform& pc, Qwik& q) {
  q.FIRSTQINIT = false;

  int8_t active = static_cast<int8_t>(q.ACTIVEDISPDEV);
  q.CRTROWS =
      active < EGACOLOR ? 25 : static_cast<uint8_t>(pc.peekb(Bda::kSegment, Bda::kRowsLess1) + 1);
  if (q.ACTIVEDISPDEV == EGACOLOR || q.ACTIVEDISPDEV == EGAMONO) {
    // Bit 0 of EGAINFO: the BIOS's cursor emulation, on for 25 rows only.
    // The change outlasts the program.
    uint8_t info = pc.peekb(Bda::kSegment, Bda::kEgaInfo);
    if (q.CRTROWS == 25)
      info = static_cast<uint8_t>(info & ~Bda::kEgaNoCursorEmulation);
    else
      info = static_cast<uint8_t>(info | Bda::kEgaNoCursorEmulation);
    pc.pokeb(Bda::kSegment, Bda::kEgaInfo, info);
  }
}

}  // namespace

void QINIT(Platform& pc, Qwik& q) {
  Regs r;
  r.ah = 0x0F;  // current video mode
  pc.intr(0x10, r);
  q.QVIDEOMODE = r.al & 0x7F;
  q.CRTCOLS = r.ah;

  q.SYSTEMID = pc.peekb(Rom::kSegment, Rom::kModelByte);

  q.ACTIVEDISPDEV = q.QVIDEOMODE == 7 ? MDAMONO : CGACOLOR;
  q.HAVEPS2 = false;
  q.HAVE3270 = false;
  q.ALTDISPDEV = NODISPLAY;

  if (q.SYSTEMID == 0xF9) {  // PC Convertible: its own display service only
    Regs c;
    c.ah = 0x15;
    pc.intr(0x10, c);
    q.ALTDISPDEVPCC = c.ax;
    finish(pc, q);
    return;
  }

  Regs t;
  t.ax = 0x3000;  // 3270 PC: locate the video configuration table
  t.cx = 0;
  t.dx = 0;
  pc.intr(0x10, t);
  if (t.cx != 0 || t.dx != 0) {
    q.ACTIVEDISPDEV3270 = pc.peekb(t.cx, static_cast<uint16_t>(t.dx + Video3270::kDisplay));
    if (q.ACTIVEDISPDEV3270 != 0xFF) {
      q.HAVE3270 = true;
      finish(pc, q);
      return;
    }
  }

  Regs d;
  d.ax = 0x1A00;  // read display combination code
  pc.intr(0x10, d);
  if (d.al == 0x1A) {
    q.HAVEPS2 = true;
    q.ACTIVEDISPDEV = d.bl;
    q.ALTDISPDEV = d.bh;
    if (static_cast<int8_t>(d.bl) >= 7) {  // VGA, MCGA and up, not UNKNOWNDISPLAY
      Regs e;
      e.ax = 0x1200;
      e.bl = 0x34;  // enable cursor emulation
      pc.intr(0x10, e);
      finish(pc, q);
      return;
    }
  }

  checkEga(pc, q);
  checkAltCrtc(pc, q);
  checkHerc(pc, q);
  finish(pc, q);
}

}  // namespace kestrix
