// Display adapter detection: which adapters the PC has and which is active,
// the 3270 PC and PC Convertible cases, the Hercules model, the BIOS model
// byte and the processor class.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

enum DisplayDevice : uint8_t {
  NODISPLAY = 0, MDAMONO = 1, CGACOLOR = 2, DCC3 = 3, EGACOLOR = 4, EGAMONO = 5,
  PGCCOLOR = 6, VGAMONO = 7, VGACOLOR = 8, DCC9 = 9, DCC10 = 10, MCGAMONO = 11,
  MCGACOLOR = 12, UNKNOWN = 255
};
enum HercModel : uint8_t { NOHERC = 0, HGCMONO = 1, HGCPLUS = 2, HERCINCOLOR = 3 };
enum CpuClass : uint8_t { CPU8086 = 0, CPU80186 = 1, CPU80286 = 2, CPU80386 = 3 };

// The unit's state: one object per run, created by the driver.
struct Qwik {
  uint8_t SYSTEMID = 0;
  uint8_t SUBMODELID = 0;
  uint8_t CPUID = CPU8086;
  bool HAVEPS2 = false;
  bool HAVE3270 = false;
  uint8_t ACTIVEDISPDEV = NODISPLAY;
  uint8_t ACTIVEDISPDEV3270 = 0;
  uint8_t ALTDISPDEV = NODISPLAY;
  uint16_t ALTDISPDEVPCC = 0;
  uint8_t HERCMODEL = NOHERC;
  uint8_t CRTROWS = 0;
  uint8_t CRTCOLS = 0;
  bool FIRSTQINIT = false;
};

// Unit initialisation: SUBMODELID 0, FIRSTQINIT, QINIT, GETCPUID.
void QWIK_INIT(Platform& pc, Qwik& q);
void QINIT(Platform& pc, Qwik& q);
void GETSUBMODELID(Platform& pc, Qwik& q);
