#include "environment/envcopy.h"

namespace kestrix {

bool EnvCopy::load(Platform& pc, uint16_t seg, uint16_t len) {
  drop();
  if (len > capacity_) return false;
  reset(len, 0, bytes_, 0, 0);
  pc_ = &pc;
  seg_ = seg;
  read_ = changedFrom_ = changedTo_ = 0;
  return true;
}

void EnvCopy::readTo(uint16_t end) {
  pc_->readBlock(seg_, read_, bytes_ + read_, static_cast<uint16_t>(end - read_));
  read_ = end;
  setView(0, read_);
}

void EnvCopy::bringIntoView(uint16_t ofs) {
  const uint16_t want = static_cast<uint16_t>(size() - ofs > kStep ? ofs + kStep : size());
  reach(want);
}

void EnvCopy::fetch(uint16_t ofs, void* dst, uint16_t n) {
  reach(static_cast<uint16_t>(ofs + n));
  __builtin_memcpy(dst, bytes_ + ofs, n);
}

void EnvCopy::store(uint16_t ofs, const void* src, uint16_t n) {
  reach(ofs);  // the copy stays one run from the block's start
  __builtin_memcpy(bytes_ + ofs, src, n);
  const uint16_t end = static_cast<uint16_t>(ofs + n);
  if (end > read_) {
    read_ = end;
    setView(0, read_);
  }
  changed(ofs, n);
}

// In place: both ranges read first, so that the copy stays one run from
// the block's start.
void EnvCopy::copyWithin(uint16_t dst, uint16_t src, uint16_t n) {
  reach(static_cast<uint16_t>((dst > src ? dst : src) + n));
  __builtin_memmove(bytes_ + dst, bytes_ + src, n);
  changed(dst, n);
}

// Behind the bytes read so far, only those up to the last one that is not
// zero need clearing: the block is asked where they end, and nothing else of
// it is read or written.
void EnvCopy::clear(uint16_t ofs, uint16_t n) {
  uint16_t end = static_cast<uint16_t>(ofs + n);
  if (end > read_) {
    const uint16_t from = ofs > read_ ? ofs : read_;
    end = pc_->nonZeroEnd(seg_, from, static_cast<uint16_t>(end - from));
    reach(end);
  }
  if (end <= ofs) return;
  __builtin_memset(bytes_ + ofs, 0, static_cast<uint16_t>(end - ofs));
  changed(ofs, static_cast<uint16_t>(end - ofs));
}

void EnvCopy::flush() {
  pc_->writeBlock(seg_, changedFrom_, bytes_ + changedFrom_,
                  static_cast<uint16_t>(changedTo_ - changedFrom_));
  changedFrom_ = changedTo_ = 0;
}

}  // namespace kestrix
