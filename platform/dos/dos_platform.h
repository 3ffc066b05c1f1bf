// The platform on a real PC under DOS: far memory through FS, ports, BIOS
// and DOS services through INT, with Ctrl-Break, Ctrl-C and critical
// errors caught.
#pragma once

#include "platform/platform.h"

class DosPlatform final : public Platform {
 public:
  // Takes over INT 1Bh (Ctrl-Break), 23h (Ctrl-C) and 24h (critical
  // error); terminate() gives them back.
  void start();

  uint8_t peekb(uint16_t seg, uint16_t ofs) override;
  uint16_t peekw(uint16_t seg, uint16_t ofs) override;
  void pokeb(uint16_t seg, uint16_t ofs, uint8_t value) override;
  void readBlock(uint16_t seg, uint16_t ofs, void* dst, uint16_t n) override;
  void writeBlock(uint16_t seg, uint16_t ofs, const void* src, uint16_t n) override;

  uint8_t inp(uint16_t port) override;
  void outp(uint16_t port, uint8_t value) override;

  void intr(uint8_t vector, Regs& r) override;

  uint16_t flagsProbe(uint16_t value) override;
  uint16_t shiftProbe(uint16_t value, uint8_t count) override;

  uint16_t pspSegment() override;

  [[noreturn]] void terminate(uint8_t code) override;

 private:
  struct Vector {
    uint8_t number;
    uint16_t ofs, seg;
  };

  void setVector(uint8_t number, uint16_t seg, uint16_t ofs);

  bool installed_ = false;
  Vector saved_[3] = {};
};
