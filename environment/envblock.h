// An environment block seen as an array of `size()` bytes addressed from 0.
// The block operations reach the block only through this view, so they run
// unchanged on the command interpreter's memory, on a copy of it in the
// program's own memory and on a plain buffer.
//
// Every access is confined to the block: a read at or past its end gives a
// zero byte, and writes are cut at its end. Reads go through a view of
// some of the block's bytes in near memory: a small window over far memory
// that walking the block moves (one bulk read per window), a copy that grows
// from the block's start as far as the walks read (envcopy.h), or a buffer
// that holds the whole block.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kestrix {

class EnvBlock {
 public:
  uint16_t size() const { return len_; }

  uint8_t at(uint16_t ofs) {
    if (ofs >= len_) return 0;
    if (!inView(ofs)) bringIntoView(ofs);
    return view_[ofs - viewOfs_];
  }

  // The bytes in view from `ofs`, which must lie inside the block: where
  // they stand, and in `n` how many there are (at least one).
  const uint8_t* span(uint16_t ofs, uint16_t& n) {
    if (!inView(ofs)) bringIntoView(ofs);
    const uint16_t i = static_cast<uint16_t>(ofs - viewOfs_);
    n = static_cast<uint16_t>(viewLen_ - i);
    return view_ + i;
  }

  // The offset of the zero byte that ends the string in which `ofs` stands,
  // or size() when no zero byte follows: one memchr per view (a string
  // instruction in KESTRIX.COM, platform/dos/runtime.S).
  uint16_t endOfString(uint16_t ofs) {
    while (ofs < len_) {
      uint16_t n;
      const uint8_t* p = span(ofs, n);
      const auto* zero = static_cast<const uint8_t*>(__builtin_memchr(p, 0, n));
      if (zero != nullptr) return static_cast<uint16_t>(ofs + (zero - p));
      ofs = static_cast<uint16_t>(ofs + n);
    }
    return len_;
  }

  // Whether the `n` bytes at `ofs` are those at `text`; false when they do
  // not all lie inside the block.
  bool holdsAt(uint16_t ofs, const char* text, uint16_t n) {
    if (ofs >= len_ || n > len_ - ofs) return false;
    if (!inView(ofs)) bringIntoView(ofs);
    const uint16_t i = static_cast<uint16_t>(ofs - viewOfs_);
    if (n <= viewLen_ - i) return __builtin_memcmp(view_ + i, text, n) == 0;
    for (uint16_t k = 0; k < n; ++k)  // across the window's end
      if (at(static_cast<uint16_t>(ofs + k)) != static_cast<uint8_t>(text[k])) return false;
    return true;
  }

  // The offset of the closing empty string when a walk over the strings has
  // found it since the block last changed, else kUnknown.
  static constexpr uint16_t kUnknown = 0xFFFF;
  uint16_t knownEnd() const { return end_; }
  void learnEnd(uint16_t ofs) { end_ = ofs; }

  // While the end is known, the first byte of every string before it is
  // marked, by its low four bits (more may be marked): a name whose first
  // byte is unmarked begins no string, and needs no walk.
  bool mayBegin(uint8_t c) const { return end_ == kUnknown || (firsts_ & kBit[c & 15]) != 0; }
  void forgetFirsts() { firsts_ = 0; }
  void noteFirst(uint8_t c) { firsts_ = static_cast<uint16_t>(firsts_ | kBit[c & 15]); }

  // Writes `n` bytes at `ofs` (cut at the block's end).
  void write(uint16_t ofs, const void* src, uint16_t n) {
    n = clip(ofs, n);
    if (n == 0) return;
    put(ofs, src, n);
  }

