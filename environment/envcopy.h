// The master environment block copied into the program's own memory as far
// as the operations read it: from its start, in block moves, as they walk
// it. They work on the copy, and only the bytes that changed are written
// back, with one block move, when the block must stand.
#pragma once

#include <stdint.h>

#include "environment/envblock.h"
#include "platform/platform.h"

namespace kestrix {

class EnvCopy final : public EnvBlock {
 public:
  // The largest block copied; a larger one is worked on where it stands.
  static constexpr uint16_t kCapacity = 0x5000;

  // `bytes`: `capacity` bytes (at most kCapacity) of the program's own to
  // copy into.
  constexpr EnvCopy(uint8_t* bytes, uint16_t capacity)
      : EnvBlock(0, 0, bytes),
        bytes_(bytes),
        capacity_(capacity < kCapacity ? capacity : kCapacity) {}

  // Takes on the block of `len` bytes at seg:0000; nothing is read yet.
  // false, and holding no block, when it is larger than the capacity.
  bool load(Platform& pc, uint16_t seg, uint16_t len);
  void drop() { seg_ = 0; }
  // Whether the copy is that of the block at `seg` of `len` bytes.
  bool holds(uint16_t seg, uint16_t len) const { return seg != 0 && seg == seg_ && size() == len; }
  // Writes the bytes changed since the last write-back to the block;
  // returns `result`, that of the operation that changed them.
  uint16_t writeBack(uint16_t result = 0) {
    if (changedFrom_ != changedTo_) flush();
    return result;
  }

 private:
  static constexpr uint16_t kStep = 128;  // read ahead of a walk

  void fetch(uint16_t ofs, void* dst, uint16_t n) override;
  void store(uint16_t ofs, const void* src, uint16_t n) override;
  void clear(uint16_t ofs, uint16_t n) override;
  void bringIntoView(uint16_t ofs) override;
  void copyWithin(uint16_t dst, uint16_t src, uint16_t n) override;
  // Reads the block up to `end`. It and changed() are inline: they run on
  // every access of a store, and a frame of their own would cost more than
  // their work.
  [[gnu::always_inline]] void reach(uint16_t end) {
    if (end > read_) readTo(end);
  }
  void readTo(uint16_t end);
  // Marks [ofs, ofs + n) as changed.
  [[gnu::always_inline]] void changed(uint16_t ofs, uint16_t n) {
    const uint16_t end = static_cast<uint16_t>(ofs + n);
    if (changedFrom_ == changedTo_) {
      changedFrom_ = ofs;
      changedTo_ = end;
      return;
    }
    if (ofs < changedFrom_) changedFrom_ = ofs;
    if (end > changedTo_) changedTo_ = end;
  }
  void flush();  // writes back the changed bytes

  uint8_t* bytes_;
  uint16_t capacity_;
  Platform* pc_ = nullptr;
  uint16_t seg_ = 0;
  uint16_t read_ = 0;         // the bytes copied so far: [0, read_)
  uint16_t changedFrom_ = 0;  // the changed bytes: [changedFrom_, changedTo_)
  uint16_t changedTo_ = 0;
};

}  // namespace kestrix
