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

namespace {

using nlohmann::json;

const uint16_t kMediaSeg = 0x0070;
const uint16_t kMediaOfs = 0x0200;  // above the DOS vectors' IRETs at 0070:0100

struct Drive {
  uint16_t bytesPerSector, sectorsPerCluster, clusters, freeClusters;
  uint8_t media;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw MachineError("drives." + where + ": " + what);
}

uint16_t number(const json& d, const std::string& where, const char* key, long lo, long hi,
                std::optional<long> dflt = std::nullopt) {
  if (!d.contains(key)) {
    if (dflt) return static_cast<uint16_t>(*dflt);
    fail(where, std::string("missing \"") + key + "\"");
  }
  const json& v = d[key];
  if (!v.is_number_integer()) fail(where, std::string("\"") + key + "\" must be an integer");
  long n = v.get<long>();
  if (n < lo || n > hi)
    fail(where, std::string("\"") + key + "\" must lie in " + std::to_string(lo) + ".." +
                    std::to_string(hi));
  return static_cast<uint16_t>(n);
}

uint8_t mediaByte(const json& d, const std::string& where) {
  if (!d.contains("media")) fail(where, "missing \"media\"");
  const json& v = d["media"];
  if (v.is_number_integer()) {
    long n = v.get<long>();
    if (n < 0 || n > 255) fail(where, "\"media\" must lie in 0..255");
    return static_cast<uint8_t>(n);
  }
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
      s = s.substr(2);
    else if (s.size() > 1 && (s.back() == 'h' || s.back() == 'H'))
      s.pop_back();
    if (!s.empty() && s.size() <= 2 && s.find_first_not_of("0123456789abcdefABCDEF") == s.npos)
      return static_cast<uint8_t>(std::stoul(s, nullptr, 16));
  }
  fail(where, "\"media\" must be a hexadecimal byte such as \"F8\" or a number 0..255");
}

Drive readDrive(const json& d, const std::string& where) {
  for (auto it = d.begin(); it != d.end(); ++it) {
    const std::string& k = it.key();
    if (k != "bytes_per_sector" && k != "sectors_per_cluster" && k != "clusters" &&
        k != "free_clusters" && k != "media")
      fail(where, "unknown key \"" + k + "\"");
  }
  Drive r{};
  r.bytesPerSector = number(d, where, "bytes_per_sector", 1, 65535);
  r.sectorsPerCluster = number(d, where, "sectors_per_cluster", 1, 255);
  r.clusters = number(d, where, "clusters", 0, 65535);
  r.freeClusters = number(d, where, "free_clusters", 0, r.clusters, 0);
  r.media = mediaByte(d, where);
  return r;
}

}  // namespace

void installDisks(SimMachine& m, const json& desc) {
  // Index 0 is A; an empty entry is no readable drive.
  auto drives = std::make_shared<std::array<std::optional<Drive>, 26>>();
  if (desc.contains("drives")) {
    const json& list = desc["drives"];
    if (!list.is_object()) throw MachineError("drives: must be an object keyed by drive letter");
    for (auto it = list.begin(); it != list.end(); ++it) {
      const std::string& letter = it.key();
      if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z')
        fail(letter, "a drive is named by one upper-case letter A to Z");
      const json& v = it.value();
      const unsigned i = unsigned(letter[0] - 'A');
      if (v.is_string() && (v == "absent" || v == "no_medium")) continue;
      if (!v.is_object()) fail(letter, "must be \"absent\", \"no_medium\" or an object");
      (*drives)[i] = readDrive(v, letter);
    }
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
