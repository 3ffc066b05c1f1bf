// The one door to the machine: memory outside the program, I/O ports,
// interrupt services and the processor probes; only what the machine itself
// does. The console, the keyboard and the DOS handles are built on it in the
// shared run time (runtime/console.h, runtime/dosapi.h). platform/dos
// implements it on a real PC, platform/sim on a simulated one. The core
// reaches the machine through nothing else.
#pragma once

// The register record's layout, which platform/dos/intr.S reads by these
// offsets (plain #defines: the assembly includes this header too); the
// static_asserts below hold them to struct Regs.
#define KX_REGS_AX 0
#define KX_REGS_BX 2
#define KX_REGS_CX 4
#define KX_REGS_DX 6
#define KX_REGS_BP 8
#define KX_REGS_SI 10
#define KX_REGS_DI 12
#define KX_REGS_DS 14
#define KX_REGS_ES 16
#define KX_REGS_FLAGS 18

#ifndef __ASSEMBLER__
#include <stddef.h>
#include <stdint.h>

namespace kestrix {

// Processor registers for an interrupt call. The byte halves of AX to DX
// are reachable as AL/AH and so on.
// The anonymous structs that give them are a GCC and Clang extension.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
struct Regs {
  union {
    uint16_t ax;
    struct {
      uint8_t al, ah;
    };
  };
  union {
    uint16_t bx;
    struct {
      uint8_t bl, bh;
    };
  };
  union {
    uint16_t cx;
    struct {
      uint8_t cl, ch;
    };
  };
  union {
    uint16_t dx;
    struct {
      uint8_t dl, dh;
    };
  };
  uint16_t bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;

  Regs() : ax(0), bx(0), cx(0), dx(0) {}
};
#pragma GCC diagnostic pop

static_assert(offsetof(Regs, ax) == KX_REGS_AX && offsetof(Regs, bx) == KX_REGS_BX &&
                  offsetof(Regs, cx) == KX_REGS_CX && offsetof(Regs, dx) == KX_REGS_DX &&
                  offsetof(Regs, bp) == KX_REGS_BP && offsetof(Regs, si) == KX_REGS_SI &&
                  offsetof(Regs, di) == KX_REGS_DI && offsetof(Regs, ds) == KX_REGS_DS &&
                  offsetof(Regs, es) == KX_REGS_ES && offsetof(Regs, flags) == KX_REGS_FLAGS,
              "platform/dos/intr.S reads the register record by the KX_REGS_ offsets");

inline constexpr uint16_t kCarryFlag = 0x0001;
inline constexpr uint16_t kZeroFlag = 0x0040;

// KESTRIX.COM runs on one machine only, so there the machine's operations
// are plain functions, called directly (platform/dos defines them). The host
// build has several machines (the simulated PC, test machines) behind
// virtual calls.
#ifdef KESTRIX_DOS
#define KX_MACHINE_OP static
#define KX_MACHINE_ABSTRACT
#else
#define KX_MACHINE_OP virtual
#define KX_MACHINE_ABSTRACT = 0
#endif

// The program's one large static buffer, written before it is read: in
// KESTRIX.COM it lies at the workspace's fixed offset (platform/memory.h),
// out of the memory cleared at start.
#ifdef KESTRIX_DOS
#define KX_WORKSPACE __attribute__((section(".workspace")))
#else
#define KX_WORKSPACE
#endif

class Platform {
 public:
  // Real-mode memory at segment:offset (the offset wraps within 64 KiB).
  KX_MACHINE_OP uint8_t peekb(uint16_t seg, uint16_t ofs) KX_MACHINE_ABSTRACT;
  KX_MACHINE_OP uint16_t peekw(uint16_t seg, uint16_t ofs) KX_MACHINE_ABSTRACT;
  KX_MACHINE_OP void pokeb(uint16_t seg, uint16_t ofs, uint8_t value) KX_MACHINE_ABSTRACT;
  KX_MACHINE_OP void readBlock(uint16_t seg, uint16_t ofs, void* dst,
                               uint16_t n) KX_MACHINE_ABSTRACT;
  KX_MACHINE_OP void writeBlock(uint16_t seg, uint16_t ofs, const void* src,
                                uint16_t n) KX_MACHINE_ABSTRACT;
  // The offset behind the last byte of seg:[ofs, ofs + n) that is not zero;
  // `ofs` when all of them are zero.
  KX_MACHINE_OP uint16_t nonZeroEnd(uint16_t seg, uint16_t ofs, uint16_t n) KX_MACHINE_ABSTRACT;

  // I/O ports.
  KX_MACHINE_OP uint8_t inp(uint16_t port) KX_MACHINE_ABSTRACT;
  KX_MACHINE_OP void outp(uint16_t port, uint8_t value) KX_MACHINE_ABSTRACT;
  // Reads `port` up to n times while (byte & mask) == value: the number of
  // reads that matched, n when all did. A read that did not match ends it
  // (it is made, but not counted). A tight loop on the machine itself: on
  // an 8088 a read costs about 35 clocks.
  KX_MACHINE_OP uint16_t inpWhile(uint16_t port, uint8_t mask, uint8_t value,
                                  uint16_t n) KX_MACHINE_ABSTRACT;

  // Software interrupt `vector` with the registers of `r`. AX, BX, CX, DX,
  // BP, SI, DI and ES go in (DS is always the program's own); every
  // register, DS and ES and the flags included, comes back in `r`. The
  // program's own DS and ES are restored before the call returns.
  // Bit 0 of r.flags is the carry flag, passed in and handed back.
  // Interrupts are enabled when the call returns, whatever the service did.
  KX_MACHINE_OP void intr(uint8_t vector, Regs& r) KX_MACHINE_ABSTRACT;
  // The same call with DS:DX naming `buffer`, the program's own memory (as
  // INT 21h function 40h takes its text): DX is set from the pointer, so
  // the two cannot disagree. A machine that does not hold the program's
  // memory reads the bytes through the pointer.
  KX_MACHINE_OP void intrDsDx(uint8_t vector, Regs& r, const void* buffer) KX_MACHINE_ABSTRACT;

  // Processor probes. flagsProbe loads the flags register with `value`, its
  // trap and interrupt flags cleared (interrupts stay off until the saved
  // flags are restored), reads it back and restores the saved flags. shiftProbe
  // shifts the 16-bit `value` left by `count` with the processor's own
  // 16-bit shift instruction, so that its handling of the count shows.
  KX_MACHINE_OP uint16_t flagsProbe(uint16_t value) KX_MACHINE_ABSTRACT;
  KX_MACHINE_OP uint16_t shiftProbe(uint16_t value, uint8_t count) KX_MACHINE_ABSTRACT;

  // Segment of the program's own PSP (command tail at offset 80h).
  KX_MACHINE_OP uint16_t pspSegment() KX_MACHINE_ABSTRACT;

  // Ends the program with an 8-bit exit code (INT 21h function 4Ch),
  // restoring every interrupt vector the platform took over.
  [[noreturn]] KX_MACHINE_OP void terminate(uint8_t code) KX_MACHINE_ABSTRACT;

#ifndef KESTRIX_DOS
 protected:
  ~Platform() = default;
#endif
};

}  // namespace kestrix

// The program's whole course, from start-up to the exit code: the entry
// that each platform calls, defined by the driver (driver/kestrix.cpp). It
// stays outside the project namespace.
[[noreturn]] void kestrixMain(kestrix::Platform& pc);
#endif
