// A machine for fuzz targets that only write text: what goes to DOS handles
// and what the console shows are collected; memory and ports answer nothing,
// and of the services only those of text output and the keyboard.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace kestrix {

class TextPlatform : public Platform {
 public:
  std::string out;      // DOS handles
  std::string console;  // the console: characters, and CR LF for each row the cursor moves down

  uint8_t peekb(uint16_t, uint16_t) override { return 0; }
  uint16_t peekw(uint16_t, uint16_t) override { return 0; }
  void pokeb(uint16_t, uint16_t, uint8_t) override {}
  void readBlock(uint16_t, uint16_t, void*, uint16_t) override {}
  void writeBlock(uint16_t, uint16_t, const void*, uint16_t) override {}
  uint16_t nonZeroEnd(uint16_t, uint16_t ofs, uint16_t) override { return ofs; }
  uint8_t inp(uint16_t) override { return 0xFF; }
  void outp(uint16_t, uint8_t) override {}
  uint16_t inpWhile(uint16_t, uint8_t mask, uint8_t value, uint16_t n) override {
    return (0xFF & mask) == value ? n : 0;
  }
  uint16_t flagsProbe(uint16_t v) override { return v; }
  uint16_t shiftProbe(uint16_t v, uint8_t) override { return v; }
  uint16_t pspSegment() override { return 0; }
  [[noreturn]] void terminate(uint8_t) override { std::abort(); }

  // Writes to a handle.
  void intrDsDx(uint8_t vector, Regs& r, const void* buffer) override {
    if (vector != 0x21 || r.ah != 0x40) std::abort();
    out.append(static_cast<const char*>(buffer), r.cx);
    r.ax = r.cx;
  }

  // Every console write starts at the top left of an endless screen.
  void intr(uint8_t vector, Regs& r) override {
    const uint16_t fn = static_cast<uint16_t>(vector << 8 | r.ah);
    switch (fn) {
      case 0x1003:  // cursor position
        col_ = row_ = 0;
        r.dx = 0;
        break;
      case 0x1002:  // set the cursor
        if (r.dh > row_)
          for (; row_ < r.dh; ++row_) console += "\r\n";
        else if (r.dl < col_)
          console += '\r';
        row_ = r.dh;
        col_ = r.dl;
        break;
      case 0x1009:  // character and attribute, CX times
        console.append(r.cx, static_cast<char>(r.al));
        col_ = static_cast<uint8_t>(col_ + r.cx);
        break;
      case 0x100E:  // teletype
        console += static_cast<char>(r.al);
        ++col_;
        break;
      case 0x1600: r.ax = 27; break;                                             // Esc
      case 0x1601: r.flags = static_cast<uint16_t>(r.flags | kZeroFlag); break;  // no key
    }
  }

 private:
  uint8_t col_ = 0, row_ = 0;
};

}  // namespace kestrix
