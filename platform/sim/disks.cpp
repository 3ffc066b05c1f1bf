// The disk answers of the simulated DOS: INT 21h function 36h (disk free
// space) and function 1Ch (allocation information, with DS:BX pointing at
// the drive's media descriptor byte, as DOS points at its FAT ID byte).
//
// Description keys: an object "drives" whose keys are drive letters "A" to
// "Z" (upper case); a letter that is not listed is no drive. Each value is
//
//   "absent"     no such drive: 36h gives AX = FFFFh, 1Ch gives AL = FFh
//   "no_medium"  a removable drive with nothing in it: the disk error is
//                failed without a question, so the answers are those of
//                "absent"
//   an object    a readable drive:
//     "bytes_per_sector"     1..65535 (CX of both functions)
//     "sectors_per_cluster"  1..255 (AX of 36h, AL of 1Ch)
//     "clusters"             total clusters, 0..65535 (DX of both)
//     "free_clusters"        optional, 0..clusters, default 0 (BX of 36h)
//     "media"                the media descriptor byte: hexadecimal text of
//                            1 or 2 digits ("F8", "F8h" or "0xF8") or a
//                            number 0..255
//
// Example: "drives": {"A": {"bytes_per_sector": 512, "sectors_per_cluster": 2,
//   "clusters": 354, "media": "FD"}, "B": "absent", "C": {...,"media": "F8"}}
//
// A drive number of 0 in DL (the current drive) answers for C. Without a
// "drives" key every drive is absent. The media bytes lie in a table in the
// simulated DOS kernel at kMediaSeg:kMediaOfs, one byte per drive letter.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/sim/builder.h"
#include "platform/sim/describe.h"

namespace kestrix {

namespace {

using describe::checkKeys;
using describe::fail;
using describe::section;
using nlohmann::json;

const uint16_t kMediaSeg = 0x0070;
const uint16_t kMediaOfs = 0x0200;  // above the DOS vectors' IRETs at 0070:0100

struct Drive {
  uint16_t bytesPerSector, sectorsPerCluster, clusters, freeClusters;
  uint8_t media;
};

// Sizes are plain integers; the media byte is also hex text of 1 or 2 digits.
constexpr describe::Numbers kInteger{nullptr, 0};
constexpr describe::Numbers kMedia{"F8", 2, true};

Drive readDrive(const json& d, const std::string& where) {
  checkKeys(d, where,
            {"bytes_per_sector", "sectors_per_cluster", "clusters", "free_clusters", "media"});
  Drive r{};
  r.bytesPerSector = static_cast<uint16_t>(kInteger.at(d, "bytes_per_sector", where, 1, 65535));
  r.sectorsPerCluster = static_cast<uint16_t>(kInteger.at(d, "sectors_per_cluster", where, 1, 255));
  r.clusters = static_cast<uint16_t>(kInteger.at(d, "clusters", where, 0, 65535));
  r.freeClusters = static_cast<uint16_t>(kInteger.at(d, "free_clusters", where, 0, r.clusters, 0));
  r.media = static_cast<uint8_t>(kMedia.at(d, "media", where, 0, 255));
  return r;
}

}  // namespace

void installDisks(SimMachine& m, const json& desc) {
  // Index 0 is A; an empty entry is no readable drive.
  auto drives = std::make_shared<std::array<std::optional<Drive>, 26>>();
  const json& list = section(desc, "drives");
  if (!list.is_object()) fail("drives", "must be an object keyed by drive letter");
  for (auto it = list.begin(); it != list.end(); ++it) {
    const std::string& letter = it.key();
    const std::string where = "drives." + letter;
    if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z')
      fail(where, "a drive is named by one upper-case letter A to Z");
    const json& v = it.value();
    const unsigned i = unsigned(letter[0] - 'A');
    if (v.is_string() && (v == "absent" || v == "no_medium")) continue;
    if (!v.is_object()) fail(where, "must be \"absent\", \"no_medium\" or an object");
    (*drives)[i] = readDrive(v, where);
  }
  for (unsigned i = 0; i < 26; ++i)
    m.setByte(kMediaSeg, static_cast<uint16_t>(kMediaOfs + i),
              (*drives)[i] ? (*drives)[i]->media : 0);

  // DL: 0 = current drive (C), 1 = A, ...; nullptr for no readable drive.
  auto lookup = [drives](uint8_t dl) -> const Drive* {
    unsigned i = dl == 0 ? 2u : unsigned(dl) - 1;
    if (i >= 26 || !(*drives)[i]) return nullptr;
    return &*(*drives)[i];
  };

  m.onInt(0x21, 0x36, [lookup](Regs& r) {
    const Drive* d = lookup(r.dl);
    if (!d) {
      r.ax = 0xFFFF;
      return;
    }
    r.ax = d->sectorsPerCluster;
    r.bx = d->freeClusters;
    r.cx = d->bytesPerSector;
    r.dx = d->clusters;
  });
  m.onInt(0x21, 0x1C, [lookup](Regs& r) {
    const Drive* d = lookup(r.dl);
    if (!d) {
      r.al = 0xFF;
      return;
    }
    const unsigned i = r.dl == 0 ? 2u : unsigned(r.dl) - 1;
    r.al = static_cast<uint8_t>(d->sectorsPerCluster);
    r.cx = d->bytesPerSector;
    r.dx = d->clusters;
    r.ds = kMediaSeg;
    r.bx = static_cast<uint16_t>(kMediaOfs + i);
  });
}

}  // namespace kestrix
