// DOS services over the platform's interrupt door: the general INT 21h
// call on a register record, the handle write and check that the text
// channels use.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

namespace kestrix {

// INT 21h with the registers in `r`; the registers after the call come back
// in `r` (DS and ES included, as DOS left them). DS goes in as the program's
// own, and the program's DS is restored before the call returns.
void dosCall(Platform& pc, Regs& r);

// Writes n bytes to `handle` (function 40h) and returns 0 or the DOS error
// code; `written` receives the count DOS reported.
uint16_t dosWrite(Platform& pc, uint8_t handle, const char* p, uint16_t n, uint16_t& written);
// 0 when `handle` is open, else the DOS error code (function 4400h).
uint16_t dosCheckHandle(Platform& pc, uint8_t handle);

}  // namespace kestrix
