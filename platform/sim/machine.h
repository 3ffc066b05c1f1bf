// A simulated PC: 1 MiB of memory, I/O ports, the BIOS and DOS services the
// program calls, an 80x25 text screen, a scripted keyboard and captured
// standard output. Services are answered by handlers that the machine
// description installs (see builder.h).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

// Thrown by terminate() to end a simulated run; the harness catches it.
struct SimExit {
  uint8_t code;
};
// Thrown when the program waits for a key and the script has none left.
struct SimKeysExhausted {};

struct ScreenCell {
  char ch = ' ';
  uint8_t attr = 0x07;
};

class SimMachine {
 public:
  SimMachine();

  // Memory: real-mode addresses wrap at 1 MiB.
  std::vector<uint8_t> mem;
  static uint32_t linear(uint16_t seg, uint16_t ofs) {
    return ((uint32_t(seg) << 4) + ofs) & 0xFFFFF;
  }
  uint8_t byte(uint16_t seg, uint16_t ofs) const { return mem[linear(seg, ofs)]; }
  uint16_t word(uint16_t seg, uint16_t ofs) const;
  void setByte(uint16_t seg, uint16_t ofs, uint8_t v) { mem[linear(seg, ofs)] = v; }
  void setWord(uint16_t seg, uint16_t ofs, uint16_t v);
  void setBytes(uint16_t seg, uint16_t ofs, const std::string& bytes);

  // I/O ports; an unhandled port reads FFh and ignores writes.
  struct Port {
    std::function<uint8_t()> in;
    std::function<void(uint8_t)> out;
  };
  std::map<uint16_t, Port> ports;

  // Interrupt services keyed by vector and AH. An unhandled call leaves the
  // registers as they are, as a missing BIOS function does. Every call is
  // logged (vector, AX and BX on entry) so that tests can see what was asked.
  using Service = std::function<void(Regs&)>;
  std::map<std::pair<uint8_t, uint8_t>, Service> services;
  void onInt(uint8_t vector, uint8_t ah, Service s) { services[{vector, ah}] = std::move(s); }
  struct IntCall {
    uint8_t vector;
    uint16_t ax, bx;
  };
  std::vector<IntCall> intLog;
  void callInt(uint8_t vector, Regs& r);

  // Processor class answered by the flags and shift probes (0 = 8086 ... 3 = 386+).
  uint8_t cpuClass = 3;

  // Program segment prefix of the program itself.
  uint16_t psp = 0;
  void setCommandTail(const std::string& tail);  // at most 127 bytes kept

  // The layout the builder chose (segments; an MCB lies one paragraph
  // below its block). All 0 until buildMachine has run.
  uint16_t firstMcb = 0;       // first memory control block (INT 21h 52h, ES:BX-2)
  uint16_t shellPsp = 0;       // the command interpreter's PSP (its own parent)
  uint16_t shellEnvSeg = 0;    // the master environment block
  uint16_t shellEnvParas = 0;  // its size in paragraphs (from its MCB)
  uint16_t programEnvSeg = 0;  // the program's own environment block
  uint16_t programPsp() const { return psp; }

  // DOS version answered by INT 21h function 30h.
  uint8_t dosMajor = 5, dosMinor = 0;

  // The text screen (console channel) and the current attribute.
  static constexpr int kCols = 80, kRows = 25;
  ScreenCell screen[kRows][kCols];
  int curRow = 0, curCol = 0;
  uint8_t attr = 0x07;
  std::string screenText() const;  // rows joined by '\n', trailing blanks cut
                                   // (and empty rows at the bottom dropped)
  std::string conLog;              // every byte written to the console, in order

  // Scripted keyboard: characters, 0 + scan code for extended keys,
  // kKeyBreak for Ctrl-Break.
  std::deque<int> keys;
  int keyReads = 0;  // keys taken by readKey

  // Captured DOS standard output (handle 1). writeLimit >= 0 makes the
  // "disk" full after that many bytes; badHandles fail the handle check.
  std::string stdoutText;
  long writeLimit = -1;
  std::vector<uint8_t> badHandles;
  std::string stderrText;  // what went to handle 2
};

// The platform interface on a simulated machine.
class SimPlatform final : public Platform {
 public:
  explicit SimPlatform(SimMachine& m) : m_(m) {}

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
  uint8_t conAttr() override;
  void setConAttr(uint8_t attr) override;
  uint8_t conRow() override;
  void conGoto(uint8_t col, uint8_t row) override;
  void conDeleteRow() override;
  bool keyPressed() override;
  int readKey() override;
  void flushKeys() override;
  [[noreturn]] void terminate(uint8_t code) override;

 private:
  SimMachine& m_;
};
