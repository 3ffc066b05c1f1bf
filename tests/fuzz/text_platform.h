// A machine for fuzz targets that only write text: standard output and the
// console are collected; memory, ports and services answer nothing.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/platform.h"

class TextPlatform : public Platform {
 public:
  std::string out;      // DOS handles
  std::string console;  // the console channel

  uint8_t peekb(uint16_t, uint16_t) override { return 0; }
  uint16_t peekw(uint16_t, uint16_t) override { return 0; }
  void pokeb(uint16_t, uint16_t, uint8_t) override {}
  void readBlock(uint16_t, uint16_t, void*, uint16_t) override {}
  void writeBlock(uint16_t, uint16_t, const void*, uint16_t) override {}
  uint8_t inp(uint16_t) override { return 0xFF; }
  void outp(uint16_t, uint8_t) override {}
  void intr(uint8_t, Regs&) override {}
  uint16_t flagsProbe(uint16_t v) override { return v; }
  uint16_t shiftProbe(uint16_t v, uint8_t) override { return v; }
  uint16_t pspSegment() override { return 0; }
  uint16_t dosWrite(uint8_t, const char* p, uint16_t n, uint16_t& written) override {
    out.append(p, n);
    written = n;
    return 0;
  }
  uint16_t dosCheckHandle(uint8_t) override { return 0; }
  void conWrite(const char* p, uint16_t n) override { console.append(p, n); }
  uint8_t conAttr() override { return 7; }
  void setConAttr(uint8_t) override {}
  uint8_t conRow() override { return 0; }
  void conGoto(uint8_t, uint8_t) override {}
  void conDeleteRow() override {}
  bool keyPressed() override { return false; }
  int readKey() override { return 27; }
  void flushKeys() override {}
  [[noreturn]] void terminate(uint8_t) override { std::abort(); }
};
