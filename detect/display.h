// Display adapter detection: which adapters the PC has and which is active,
// the 3270 PC and PC Convertible cases, the Hercules model, the BIOS model
// byte and the processor class.
#pragma once

#include <stdint.h>

#include "platform/pc.h"
#include "platform/platform.h"

namespace kestrix {

enum HercModel : uint8_t { NOHERC = 0, HGCMONO = 1, HGCPLUS = 2, HERCINCOLOR = 3 };
enum CpuClass : uint8_t { CPU8086 = 0, CPU80186 = 1, CPU80286 = 2, CPU80386 = 3 };

// The detection's state: one object per run, created by the driver. Every
// variable is zero until first written.
struct Qwik {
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

  // true from initQwik to the end of the first QINIT; only then does QINIT
  // run the Hercules test.
  bool FIRSTQINIT = false;
};

// The whole display detection; a later call repeats everything but the
// Hercules test, whose result stands.
void QINIT(Platform& pc, Qwik& q);

}  // namespace kestrix
