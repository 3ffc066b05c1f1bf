// The block DOS gave the program: how far it reaches, the part of the
// workspace that lies in it, and the refusal to run in less than the least.
#pragma once

#include <stdint.h>

#include "platform/memory.h"
#include "platform/platform.h"

namespace kestrix {

// The paragraphs from the PSP to the end of the program's block
// (PSP:0002h), at most 1000h: where the block or the segment ends,
// whichever comes first.
uint16_t blockParas(Platform& pc);

// Ends the program when its block is smaller than the least: one line on
// standard error and exit code kNoMemory, before anything else is touched.
void requireLeastMemory(Platform& pc, uint16_t paras);

// The bytes of the workspace below the stack of a block of `paras`
// paragraphs (at least the least), at most `most`.
inline uint16_t workspaceRoom(uint16_t paras, uint16_t most) {
  const uint16_t room = static_cast<uint16_t>((paras - (kWorkspaceAt + kStackBytes) / 16) << 4);
  return room < most ? room : most;
}

}  // namespace kestrix
