#include "environment/envcopy.h"

namespace kestrix {

bool EnvCopy::load(Platform& pc, uint16_t seg, uint16_t len) {
  drop();
  if (len > kCapacity) return false;
  hold(bytes_, len, 0);
  pc.readBlock(seg, 0, bytes_, len);
  pc_ = &pc;
  seg_ = seg;
  changedFrom_ = changedTo_ = 0;
  return true;
}

void EnvCopy::changed(uint16_t ofs, uint16_t n) {
  const uint16_t end = static_cast<uint16_t>(ofs + n);
  if (changedFrom_ == changedTo_) {
    changedFrom_ = ofs;
    changedTo_ = end;
    return;
  }
  if (ofs < changedFrom_) changedFrom_ = ofs;
  if (end > changedTo_) changedTo_ = end;
}

void EnvCopy::writeBack() {
  if (changedFrom_ == changedTo_) return;
  pc_->writeBlock(seg_, changedFrom_, bytes_ + changedFrom_,
                  static_cast<uint16_t>(changedTo_ - changedFrom_));
  changedFrom_ = changedTo_ = 0;
}

}  // namespace kestrix
