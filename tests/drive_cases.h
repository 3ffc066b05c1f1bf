// Drives of many sizes and what KESTRIX makes of them: the cases that the
// unit tests classify and the end-to-end tests run whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>

namespace kestrix {

// A drive of `bytes` total with 512-byte sectors and the smallest cluster
// that keeps the cluster count within 16 bits.
inline nlohmann::json driveOf(uint32_t bytes, const nlohmann::json& media) {
  uint32_t spc = 1;
  while (bytes / 512 / spc > 65535) spc *= 2;
  EXPECT_EQ(bytes % (512 * spc), 0u) << bytes;
  return {{"bytes_per_sector", 512},
          {"sectors_per_cluster", spc},
          {"clusters", bytes / 512 / spc},
          {"media", media}};
}

struct DriveCase {
  nlohmann::json drive;  // the description of drive C
  const char* desc;
  uint16_t code;
};

inline constexpr uint32_t KB = 1024;

inline const DriveCase kDriveCases[] = {
    // The four diskettes, at sizes their formats have and at the range bounds.
    {driveOf(362496, "FD"), "525360", 1},
    {driveOf(730112, "F9"), "35720", 2},
    {driveOf(1213952, "F9"), "52512", 3},
    {driveOf(1457664, "F0"), "35144", 4},
    {driveOf(340 * KB, "F8"), "525360", 1},  // the range wins over the media byte
    {driveOf(370 * KB, "FD"), "525360", 1},
    {driveOf(700 * KB, "F9"), "35720", 2},
    {driveOf(740 * KB, "F9"), "35720", 2},
    {driveOf(1100 * KB, "F9"), "52512", 3},
    {driveOf(1300 * KB, "F9"), "52512", 3},
    {driveOf(1301 * KB, "F0"), "35144", 4},
    {driveOf(1500 * KB, "F0"), "35144", 4},
    // Just outside the ranges: the media byte decides.
    {driveOf(339 * KB, "FD"), "339K", 0},
    {driveOf(340 * KB - 512, "FD"), "339K", 0},  // 339.5 KB rounds down
    {driveOf(371 * KB, "F8"), "H0", 5},
    {driveOf(699 * KB, "F9"), "699K", 0},
    {driveOf(741 * KB, "F8"), "H0", 5},
    {driveOf(1099 * KB, "F9"), "1099K", 0},
    {driveOf(1501 * KB, "F0"), "1501K", 0},
    // Hard disks: whole megabytes rounded down to a multiple of 5.
    {driveOf(21309440, "F8"), "H20", 5},
    {driveOf(33462272, "F8"), "H30", 5},
    {driveOf(4000 * KB, "F8"), "H0", 5},
    {driveOf(10 * 1024 * KB, "F0"), "10240K", 0},  // measured, but no fixed disk
    // Diskettes of no listed format: named by their size, never empty.
    {driveOf(2949120, "F0"), "2880K", 0},
    {driveOf(163840, "FE"), "160K", 0},
    {driveOf(184320, "FC"), "180K", 0},
    // 65,896 KB is 360 KB modulo 64 Ki: a hard disk all the same.
    {driveOf(65896 * KB, "F8"), "H60", 5},
    // 64 KiB clusters x 65535: past 2 GiB, counted as 2 GiB less one byte.
    {{{"bytes_per_sector", 512},
      {"sectors_per_cluster", 128},
      {"clusters", 65535},
      {"media", "F8"}},
     "H2045",
     5},
    // No such drive, and no diskette in the drive.
    {"absent", "N/A", 6},
    {"no_medium", "N/A", 6},
};

}  // namespace kestrix
