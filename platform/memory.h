// The program's near memory, the block DOS gave it as its PSP names it:
// the PSP, code and data from 0100h, the workspace (one large buffer: the
// environment's copy or the unpacked help) from a fixed offset, and the
// stack at the top of the block, at most 64 KiB up. Both builds lay it out
// by these figures. Plain #defines first: the DOS start-up reads them too.
#pragma once

#define KX_WORKSPACE_AT 0x8400  // the workspace's offset; the link holds code and data below it
#define KX_STACK_BYTES 0x1000   // the stack's room at the top of the block
#define KX_LEAST_PARAS 0x0C80   // the least block the program runs in: 50 KB from its PSP
#define KX_NO_MEMORY 8          // the exit code below it: DOS's "insufficient memory"

#ifndef __ASSEMBLER__
#include <stdint.h>

namespace kestrix {

inline constexpr uint16_t kWorkspaceAt = KX_WORKSPACE_AT;
inline constexpr uint16_t kStackBytes = KX_STACK_BYTES;
inline constexpr uint16_t kLeastParas = KX_LEAST_PARAS;
inline constexpr uint8_t kNoMemory = KX_NO_MEMORY;

}  // namespace kestrix
#endif
