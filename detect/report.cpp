#include "detect/report.h"

#include "common/numtext.h"
#include "detect/drives.h"
#include "detect/machineid.h"

namespace kestrix {

namespace {

struct VideoName {
  const char* longName;
  const char* shortName;
  uint8_t code;
};

// clang-format off
// Display combination codes 00h to 0Ch; 0Dh to FEh and FFh follow below.
constexpr VideoName kDisplayCodes[] = {
    {"NODISPLAY",  "NONE", 1},   // 00h
    {"MDAMONO",    "MDA",  2},
    {"CGACOLOR",   "CGA",  3},
    {"DCC3",       "3",    4},
    {"EGACOLOR",   "EGAC", 5},
    {"EGAMONO",    "EGAM", 6},
    {"PGCCOLOR",   "PGCC", 7},
    {"VGAMONO",    "VGAM", 8},
    {"VGACOLOR",   "VGAC", 9},
    {"DCC9-DCC10", "9-10", 10},  // 09h
    {"DCC9-DCC10", "9-10", 10},  // 0Ah
    {"MCGAMONO",   "MCGM", 11},
    {"MCGACOLOR",  "MCGC", 12},  // 0Ch
};
constexpr VideoName kUnlisted = {"NA",      "NA",   13};
constexpr VideoName kUnknown  = {"UNKNOWN", "UNKN", 25};

// HERCMODEL, for a monochrome display without the display combination code.
constexpr VideoName kHercules[] = {
    {"MDAMONO",     "MDA",  2},   // NOHERC
    {"HGCMONO",     "HGCM", 22},
    {"HGCPLUS",     "HGCP", 23},
    {"HERCINCOLOR", "HGCC", 24},
};

// The 3270 PC's display type byte 00h to 05h; FFh is UNKNOWN, and the codes
// it does not name (07h: a PC running the 3270 Workstation Program) are NA.
constexpr VideoName k3270[] = {
    {"5151-5272", "5151", 14},  // 00h
    {"3295",      "3295", 15},
    {"5151-5272", "5151", 14},
    {"5279",      "5279", 16},
    {"5379-C01",  "379C", 17},
    {"5379-M01",  "379M", 18},  // 05h
};

constexpr VideoName kCgaMulti  = {"CGACOLOR", "CGA",  3};
constexpr VideoName kCgaSingle = {"CGABW",    "CGAB", 26};
// clang-format on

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

// The display combination code table; code 01h goes to the Hercules table
// when `hercules` is set.
const VideoName& byDisplayCode(Runtime& rt, const Qwik& q, const Options& o, bool hercules) {
  const uint8_t code = q.ACTIVEDISPDEV;
  if (code == MDAMONO && hercules)
    return q.HERCMODEL <= HERCINCOLOR ? kHercules[q.HERCMODEL] : kHercules[0];
  if (code == CGACOLOR && o.DO_PROMPT) return askMonitor(rt) == 'S' ? kCgaSingle : kCgaMulti;
  if (code < sizeof kDisplayCodes / sizeof kDisplayCodes[0]) return kDisplayCodes[code];
  return code == UNKNOWNDISPLAY ? kUnknown : kUnlisted;
}

const VideoName& classifyVideo(Runtime& rt, const Qwik& q, const Options& o) {
  if (q.HAVEPS2) return byDisplayCode(rt, q, o, false);
  if (q.HAVE3270) {
    const uint8_t code = q.ACTIVEDISPDEV3270;
    if (code < sizeof k3270 / sizeof k3270[0]) return k3270[code];
    return code == 0xFF ? kUnknown : kUnlisted;
  }
  if (q.ALTDISPDEVPCC != 0) {
    static constexpr VideoName kLcd = {"LCD", "LCD", 19};
    static constexpr VideoName kCgaLcd = {"CGA-LCD", "CGAL", 20};
    static constexpr VideoName kMonoLcd = {"MONO-LCD", "MONL", 21};
    switch (q.ALTDISPDEVPCC) {
      case 0x5140: return kLcd;
      case 0x5153: return kCgaLcd;
      case 0x5151: return kMonoLcd;
      default: return kUnlisted;  // a display word the Convertible does not name
    }
  }
  return byDisplayCode(rt, q, o, true);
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

  const VideoName& video = classifyVideo(rt, q, o);
  rep.VIDEOTYPE = o.DO_SHORT ? video.shortName : video.longName;
  errLevel = video.code;
  if (!o.DO_VID) errLevel = 0;

  getRowCol(c);
  GET_SYSTEM_VAR(c);
  GET_CPU_VAR(c);
  GET_DOS_VER(c);
  GET_KBD_TYPE(c);

  if (o.anyDrive()) GET_DRIVES(rt.pc, o, rep, errLevel);
}

}  // namespace kestrix
