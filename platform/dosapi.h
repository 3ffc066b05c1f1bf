// DOS services that the detection calls through the platform's interrupt
// door: the general INT 21h call on a register record, and the disk size.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// INT 21h with the registers in `r`; the registers after the call come back
// in `r` (DS and ES included, as DOS left them). DS goes in as the program's
// own, and the program's DS is restored before the call returns.
void MSDOS(Platform& pc, Regs& r);

// Total size in bytes of drive `drive` (1 = A, 2 = B, ...) from INT 21h
// function 36h: sectors per cluster x bytes per sector x total clusters, or
// -1 when DOS answers AX = FFFFh (no such drive, or it cannot be read). A
// product beyond the largest signed 32-bit value gives that largest value.
int32_t DISKSIZE(Platform& pc, uint8_t drive);
