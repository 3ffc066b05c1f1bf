#include "detect/drives.h"

#include "common/numtext.h"
#include "runtime/dosapi.h"

namespace kestrix {

int32_t DISKSIZE(Platform& pc, uint8_t drive) {
  Regs r;
  r.ah = 0x36;
  r.dl = drive;
  dosCall(pc, r);
  if (r.ax == 0xFFFF) return -1;
  // Sectors per cluster x bytes per sector fits in 32 bits; the cluster
  // count may take the product past 2 GiB (64 KiB clusters), where a signed
  // size would turn negative: such a drive counts as 2 GiB less one byte.
  const uint32_t kMax = 0x7FFFFFFF;
  uint32_t cluster = uint32_t(r.ax) * r.cx;
  if (r.dx != 0 && cluster > kMax / r.dx) return int32_t(kMax);
  return int32_t(cluster * r.dx);
}

namespace {

const uint8_t kFixedDisk = 0xF8;

// The media descriptor byte DOS keeps for drive `drvNum` (1 = A), read
// through the pointer that function 1Ch returns in DS:BX. A failed call
// (AL = FFh) leaves no pointer to read and gives 0.
uint8_t diskType(Platform& pc, uint8_t drvNum) {
  Regs regs;
  regs.ah = 0x1C;
  regs.dl = drvNum;
  dosCall(pc, regs);
  if (regs.al == 0xFF) return 0;
  return pc.peekb(regs.ds, regs.bx);
}

struct Diskette {
  uint16_t lo, hi;  // size range in KB
  const char* desc;
};

// clang-format off
const Diskette kDiskettes[] = {
    {340, 370, "525360"},
    {700, 740, "35720"},
    {1100, 1300, "52512"},
    {1301, 1500, "35144"},
};
// clang-format on

}  // namespace

void GET_DRIVES(Platform& pc, const Options& o, Report& rep, uint16_t& errLevel) {
  uint16_t err = 0;
  ST20* d = rep.DRVDESC;
  for (uint8_t i = 0; i < 4; ++i, ++d) {
    ST20& desc = *d;
    desc.clear();
    if (!o.DO_DRIVE[i]) continue;
    const uint8_t drvNum = static_cast<uint8_t>(i + 1);
    const int32_t size = DISKSIZE(pc, drvNum);
    if (size < 0) {
      desc = "N/A";
      err = 6;
    } else {
      // Whole kilobytes. The ranges compare the full count, so a disk of
      // 64 MB and more is never taken for a diskette.
      const uint32_t kb = static_cast<uint32_t>(size) >> 10;
      const uint16_t kbShort = kb > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(kb);
      uint16_t k = 0;
      while (k < 4 && (kbShort < kDiskettes[k].lo || kbShort > kDiskettes[k].hi)) ++k;
      if (k < 4) {
        desc = kDiskettes[k].desc;
        err = static_cast<uint16_t>(k + 1);
      } else if (diskType(pc, drvNum) == kFixedDisk) {
        desc = "H";
        // Megabytes (below 2,048), a multiple of 5.
        appendUnsigned(desc, static_cast<uint16_t>(static_cast<uint16_t>(kb >> 10) / 5 * 5));
        err = 5;
      } else {
        // A size no class fits (a 2.88 MB or a 160 KB diskette, say): its
        // kilobytes and "K", so that the variable is never deleted. The
        // code stays that of the drive classified before.
        appendUnsigned(desc, kb);
        desc.append('K');
      }
    }
    errLevel = err;
  }
}

}  // namespace kestrix
