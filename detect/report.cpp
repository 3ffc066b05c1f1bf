#include "detect/report.h"

#include "common/numtext.h"
#include "detect/drives.h"
#include "detect/machineid.h"

namespace kestrix {

namespace {

// The video codes 1 to 26, each naming one display: the long names and, in
// the same order, the short names of +S.
// clang-format off
constexpr const char* kLongList[] = {
    "NODISPLAY", "MDAMONO", "CGACOLOR", "DCC3", "EGACOLOR", "EGAMONO",       // 1-6
    "PGCCOLOR", "VGAMONO", "VGACOLOR", "DCC9-DCC10", "MCGAMONO", "MCGACOLOR", // 7-12
    "NA", "5151-5272", "3295", "5279", "5379-C01", "5379-M01",               // 13-18
    "LCD", "CGA-LCD", "MONO-LCD", "HGCMONO", "HGCPLUS", "HERCINCOLOR",       // 19-24
    "UNKNOWN", "CGABW",                                                      // 25-26
};
constexpr const char* kShortList[] = {
    "NONE", "MDA", "CGA", "3", "EGAC", "EGAM",
    "PGCC", "VGAM", "VGAC", "9-10", "MCGM", "MCGC",
    "NA", "5151", "3295", "5279", "379C", "379M",
    "LCD", "CGAL", "MONL", "HGCM", "HGCP", "HGCC",
    "UNKN", "CGAB",
};
// clang-format on
constexpr auto kLongNames = packTexts<26, packedSize(kLongList)>(kLongList);
constexpr auto kShortNames = packTexts<26, packedSize(kShortList)>(kShortList);

const uint16_t kUnlisted = 13;  // NA
const uint16_t kUnknown = 25;

// The CGA monitor question of +P; the key comes from the keyboard, not from
// standard input, and only M or S (either case) answers it.
char askMonitor(Runtime& rt) {
  TextChannel& out = rt.output;
  out.write(
      "\r\n      (M)ULTI COLOR MONITOR\r\n      (S)INGLE COLOR MONITOR\r\n\r\n"
      "WHICH TYPE OF MONITOR DO YOU HAVE? >");
  char mode;
  do {
    int k = rt.readKey();
    if (k == 0) {
      rt.readKey();  // the scan code of an extended key
      mode = 0;
      continue;
    }
    mode = upcased(static_cast<char>(k));
  } while (mode != 'M' && mode != 'S');
  out.writeln(mode);
  out.writeln();
  return mode;
}

// The video code: from the display combination code on a PS/2 (and for
// the machines that are neither a 3270 PC nor a Convertible, where code 01h
// is a Hercules card's), from the 3270 PC's display type byte, or from the
// Convertible's display word.
uint16_t classifyVideo(Runtime& rt, const Qwik& q, const Options& o) {
  const uint8_t code = q.ACTIVEDISPDEV;
  if (!q.HAVEPS2) {
    if (q.HAVE3270) {
      // The display type byte 00h to 05h; FFh is UNKNOWN, and the codes it
      // does not name (07h: a PC running the 3270 Workstation Program) are
      // NA.
      static constexpr uint8_t k3270[] = {14, 15, 14, 16, 17, 18};
      const uint8_t type = q.ACTIVEDISPDEV3270;
      if (type < sizeof k3270) return k3270[type];
      return type == 0xFF ? kUnknown : kUnlisted;
    }
    switch (q.ALTDISPDEVPCC) {
      case 0: break;
      case 0x5140: return 19;     // LCD
      case 0x5153: return 20;     // CGA-LCD
      case 0x5151: return 21;     // MONO-LCD
      default: return kUnlisted;  // a display word the Convertible does not name
    }
    if (code == MDAMONO) {
      // HGCMONO to HERCINCOLOR are 22 to 24; no card (or no model known)
      // is the plain MDAMONO.
      const uint8_t h = q.HERCMODEL;
      return static_cast<uint8_t>(h - 1) < HERCINCOLOR ? static_cast<uint16_t>(h + 21) : 2;
    }
  }
  if (code == CGACOLOR && o.DO_PROMPT) return askMonitor(rt) == 'S' ? 26 : 3;  // CGABW, CGACOLOR
  // 00h to 08h are 1 to 9; 09h and 0Ah both DCC9-DCC10 (10), 0Bh and 0Ch 11
  // and 12.
  if (code <= 0x0C) return code < 0x0A ? code + 1 : code;
  return code == UNKNOWNDISPLAY ? kUnknown : kUnlisted;
}

// ROWSTR and COLSTR always; with +RC the 40-column and the neither-25-nor-80
// adds.
void getRowCol(GetContext& c) {
  setUnsigned(c.rep.ROWSTR, c.q.CRTROWS);
  setUnsigned(c.rep.COLSTR, c.q.CRTCOLS);
  if (!c.o.DO_RC) return;
  if (c.q.CRTROWS == 25 && c.q.CRTCOLS == 40)
    c.errLevel = static_cast<uint16_t>(c.errLevel + 30);
  else if (c.q.CRTROWS != 25 && c.q.CRTCOLS != 80)
    c.errLevel = static_cast<uint16_t>(c.errLevel + 60);
}

}  // namespace

void GET(Runtime& rt, Qwik& q, const Options& o, Report& rep, uint16_t& errLevel) {
  GetContext c{rt.pc, q, o, rep, errLevel};

  const uint16_t video = classifyVideo(rt, q, o);
  setText(rep.VIDEOTYPE, o.DO_SHORT ? kShortNames.bytes : kLongNames.bytes, video - 1);
  errLevel = o.DO_VID ? video : 0;

  getRowCol(c);
  GET_SYSTEM_VAR(c);
  GET_CPU_VAR(c);
  GET_DOS_VER(c);
  GET_KBD_TYPE(c);

  if (o.anyDrive()) GET_DRIVES(rt.pc, o, rep, errLevel);
}

}  // namespace kestrix
