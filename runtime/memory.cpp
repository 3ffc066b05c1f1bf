/*
 * Measures the program's block from its PSP and ends a start with too little memory.
 */
#include "runtime/memory.h"

#include "platform/pc.h"
#include "runtime/dosapi.h"

namespace kestrix {

uint16_t blockParas(Platform& pc) {
  const uint16_t psp = pc.pspSegment();
  const uint16_t paras = static_cast<uint16_t>(pc.peekw(psp, Psp::kMemoryTop) - psp);
  // With the PSP at 1000h and a top of 9000h, 8000h paragraphs are cut to 1000h, which is 64 KB.
  return paras < 0x1000 ? paras : 0x1000;
}

void requireLeastMemory(Platform& pc, uint16_t paras) {
  if (paras >= kLeastParas) return;
  static const char kLine[] = "\r\nRuntime error 8: not enough memory, KESTRIX needs 50 KB.\r\n";
  static_assert(kNoMemory == 8 && kLeastParas == 50 * 64, "the line names the code and the least");
  uint16_t written;
  dosWrite(pc, 2, kLine, sizeof kLine - 1, written);
  pc.terminate(kNoMemory);
}

}  // namespace kestrix
