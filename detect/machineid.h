// Machine identification for the detection report: the PC model, the
// processor class, the DOS version and the keyboard type. Each fills its
// report string always and changes ERRLEVEL only under its own option.
#pragma once

#include <stdint.h>

#include "detect/report.h"

namespace kestrix {

// SYSTYPE from the model and submodel bytes; +SYS sets ERRLEVEL.
void GET_SYSTEM_VAR(GetContext& c);
// CPUTYPE from the processor class; +CPU adds to ERRLEVEL.
void GET_CPU_VAR(GetContext& c);
// DOSVER as major.minor; +E with +VER sets ERRLEVEL.
void GET_DOS_VER(GetContext& c);
// KBDTYPE from the BIOS keyboard flags at 0040:0096; +KBD sets ERRLEVEL.
void GET_KBD_TYPE(GetContext& c);

}  // namespace kestrix
