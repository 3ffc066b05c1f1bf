// Machine identification: the detection's start-up with the processor
// test, the model and submodel bytes, and for the detection report the PC
// model, the processor class, the DOS version and the keyboard type. Each of
// the report's steps fills its report string always and changes ERRLEVEL
// only under its own option.
#pragma once

#include <stdint.h>

#include "common/findings.h"
#include "detect/display.h"

namespace kestrix {

// Start-up of the detection: SUBMODELID 0, FIRSTQINIT, QINIT, the processor
// test.
void initQwik(Platform& pc, Qwik& q);

// Model and submodel bytes from the BIOS configuration table (INT 15h C0h),
// asked only when the model byte is FCh or below.
void GETSUBMODELID(Platform& pc, Qwik& q);

// What the report's steps work on: GET's results and inputs.
struct GetContext {
  Platform& pc;
  Qwik& q;
  const Options& o;
  Report& rep;
  uint16_t& errLevel;  // ERRLEVEL
};

// SYSTYPE from the model and submodel bytes; +SYS sets ERRLEVEL.
void GET_SYSTEM_VAR(GetContext& c);
// CPUTYPE from the processor class; +CPU adds to ERRLEVEL.
void GET_CPU_VAR(GetContext& c);
// DOSVER as major.minor; +E with +VER sets ERRLEVEL.
void GET_DOS_VER(GetContext& c);
// KBDTYPE from the BIOS keyboard flags at 0040:0096; +KBD sets ERRLEVEL.
void GET_KBD_TYPE(GetContext& c);

}  // namespace kestrix
