// Drives of many sizes and what KESTRIX makes of them: the cases that the
// unit tests classify, and one of each class of result that the end-to-end
// tests run whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>

namespace kestrix {

// A drive of `bytes` total with 512-byte sectors and the smallest cluster
// that keeps the cluster count within 16 bits. Called inside a test: the
// size must be a whole number of those clusters.
inline nlohmann::json driveOf(uint32_t bytes, const nlohmann::json& media) {
  uint32_t spc = 1;
  while (bytes / 512 / spc > 65535) spc *= 2;
  EXPECT_EQ(bytes % (512 * spc), 0u) << bytes;
  return {{"bytes_per_sector", 512},
          {"sectors_per_cluster", spc},
          {"clusters", bytes / 512 / spc},
          {"media", media}};
}

// Drive C and what it gives. The table holds the size and media byte only,
// so that each row's description (drive()) is made, and checked, inside
// the test that takes the row.
struct DriveCase {
  uint32_t bytes;     // its size (driveOf), or 0
  const char* media;  // its media byte; with 0 bytes "absent" or "no_medium"
  const char* desc;
  uint16_t code;
  bool runWhole = false;  // run whole too (tests/e2e), for its class of result
  nlohmann::json drive() const {
    return bytes == 0 ? nlohmann::json(media) : driveOf(bytes, media);
  }
};

// The row in a test's name: "362496_FD", "absent".
inline void PrintTo(const DriveCase& c, std::ostream* os) {
  if (c.bytes != 0) *os << c.bytes << "_";
  *os << c.media;
}

inline constexpr uint32_t KB = 1024;

// The rows marked true are run whole too: each errorlevel code, with it each
// form of the variable (a diskette's name, a size in K, a hard disk's
// megabytes, N/A), and the size past 2 GiB.
inline const DriveCase kDriveCases[] = {
    // The four diskettes, at sizes their formats have and at the range bounds.
    {362496, "FD", "525360", 1, true},
    {730112, "F9", "35720", 2, true},
    {1213952, "F9", "52512", 3, true},
    {1457664, "F0", "35144", 4, true},
    {340 * KB, "F8", "525360", 1},  // the range wins over the media byte
    {370 * KB, "FD", "525360", 1},
    {700 * KB, "F9", "35720", 2},
    {740 * KB, "F9", "35720", 2},
    {1100 * KB, "F9", "52512", 3},
    {1300 * KB, "F9", "52512", 3},
    {1301 * KB, "F0", "35144", 4},
    {1500 * KB, "F0", "35144", 4},
    // Just outside the ranges: the media byte decides.
    {339 * KB, "FD", "339K", 0, true},
    {340 * KB - 512, "FD", "339K", 0},  // 339.5 KB rounds down
    {371 * KB, "F8", "H0", 5},
    {699 * KB, "F9", "699K", 0},
    {741 * KB, "F8", "H0", 5},
    {1099 * KB, "F9", "1099K", 0},
    {1501 * KB, "F0", "1501K", 0},
    // Hard disks: whole megabytes rounded down to a multiple of 5.
    {21309440, "F8", "H20", 5, true},
    {33462272, "F8", "H30", 5},
    {4000 * KB, "F8", "H0", 5},
    {10 * 1024 * KB, "F0", "10240K", 0},  // measured, but no fixed disk
    // Diskettes of no listed format: named by their size, never empty.
    {2949120, "F0", "2880K", 0},
    {163840, "FE", "160K", 0},
    {184320, "FC", "180K", 0},
    // 65,896 KB is 360 KB modulo 64 Ki: a hard disk all the same.
    {65896 * KB, "F8", "H60", 5},
    // 64 KiB clusters x 65535: past 2 GiB, counted as 2 GiB less one byte.
    {4294901760u, "F8", "H2045", 5, true},
    // No such drive, and no diskette in the drive.
    {0, "absent", "N/A", 6, true},
    {0, "no_medium", "N/A", 6},
};

}  // namespace kestrix
