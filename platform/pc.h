// The PC's fixed locations: the fields of the BIOS data area, the
// interrupt vector slots, the ROM model byte, and the fields of the
// structures DOS and the BIOS lay out (PSP, memory control block, the BIOS's
// configuration tables); and the codes the BIOS and DOS answer with (display
// combination codes, DOS error codes). The core, the DOS platform and the simulated
// machine all read and write them by these names.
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

// The program segment prefix DOS builds in front of every program.
struct Psp {
  // clang-format off
  static constexpr uint16_t kExit       = 0x0000;  // INT 20h
  static constexpr uint16_t kMemoryTop  = 0x0002;  // word: the segment behind the program's memory
  static constexpr uint16_t kParent     = 0x0016;  // word: the parent's PSP segment
  static constexpr uint16_t kEnvSegment = 0x002C;  // word: the environment's segment; 0: none
  static constexpr uint16_t kDosCall    = 0x0050;  // INT 21h, RETF
  static constexpr uint16_t kTailLength = 0x0080;  // byte: length of the command tail
  static constexpr uint16_t kTail       = 0x0081;  // the command tail, ended by CR
  // clang-format on
};

// A DOS memory control block: the paragraph in front of each memory block.
struct Mcb {
  static constexpr uint16_t kType = 0;      // byte: kMiddle or kLast
  static constexpr uint16_t kOwner = 1;     // word: the owner's PSP segment; 0: free
  static constexpr uint16_t kParas = 3;     // word: the block's size in paragraphs
  static constexpr uint16_t kName = 8;      // 8 bytes: the owner's name (DOS 4 and later)
  static constexpr uint8_t kMiddle = 0x4D;  // 'M': another control block follows
  static constexpr uint8_t kLast = 0x5A;    // 'Z': the last one
};

// The system configuration table that INT 15h function C0h points to.
struct SysConfig {
  static constexpr uint16_t kLength = 0;    // word: bytes that follow
  static constexpr uint16_t kModel = 2;     // byte: the model byte
  static constexpr uint16_t kSubmodel = 3;  // byte: the submodel byte
  static constexpr uint16_t kRevision = 4;  // byte: the BIOS revision
  static constexpr uint16_t kFeatures = 5;  // byte: feature bits
};

// DOS error codes that the program names.
struct DosError {
  static constexpr uint16_t kInvalidHandle = 6;
};

// The display combination codes of INT 10h function 1Ah, by which the
// display detection names the adapters (MDAMONO, ...). 255: unknown.
enum DisplayDevice : uint8_t {
  NODISPLAY = 0,
  MDAMONO = 1,
  CGACOLOR = 2,
  DCC3 = 3,
  EGACOLOR = 4,
  EGAMONO = 5,
  PGCCOLOR = 6,
  VGAMONO = 7,
  VGACOLOR = 8,
  DCC9 = 9,
  DCC10 = 10,
  MCGAMONO = 11,
  MCGACOLOR = 12,
  UNKNOWNDISPLAY = 255  // UNKNOWN; the name keeps clear of an UNKNOWN macro
};

// The 3270 PC's video configuration table that INT 10h function 30h points to.
struct Video3270 {
  static constexpr uint16_t kDisplay = 2;  // byte: the active display's type; FFh: none
  static constexpr uint16_t kFlags = 6;    // byte: flags
};

}  // namespace kestrix
