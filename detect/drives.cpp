#include "detect/drives.h"

#include "common/numtext.h"
#include "platform/dosapi.h"

namespace {

const uint8_t kFixedDisk = 0xF8;

// The media descriptor byte DOS keeps for drive `DRVNUM` (1 = A), read
// through the pointer that function 1Ch returns in DS:BX. A failed call
// (AL = FFh) leaves no pointer to read and gives 0.
uint8_t DISKTYPE(Platform& pc, uint8_t DRVNUM) {
  Regs REGS;
  REGS.ah = 0x1C;
  REGS.dl = DRVNUM;
  MSDOS(pc, REGS);
  if (REGS.al == 0xFF) return 0;
  return pc.peekb(REGS.ds, REGS.bx);
}

struct Diskette {
  int32_t lo, hi;  // size range in KB
  const char* desc;
};

const Diskette kDiskettes[] = {
    {340, 370, "525360"},
    {700, 740, "35720"},
    {1100, 1300, "52512"},
    {1301, 1500, "35144"},
};

}  // namespace

void GET_DRIVES(Platform& pc, const Options& o, Report& rep, uint16_t& ERRLEVEL) {
  uint16_t ERR = 0;
  for (ST20& d : rep.DRVDESC) d.clear();
  const bool asked[4] = {o.DO_DRIVEA, o.DO_DRIVEB, o.DO_DRIVEC, o.DO_DRIVED};

  for (uint8_t i = 0; i < 4; ++i) {
    if (!asked[i]) continue;
    const uint8_t drvnum = static_cast<uint8_t>(i + 1);
    ST20& desc = rep.DRVDESC[i];
    const int32_t D = DISKSIZE(pc, drvnum);
    // Whole kilobytes (-1 gives 0). The ranges compare the full count, so a
    // disk of 64 MB and more is never taken for a diskette.
    int32_t X = D / 1024;

    bool decided = false;
    for (uint16_t k = 0; k < 4 && !decided; ++k) {
      if (X >= kDiskettes[k].lo && X <= kDiskettes[k].hi) {
        desc = kDiskettes[k].desc;
        ERR = static_cast<uint16_t>(k + 1);
        decided = true;
      }
    }
    if (!decided) {
      if (D == -1) {
        desc = "N/A";
        ERR = 6;
      } else if (DISKTYPE(pc, drvnum) == kFixedDisk) {
        X = X / 1024 / 5 * 5;
        desc = "H";
        appendUnsigned(desc, static_cast<uint32_t>(X));
        ERR = 5;
      } else {
        // A size no class fits (a 2.88 MB or a 160 KB diskette, say): its
        // kilobytes and "K", so that the variable is never deleted. The
        // code stays that of the drive classified before.
        appendUnsigned(desc, static_cast<uint32_t>(X));
        desc.append('K');
      }
    }
    ERRLEVEL = ERR;
  }
}