  // Sets `n` bytes from `ofs` to zero (cut at the block's end).
  void zero(uint16_t ofs, uint16_t n) {
    n = clip(ofs, n);
    if (n == 0) return;
    clear(ofs, n);
    end_ = kUnknown;
    const uint16_t end = static_cast<uint16_t>(ofs + n);
    if (ofs < zeroFrom_ && end >= zeroFrom_) zeroFrom_ = ofs;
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
    copyWithin(dst, src, n);
    wrote(dst, n);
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

  // `zeroTail`: bytes at the block's end known to be zero; `view`: where
  // the view's bytes stand, [viewOfs, viewOfs + viewLen) of the block.
  constexpr EnvBlock(uint16_t len, uint16_t zeroTail, uint8_t* view, uint16_t viewOfs = 0,
                     uint16_t viewLen = 0) {
    reset(len, zeroTail, view, viewOfs, viewLen);
  }
  ~EnvBlock() = default;

  constexpr void reset(uint16_t len, uint16_t zeroTail, uint8_t* view, uint16_t viewOfs,
                       uint16_t viewLen) {
    len_ = len;
    zeroFrom_ = static_cast<uint16_t>(len - (zeroTail < len ? zeroTail : len));
    view_ = view;
    viewOfs_ = viewOfs;
    viewLen_ = viewLen;
    end_ = kUnknown;
    firsts_ = 0;
  }
  void setView(uint16_t ofs, uint16_t n) {
    viewOfs_ = ofs;
    viewLen_ = n;
  }

  // The medium: called only with ranges that lie inside the block. A store
  // or clear keeps the view true; `load` makes the view hold `ofs`.
  virtual void fetch(uint16_t ofs, void* dst, uint16_t n) = 0;
  virtual void store(uint16_t ofs, const void* src, uint16_t n) = 0;
  virtual void clear(uint16_t ofs, uint16_t n) = 0;
  virtual void bringIntoView(uint16_t ofs) = 0;
  // Copies `n` bytes from `src` to `dst`, both inside the block and apart;
  // the ranges may overlap.
  virtual void copyWithin(uint16_t dst, uint16_t src, uint16_t n) = 0;

  uint16_t clip(uint16_t ofs, uint16_t n) const {
    if (ofs >= len_) return 0;
    uint16_t room = static_cast<uint16_t>(len_ - ofs);
    return n < room ? n : room;
  }

 private:
  bool inView(uint16_t ofs) const { return ofs >= viewOfs_ && ofs - viewOfs_ < viewLen_; }
  // A store of data.
  void put(uint16_t ofs, const void* src, uint16_t n) {
    store(ofs, src, n);
    wrote(ofs, n);
  }
  // After data was written at [ofs, ofs + n): the end is no longer known,
  // and the bytes known to be zero begin behind it.
  void wrote(uint16_t ofs, uint16_t n) {
    end_ = kUnknown;
    const uint16_t end = static_cast<uint16_t>(ofs + n);
    if (end > zeroFrom_) zeroFrom_ = end;
  }

  uint16_t len_ = 0;
  uint16_t zeroFrom_ = 0;  // every byte from here to the end is known to be zero
  uint8_t* view_ = nullptr;
  uint16_t viewOfs_ = 0;
  uint16_t viewLen_ = 0;
  uint16_t end_ = kUnknown;
  // Bit n: a table, since a shift by a variable count becomes a loop in KESTRIX.COM.
  static constexpr uint16_t kBit[16] = {1,     2,     4,     8,     16,     32,     64,     128,
                                        0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};
  uint16_t firsts_ = 0;  // true only while end_ is known: set by the walk that finds it
};

// A block in far memory, read through a window that walking it moves; the
// window is dropped when the block changes.
class WindowBlock : public EnvBlock {
 protected:
  explicit WindowBlock(uint16_t len, uint16_t zeroTail = 0) : EnvBlock(len, zeroTail, win_) {}
  ~WindowBlock() = default;

  // The far medium; farNonZeroEnd as Platform::nonZeroEnd.
  virtual void farRead(uint16_t ofs, void* dst, uint16_t n) = 0;
  virtual void farWrite(uint16_t ofs, const void* src, uint16_t n) = 0;
  virtual uint16_t farNonZeroEnd(uint16_t ofs, uint16_t n) = 0;

 private:
  void fetch(uint16_t ofs, void* dst, uint16_t n) final { farRead(ofs, dst, n); }
  void store(uint16_t ofs, const void* src, uint16_t n) final {
    farWrite(ofs, src, n);
    setView(0, 0);
  }
  // Only up to the last byte that is not zero.
  void clear(uint16_t ofs, uint16_t n) final {
    uint8_t buf[kChunk] = {};
    const uint16_t end = farNonZeroEnd(ofs, n);
    for (uint16_t at = ofs; at < end;) {
      uint16_t k = end - at < kChunk ? static_cast<uint16_t>(end - at) : kChunk;
      farWrite(at, buf, k);
      at = static_cast<uint16_t>(at + k);
    }
    setView(0, 0);
  }
  void bringIntoView(uint16_t ofs) final {
    const uint16_t n = clip(ofs, kChunk);
    farRead(ofs, win_, n);
    setView(ofs, n);
  }
  // Downwards in rising chunks, upwards in falling ones: a chunk is read
  // whole before it is written, and the write lands only on bytes read.
  void copyWithin(uint16_t dst, uint16_t src, uint16_t n) final {
    const bool down = dst < src;
    uint8_t buf[kChunk];
    for (uint16_t done = 0; done < n;) {
      const uint16_t k = n - done < kChunk ? static_cast<uint16_t>(n - done) : kChunk;
      const uint16_t at = down ? done : static_cast<uint16_t>(n - done - k);
      farRead(static_cast<uint16_t>(src + at), buf, k);
      farWrite(static_cast<uint16_t>(dst + at), buf, k);
      done = static_cast<uint16_t>(done + k);
    }
    setView(0, 0);
  }

  uint8_t win_[kChunk];
};

// A block whose bytes all stand in near memory, `len` bytes at `buf`: the
// view holds it whole and never moves.
class BufferBlock final : public EnvBlock {
 public:
  BufferBlock(uint8_t* buf, uint16_t len) : EnvBlock(len, 0, buf, 0, len), buf_(buf) {}

 private:
  void fetch(uint16_t ofs, void* dst, uint16_t n) override { __builtin_memcpy(dst, buf_ + ofs, n); }
  void store(uint16_t ofs, const void* src, uint16_t n) override {
    __builtin_memcpy(buf_ + ofs, src, n);
  }
  void clear(uint16_t ofs, uint16_t n) override { __builtin_memset(buf_ + ofs, 0, n); }
  void bringIntoView(uint16_t) override {}  // never called: every byte is in view
  void copyWithin(uint16_t dst, uint16_t src, uint16_t n) override {
    __builtin_memmove(buf_ + dst, buf_ + src, n);
  }

  uint8_t* buf_;
};

}  // namespace kestrix
