// DOS services over the platform's interrupt door: the general INT 21h
// call on a register record, the handle write and check that the text
// channels use, and the disk size.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

namespace kestrix {

// INT 21h with the registers in `r`; the registers after the call come back
// in `r` (DS and ES included, as DOS left them). DS goes in as the program's
// own, and the program's DS is restored before the call returns.
void MSDOS(Platform& pc, Regs& r);

// Writes n bytes to `handle` (function 40h) and returns 0 or the DOS error
// code; `written` receives the count DOS reported.
uint16_t dosWrite(Platform& pc, uint8_t handle, const char* p, uint16_t n, uint16_t& written);
// 0 when `handle` is open, else the DOS error code (function 4400h).
uint16_t dosCheckHandle(Platform& pc, uint8_t handle);

// Total size in bytes of drive `drive` (1 = A, 2 = B, ...) from INT 21h
// function 36h: sectors per cluster x bytes per sector x total clusters, or
// -1 when DOS answers AX = FFFFh (no such drive, or it cannot be read). A
// product beyond the largest signed 32-bit value gives that largest value.
int32_t DISKSIZE(Platform& pc, uint8_t drive);

}  // namespace kestrix
