// The platform on a real PC under DOS: far memory through FS, ports, BIOS
// and DOS services through INT, the console through the BIOS video services
// and the keyboard through INT 16h with Ctrl-Break caught.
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

  uint16_t dosWrite(uint8_t handle, const char* p, uint16_t n, uint16_t& written) override;
  uint16_t dosCheckHandle(uint8_t handle) override;

  void conWrite(const char* p, uint16_t n) override;
  uint8_t conAttr() override { return attr_; }
  void setConAttr(uint8_t attr) override { attr_ = attr; }
  uint8_t conRow() override;
  void conGoto(uint8_t col, uint8_t row) override;
  void conDeleteRow() override;

  bool keyPressed() override;
  int readKey() override;
  void flushKeys() override;

  [[noreturn]] void terminate(uint8_t code) override;

 private:
  struct Vector {
    uint8_t number;
    uint16_t ofs, seg;
  };

  uint8_t page();
  uint8_t columns();
  uint8_t lastRow();
  void cursor(uint8_t& col, uint8_t& row);
  void scrollUp(uint8_t top);
  void setVector(uint8_t number, uint16_t seg, uint16_t ofs);

  uint8_t attr_ = 0x07;
  int pendingScan_ = -1;  // scan code of an extended key, due on the next read
  bool installed_ = false;
  Vector saved_[3] = {};
};
