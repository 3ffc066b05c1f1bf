// The master environment block copied whole into the program's own memory:
// read with one block move, worked on there, and only the bytes that
// changed written back, with one block move, when the block must stand.
#pragma once

#include <stdint.h>

#include "environment/envblock.h"
#include "platform/platform.h"

namespace kestrix {

class EnvCopy final : public BufferBlock {
 public:
  // The largest block copied; a larger one is worked on where it stands.
  static constexpr uint16_t kCapacity = 0x5000;

  // `bytes`: kCapacity bytes of the program's own to copy into.
  explicit constexpr EnvCopy(uint8_t* bytes) : BufferBlock(bytes, 0), bytes_(bytes) {}

  // Copies the block of `len` bytes at seg:0000. FALSE, and holding no
  // block, when it is larger than kCapacity.
  bool load(Platform& pc, uint16_t seg, uint16_t len);
  void drop() { seg_ = 0; }
  // Whether the copy is that of the block at `seg` of `len` bytes.
  bool holds(uint16_t seg, uint16_t len) const { return seg != 0 && seg == seg_ && size() == len; }
  // Writes the bytes changed since the last write-back to the block.
  void writeBack();

 private:
  void changed(uint16_t ofs, uint16_t n) override;

  Platform* pc_ = nullptr;
  uint16_t seg_ = 0;
  uint16_t changedFrom_ = 0;  // the changed bytes: [changedFrom_, changedTo_)
  uint16_t changedTo_ = 0;
  uint8_t* bytes_;
};

}  // namespace kestrix
