// Display adapter detection: which adapters the PC has and which is active,
// the 3270 PC and PC Convertible cases, the Hercules model, the BIOS model
// byte and the processor class.
#pragma once

#include <stdint.h>

#include "platform/pc.h"
#include "platform/platform.h"

namespace kestrix {

enum DisplayDevice : uint8_t {
  NODISPLAY = 0,
  MDAMONO = 1,
  CGACOLOR = 2,
  DCC3 = 3,
  EGACOLOR = 4,
  EGAMONO = 5,
  PGCCOLOR = 6,
  VGAMONO = 7,
  VGACOLOR = 8,
  DCC9 = 9,
  DCC10 = 10,
  MCGAMONO = 11,
  MCGACOLOR = 12,
  UNKNOWNDISPLAY = 255  // UNKNOWN; the name keeps clear of an UNKNOWN macro
};
enum HercModel : uint8_t { NOHERC = 0, HGCMONO = 1, HGCPLUS = 2, HERCINCOLOR = 3 };
enum CpuClass : uint8_t { CPU8086 = 0, CPU80186 = 1, CPU80286 = 2, CPU80386 = 3 };

// The unit's state: one object per run, created by the driver. Every
// variable is zero until first written.
struct Qwik {
  // The unit's names for BIOS data area fields (segment Bda::kSegment).
  static constexpr uint16_t VIDEOMODE = Bda::kVideoMode;
  static constexpr uint16_t CRTCOLUMNS = Bda::kColumns;
  static constexpr uint16_t VIDEOPAGE = Bda::kVideoPage;
  static constexpr uint16_t EGAROWS = Bda::kRowsLess1;
  static constexpr uint16_t EGAFONTSIZE = Bda::kFontHeight;
  static constexpr uint16_t EGAINFO = Bda::kEgaInfo;

  uint8_t SYSTEMID = 0;
  uint8_t SUBMODELID = 0;
  uint8_t CPUID = CPU8086;
  uint8_t QVIDEOMODE = 0;
  // The screen's text rows and columns.
  uint8_t CRTROWS = 0;
  uint8_t CRTCOLS = 0;
  bool HAVEPS2 = false;
  bool HAVE3270 = false;
  uint8_t ACTIVEDISPDEV = NODISPLAY;
  uint8_t ACTIVEDISPDEV3270 = 0;
  uint8_t ALTDISPDEV = NODISPLAY;
  uint16_t ALTDISPDEVPCC = 0;
  uint8_t HERCMODEL = NOHERC;

  // TRUE from the unit initialisation to the end of the first QINIT; only
  // then does QINIT run the Hercules test.
  bool FIRSTQINIT = false;
};

// Unit initialisation: SUBMODELID 0, FIRSTQINIT, QINIT, the processor test.
void QWIK_INIT(Platform& pc, Qwik& q);

// The whole display detection; a later call repeats everything but the
// Hercules test, whose result stands.
void QINIT(Platform& pc, Qwik& q);

// Model and submodel bytes from the BIOS configuration table (INT 15h C0h),
// asked only when the model byte is FCh or below.
void GETSUBMODELID(Platform& pc, Qwik& q);

}  // namespace kestrix
