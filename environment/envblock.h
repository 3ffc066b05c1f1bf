// An environment block seen as an array of `size()` bytes addressed from 0.
// The block operations reach the block only through this view, so they run
// unchanged on the command interpreter's memory and on a plain buffer.
//
// Every access is confined to the block: a read at or past its end gives a
// zero byte, and writes are cut at its end. Reads go through a small window
// so that walking the block byte by byte costs one bulk read per window.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kestrix {

class EnvBlock {
 public:
  uint16_t size() const { return len_; }

  uint8_t at(uint16_t ofs) {
    if (ofs >= len_) return 0;
    uint16_t i = static_cast<uint16_t>(ofs - winOfs_);
    if (ofs < winOfs_ || i >= winLen_) {
      load(ofs);
      i = 0;
    }
    return win_[i];
  }

  // The offset of the zero byte that ends the string in which `ofs` stands,
  // or size() when no zero byte follows: a tight scan of the window.
  uint16_t endOfString(uint16_t ofs) {
    while (ofs < len_) {
      if (ofs < winOfs_ || ofs - winOfs_ >= winLen_) load(ofs);
      const uint8_t* p = win_ + (ofs - winOfs_);
      const uint8_t* const end = win_ + winLen_;
      // memchr: one string instruction in KESTRIX.COM (platform/dos/runtime.S).
      const void* zero = __builtin_memchr(p, 0, static_cast<size_t>(end - p));
      p = zero != nullptr ? static_cast<const uint8_t*>(zero) : end;
      ofs = static_cast<uint16_t>(winOfs_ + (p - win_));
      if (p != end) return ofs;
    }
    return len_;
  }

  // Writes `n` bytes at `ofs` (cut at the block's end).
  void write(uint16_t ofs, const void* src, uint16_t n) {
    n = clip(ofs, n);
    if (n == 0) return;
    put(ofs, src, n);
    winLen_ = 0;
  }

  // Sets `n` bytes from `ofs` to zero (cut at the block's end).
  void zero(uint16_t ofs, uint16_t n) {
    n = clip(ofs, n);
    const uint16_t end = static_cast<uint16_t>(ofs + n);
    uint8_t buf[kChunk] = {};
    for (uint16_t at = ofs; at < end;) {
      uint16_t k = end - at < kChunk ? static_cast<uint16_t>(end - at) : kChunk;
      store(at, buf, k);
      at = static_cast<uint16_t>(at + k);
    }
    if (ofs < zeroFrom_ && end >= zeroFrom_) zeroFrom_ = ofs;
    winLen_ = 0;
  }

  // Sets every byte from `ofs` to the block's end to zero, leaving out those
  // known to be zero already: cleared earlier through this view or, for
  // the bytes zeroTail() counts, before it was made.
  void clearFrom(uint16_t ofs) {
    if (ofs < zeroFrom_) zero(ofs, static_cast<uint16_t>(zeroFrom_ - ofs));
  }
  // Bytes at the block's end known to be zero.
  uint16_t zeroTail() const { return static_cast<uint16_t>(len_ - zeroFrom_); }

  // Copies `n` bytes from `src` to `dst`; overlapping ranges are safe. Both
  // ranges must lie inside the block, else nothing is copied.
  void move(uint16_t dst, uint16_t src, uint16_t n) {
    if (clip(dst, n) != n || clip(src, n) != n || n == 0 || dst == src) return;
    uint8_t buf[kChunk];
    if (dst < src) {
      // Downwards in rising chunks: a chunk is read whole before it is
      // written, and the write lands only on bytes already read.
      for (uint16_t done = 0; done < n;) {
        uint16_t k = n - done < kChunk ? static_cast<uint16_t>(n - done) : kChunk;
        fetch(static_cast<uint16_t>(src + done), buf, k);
        put(static_cast<uint16_t>(dst + done), buf, k);
        done = static_cast<uint16_t>(done + k);
      }
    } else {
      for (uint16_t left = n; left > 0;) {
        uint16_t k = left < kChunk ? left : kChunk;
        left = static_cast<uint16_t>(left - k);
        fetch(static_cast<uint16_t>(src + left), buf, k);
        put(static_cast<uint16_t>(dst + left), buf, k);
      }
    }
    winLen_ = 0;
  }

  // Reads up to `n` bytes from `ofs` into `dst` (cut at the block's end);
  // returns the count read.
  uint16_t read(uint16_t ofs, void* dst, uint16_t n) {
    n = clip(ofs, n);
    if (n > 0) fetch(ofs, dst, n);
    return n;
  }

 protected:
  static constexpr uint16_t kChunk = 64;

  // `zeroTail`: bytes at the block's end known to be zero.
  explicit EnvBlock(uint16_t len, uint16_t zeroTail = 0)
      : len_(len), zeroFrom_(static_cast<uint16_t>(len - (zeroTail < len ? zeroTail : len))) {}
  ~EnvBlock() = default;

  // The medium: called only with ranges that lie inside the block.
  virtual void fetch(uint16_t ofs, void* dst, uint16_t n) = 0;
  virtual void store(uint16_t ofs, const void* src, uint16_t n) = 0;

 private:
  uint16_t clip(uint16_t ofs, uint16_t n) const {
    if (ofs >= len_) return 0;
    uint16_t room = static_cast<uint16_t>(len_ - ofs);
    return n < room ? n : room;
  }
  // A store of data: the bytes known to be zero now begin behind it.
  void put(uint16_t ofs, const void* src, uint16_t n) {
    store(ofs, src, n);
    const uint16_t end = static_cast<uint16_t>(ofs + n);
    if (end > zeroFrom_) zeroFrom_ = end;
  }
  void load(uint16_t ofs) {
    winOfs_ = ofs;
    winLen_ = clip(ofs, kChunk);
    fetch(ofs, win_, winLen_);
  }

  uint16_t len_;
  uint16_t zeroFrom_;  // every byte from here to the end is known to be zero
  uint16_t winOfs_ = 0;
  uint16_t winLen_ = 0;
  uint8_t win_[kChunk];
};

// A block in a plain byte buffer of `len` bytes.
class BufferBlock final : public EnvBlock {
 public:
  BufferBlock(uint8_t* buf, uint16_t len) : EnvBlock(len), buf_(buf) {}

 protected:
  void fetch(uint16_t ofs, void* dst, uint16_t n) override {
    uint8_t* d = static_cast<uint8_t*>(dst);
    for (uint16_t i = 0; i < n; ++i) d[i] = buf_[ofs + i];
  }
  void store(uint16_t ofs, const void* src, uint16_t n) override {
    const uint8_t* s = static_cast<const uint8_t*>(src);
    for (uint16_t i = 0; i < n; ++i) buf_[ofs + i] = s[i];
  }

 private:
  uint8_t* buf_;
};

}  // namespace kestrix
