// The one door to the machine: memory outside the program, I/O ports,
// interrupt services, the processor probes, DOS handles, the screen and the
// keyboard. platform/dos implements it on a real PC, platform/sim on a
// simulated one. The core reaches the machine through nothing else.
#pragma once

#include <stdint.h>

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

inline constexpr uint16_t kCarryFlag = 0x0001;

// Keys as the keyboard delivers them: an extended key arrives as 0, then its
// scan code on the next read.
inline constexpr int kKeyBreak = -1;  // readKey(): Ctrl-Break was pressed

class Platform {
 public:
  // Real-mode memory at segment:offset (the offset wraps within 64 KiB).
  virtual uint8_t peekb(uint16_t seg, uint16_t ofs) = 0;
  virtual uint16_t peekw(uint16_t seg, uint16_t ofs) = 0;
  virtual void pokeb(uint16_t seg, uint16_t ofs, uint8_t value) = 0;
  virtual void readBlock(uint16_t seg, uint16_t ofs, void* dst, uint16_t n) = 0;
  virtual void writeBlock(uint16_t seg, uint16_t ofs, const void* src, uint16_t n) = 0;

  // I/O ports.
  virtual uint8_t inp(uint16_t port) = 0;
  virtual void outp(uint16_t port, uint8_t value) = 0;

  // Software interrupt `vector` with the registers of `r`. AX, BX, CX, DX,
  // BP, SI, DI and ES go in (DS is always the program's own); every
  // register, DS and ES and the flags included, comes back in `r`. The
  // program's own DS and ES are restored before the call returns.
  // Bit 0 of r.flags is the carry flag, passed in and handed back.
  // Interrupts are enabled when the call returns, whatever the service did.
  virtual void intr(uint8_t vector, Regs& r) = 0;

  // Processor probes. flagsProbe loads the flags register with `value`
  // (interrupts stay off from loading it until the saved flags are
  // restored), reads it back and restores the saved flags. shiftProbe
  // shifts the 16-bit `value` left by `count` with the processor's own
  // 16-bit shift instruction, so that its handling of the count shows.
  virtual uint16_t flagsProbe(uint16_t value) = 0;
  virtual uint16_t shiftProbe(uint16_t value, uint8_t count) = 0;

  // Segment of the program's own PSP (command tail at offset 80h).
  virtual uint16_t pspSegment() = 0;

  // DOS handles. dosWrite writes n bytes to `handle` (INT 21h function 40h)
  // and returns 0 or the DOS error code; `written` receives the count DOS
  // reported. dosCheckHandle returns 0 when the handle is open, else the
  // DOS error code (INT 21h function 4400h).
  virtual uint16_t dosWrite(uint8_t handle, const char* p, uint16_t n, uint16_t& written) = 0;
  virtual uint16_t dosCheckHandle(uint8_t handle) = 0;

  // Console: text written at the cursor straight to the screen in the
  // current attribute, CR, LF, BS and BEL obeyed, scrolling at the bottom.
  virtual void conWrite(const char* p, uint16_t n) = 0;
  virtual uint8_t conAttr() = 0;
  virtual void setConAttr(uint8_t attr) = 0;
  virtual uint8_t conRow() = 0;                        // 0-based
  virtual void conGoto(uint8_t col, uint8_t row) = 0;  // 0-based
  virtual void conDeleteRow() = 0;                     // the cursor's row; the rows below move up

  // Keyboard (BIOS). readKey waits for a key and returns its character, or
  // 0 for an extended key, whose scan code the next call returns; it
  // returns kKeyBreak when Ctrl-Break was pressed. flushKeys empties the
  // keyboard buffer.
  virtual bool keyPressed() = 0;
  virtual int readKey() = 0;
  virtual void flushKeys() = 0;

  // Ends the program with an 8-bit exit code (INT 21h function 4Ch),
  // restoring every interrupt vector the platform took over.
  [[noreturn]] virtual void terminate(uint8_t code) = 0;

 protected:
  ~Platform() = default;
};
