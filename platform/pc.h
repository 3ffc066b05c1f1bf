// The PC's fixed locations: the fields of the BIOS data area, the
// interrupt vector slots and the ROM model byte. The core, the DOS platform
// and the simulated machine all read and write them by these names.
#pragma once

#include <stdint.h>

namespace kestrix {

// The BIOS data area: segment 0040h, its fields by offset.
struct Bda {
  static constexpr uint16_t kSegment = 0x0040;

  // clang-format off
  static constexpr uint16_t kMemoryKb      = 0x0013;  // word: conventional memory in KiB
  static constexpr uint16_t kKbdHead       = 0x001A;  // word: keyboard buffer, next key to read
  static constexpr uint16_t kKbdTail       = 0x001C;  // word: keyboard buffer, next free slot
  static constexpr uint16_t kVideoMode     = 0x0049;  // byte: current video mode
  static constexpr uint16_t kColumns       = 0x004A;  // word: text columns
  static constexpr uint16_t kCursorShape   = 0x0060;  // word: cursor start and end lines
  static constexpr uint16_t kVideoPage     = 0x0062;  // byte: active display page
  static constexpr uint16_t kCrtcBase      = 0x0063;  // word: base port of the active CRT controller
  static constexpr uint16_t kKbdBufStart   = 0x0080;  // word: keyboard buffer start offset
  static constexpr uint16_t kKbdBufEnd     = 0x0082;  // word: keyboard buffer end offset
  static constexpr uint16_t kRowsLess1     = 0x0084;  // byte: text rows less one (EGA on; else 0)
  static constexpr uint16_t kFontHeight    = 0x0085;  // word: character height in scan lines
  static constexpr uint16_t kEgaInfo       = 0x0087;  // byte: EGA control bits
  static constexpr uint16_t kKbdFlags3     = 0x0096;  // byte: keyboard type and status flags
  // clang-format on

  // Bits of kEgaInfo.
  static constexpr uint8_t kEgaNoCursorEmulation = 0x01;  // set: cursor shapes go out as given
  static constexpr uint8_t kEgaInactive = 0x08;           // set: the EGA is not the active display

  // Bit of kKbdFlags3: an enhanced 101/102-key keyboard is present.
  static constexpr uint8_t kEnhancedKeyboard = 0x10;

  // The number of text columns and rows the BIOS data area gives: a BIOS
  // before the EGA keeps no row count (0: 25 rows), and a column count of 0
  // is taken as 80.
  static constexpr uint8_t columnsOf(uint8_t stored) { return stored != 0 ? stored : 80; }
  static constexpr uint8_t lastRowOf(uint8_t stored) { return stored != 0 ? stored : 24; }
};

// The interrupt vector table in segment 0.
struct Ivt {
  // Interrupt vector slot of `vector` in segment 0: offset word, then segment word.
  static constexpr uint16_t offsetSlot(uint8_t vector) {
    return static_cast<uint16_t>(vector * 4u);
  }
  static constexpr uint16_t segmentSlot(uint8_t vector) {
    return static_cast<uint16_t>(vector * 4u + 2);
  }

  // clang-format off
  static constexpr uint8_t kCtrlBreak     = 0x1B;  // the BIOS calls it on Ctrl-Break
  static constexpr uint8_t kCtrlC         = 0x23;  // DOS calls it on Ctrl-C
  static constexpr uint8_t kCriticalError = 0x24;  // DOS calls it on a critical error
  static constexpr uint8_t kShellExecute  = 0x2E;  // the resident command interpreter's entry
  // clang-format on
};

// The system BIOS ROM segment and the fixed places at its end.
struct Rom {
  static constexpr uint16_t kSegment = 0xF000;
  static constexpr uint16_t kResetJump = 0xFFF0;  // where the processor starts
  static constexpr uint16_t kDate = 0xFFF5;       // "MM/DD/YY"
  static constexpr uint16_t kModelByte = 0xFFFE;  // FCh: AT class
};

}  // namespace kestrix
