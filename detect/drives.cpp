#include "detect/drives.h"

#include "common/numtext.h"
#include "detect/machineid.h"

namespace kestrix {

namespace {

// INT 21h function `fn` for drive `drive` (DL; 1 = A), the other registers
// 0: the registers after the call.
__attribute__((noinline)) Regs driveCall(Platform& pc, uint8_t fn, uint8_t drive) {
  Regs r;
  r.ah = fn;
  r.dl = drive;
  pc.intr(0x21, r);
  return r;
}

}  // namespace

int32_t DISKSIZE(Platform& pc, uint8_t drive) {
  const Regs r = driveCall(pc, 0x36, drive);
  if (r.ax == 0xFFFF) return -1;
  // Sectors per cluster x bytes per sector fits in 32 bits; the cluster
  // count may take the product past 2 GiB (64 KiB clusters), where a signed
  // size would turn negative: such a drive counts as 2 GiB less one byte.
  // The product by the halves of the first one: `high` is its part from
  // bit 16 up.
  const uint32_t cluster = uint32_t(r.ax) * r.cx;
  const uint32_t low = uint32_t(static_cast<uint16_t>(cluster)) * r.dx;
  const uint32_t high = uint32_t(static_cast<uint16_t>(cluster >> 16)) * r.dx + (low >> 16);
  if (static_cast<uint16_t>(high >> 16) != 0 || static_cast<int16_t>(high) < 0) return 0x7FFFFFFF;
  return int32_t(high << 16 | static_cast<uint16_t>(low));
}

namespace {

const uint8_t kFixedDisk = 0xF8;

// The media descriptor byte DOS keeps for drive `drvNum` (1 = A), read
// through the pointer that function 1Ch returns in DS:BX. A failed call
// (AL = FFh) leaves no pointer to read and gives 0.
uint8_t diskType(Platform& pc, uint8_t drvNum) {
  const Regs regs = driveCall(pc, 0x1C, drvNum);
  if (regs.al == 0xFF) return 0;
  return pc.peekb(regs.ds, regs.bx);
}

// The diskette classes by their size in KB: from `lo` to lo + span.
struct Diskette {
  uint16_t lo, span;
};
const Diskette kDiskettes[] = {{340, 30}, {700, 40}, {1100, 200}, {1301, 199}};

// Text k goes with code k + 1: the four diskettes, the hard disk's "H" and
// the missing drive's "N/A".
constexpr const char* kTextList[] = {"525360", "35720", "52512", "35144", "H", "N/A"};
constexpr auto kTexts = packTexts<6, packedSize(kTextList)>(kTextList);
const uint16_t kHard = 4, kMissing = 5;

}  // namespace

void GET_DRIVES(Platform& pc, const Options& o, Report& rep, uint16_t& errLevel) {
  uint16_t err = 0;
  ST20* desc = rep.DRVDESC;
  const bool* asked = o.DO_DRIVE;
  for (uint16_t drvNum = 1; drvNum <= 4; ++drvNum, ++desc, ++asked) {
    desc->clear();
    if (!*asked) continue;
    const uint32_t size = static_cast<uint32_t>(DISKSIZE(pc, static_cast<uint8_t>(drvNum)));
    const uint16_t high = static_cast<uint16_t>(size >> 16);
    uint16_t k = kMissing;
    if (!(high & 0x8000)) {
      // Whole kilobytes; a disk of 64 MB and more is never taken for a
      // diskette.
      const uint32_t kb = size >> 10;
      k = 4;
      if (high < 0x400) {
        k = 0;
        while (k < 4 && static_cast<uint16_t>(kb - kDiskettes[k].lo) > kDiskettes[k].span) ++k;
      }
      if (k == kHard && diskType(pc, static_cast<uint8_t>(drvNum)) != kFixedDisk) {
        // A size no class fits (a 2.88 MB or a 160 KB diskette, say): its
        // kilobytes and "K", so that the variable is never deleted (at most
        // seven digits: the K always fits). The code stays that of the
        // drive classified before.
        appendUnsigned(*desc, kb);
        desc->s[desc->len++] = 'K';
        errLevel = err;
        continue;
      }
    }
    setText(*desc, kTexts.bytes, k);
    err = static_cast<uint16_t>(k + 1);
    // A hard disk's megabytes (below 2,048), a multiple of 5.
    if (k == kHard) appendUnsigned(*desc, static_cast<uint16_t>(high >> 4) / 5 * 5);
    errLevel = err;
  }
}

}  // namespace kestrix
