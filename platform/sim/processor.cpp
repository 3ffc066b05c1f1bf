#include "platform/sim/processor.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/platform.h"

namespace kestrix {

namespace {

constexpr uint16_t kLoadOffset = 0x0100;
constexpr size_t kMaxComSize = 0x10000 - kLoadOffset;

std::string hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

// What the processor does about the instruction it has just run: the
// emulated processor is a modern one, so a PUSHF and a shift by CL are put
// right afterwards, as the machine's class would have done them.
enum class Mend { kNone, kPushedFlags, kShiftCount };

struct Cpu {
  SimMachine& m;
  SimRun& run;
  uc_engine* uc = nullptr;
  uint32_t segBegin = 0, segEnd = 0;  // linear bounds of the program's segment
  uint64_t bound = 0;
  Mend mend = Mend::kNone;
  uint8_t savedCl = 0;
  bool ended = false;  // the program ended, ran out of keys or was stopped
  std::string unmodelled;  // a call or port the machine does not model, thrown after the run

  Cpu(SimMachine& machine, SimRun& r) : m(machine), run(r) {}

  uint16_t reg(int id) {
    uint16_t v = 0;
    uc_reg_read(uc, id, &v);
    return v;
  }
  void setReg(int id, uint16_t v) { uc_reg_write(uc, id, &v); }

  // The registers of an interrupt call from the processor, and back (the
  // segments and the flags only when `all`).
  Regs regs() {
    Regs r;
    r.ax = reg(UC_X86_REG_AX);
    r.bx = reg(UC_X86_REG_BX);
    r.cx = reg(UC_X86_REG_CX);
    r.dx = reg(UC_X86_REG_DX);
    r.bp = reg(UC_X86_REG_BP);
    r.si = reg(UC_X86_REG_SI);
    r.di = reg(UC_X86_REG_DI);
    r.ds = reg(UC_X86_REG_DS);
    r.es = reg(UC_X86_REG_ES);
    r.flags = reg(UC_X86_REG_FLAGS);
    return r;
  }
  void setRegs(const Regs& r, bool all) {
    setReg(UC_X86_REG_AX, r.ax);
    setReg(UC_X86_REG_BX, r.bx);
    setReg(UC_X86_REG_CX, r.cx);
    setReg(UC_X86_REG_DX, r.dx);
    setReg(UC_X86_REG_BP, r.bp);
    setReg(UC_X86_REG_SI, r.si);
    setReg(UC_X86_REG_DI, r.di);
    if (!all) return;
    setReg(UC_X86_REG_DS, r.ds);
    setReg(UC_X86_REG_ES, r.es);
    setReg(UC_X86_REG_FLAGS, r.flags);
  }
  uint8_t at(uint32_t linear) const { return m.mem[linear & 0xFFFFF]; }

  void stop(const std::string& why) {
    if (!ended) run.fault = why;
    ended = true;
    uc_emu_stop(uc);
  }
  // SimUnmodelled must not cross unicorn's frames: it is kept until the
  // processor has stopped.
  void stopUnmodelled(const SimUnmodelled& e) {
    if (!ended) unmodelled = e.what();
    ended = true;
    uc_emu_stop(uc);
  }
  std::string where() { return hex(reg(UC_X86_REG_CS), 4) + ":" + hex(reg(UC_X86_REG_IP), 4); }
};

// Flag bits 12 to 15 as the class's PUSHF stores them: all set on the 8086
// and 80186, all clear on the 80286 in real mode; the 80386 keeps 12 to 14.
uint16_t classFlags(uint8_t cpuClass, uint16_t pushed) {
  if (cpuClass <= 1) return static_cast<uint16_t>(pushed | 0xF000);
  if (cpuClass == 2) return static_cast<uint16_t>(pushed & 0x0FFF);
  return pushed;
}

// The count a modern processor needs to shift by CL as the 8086 does with
// the whole count `n` (it masks nothing): for an operand of `bits`.
uint8_t eightySixCount(uint8_t op, uint8_t n, unsigned bits) {
  switch (op) {
    case 0:  // ROL, ROR: the same after every whole turn
    case 1: return static_cast<uint8_t>(n % bits == 0 ? bits : n % bits);
    case 2:  // RCL, RCR: a turn takes one step more, through the carry
    case 3: return static_cast<uint8_t>(n % (bits + 1));
    default: return 31;  // shifts: everything shifted out, as with any count >= bits + 1
  }
}

void onCode(uc_engine*, uint64_t address, uint32_t, void* user) {
  Cpu& c = *static_cast<Cpu*>(user);
  if (c.ended) return;
  switch (c.mend) {
    case Mend::kNone: break;
    case Mend::kPushedFlags: {
      const uint32_t top = SimMachine::linear(c.reg(UC_X86_REG_SS), c.reg(UC_X86_REG_SP));
      const uint16_t w = static_cast<uint16_t>(c.at(top) | c.at(top + 1) << 8);
      const uint16_t fixed = classFlags(c.m.cpuClass, w);
      c.m.mem[top & 0xFFFFF] = static_cast<uint8_t>(fixed);
      c.m.mem[(top + 1) & 0xFFFFF] = static_cast<uint8_t>(fixed >> 8);
      break;
    }
    case Mend::kShiftCount: c.setReg(UC_X86_REG_CL, c.savedCl); break;
  }
  c.mend = Mend::kNone;

  if (++c.m.costs.instructions > c.bound) {
    c.stop("no end after " + std::to_string(c.bound) + " instructions");
    return;
  }
  // The code hook reads IP back wrongly; `address` is the true linear one.
  if (address < c.segBegin || address >= c.segEnd) {
    c.stop("execution left the program's memory at linear address " + hex(uint32_t(address), 5) +
           "h");
    return;
  }

  uint32_t p = static_cast<uint32_t>(address);
  bool wide = false;  // operand-size prefix: a 32-bit operand
  for (int i = 0; i < 14; ++i, ++p) {
    const uint8_t b = c.at(p);
    if (b == 0x66) wide = true;
    if (b != 0x26 && b != 0x2E && b != 0x36 && b != 0x3E && b != 0x64 && b != 0x65 && b != 0x66 &&
        b != 0x67 && b != 0xF0 && b != 0xF2 && b != 0xF3)
      break;
  }
  const uint8_t op = c.at(p);
  if (op == 0x9C && !wide) {
    c.mend = Mend::kPushedFlags;
  } else if ((op == 0xD2 || op == 0xD3) && c.m.cpuClass == 0 && !wide) {
    const uint8_t modrm = c.at(p + 1);
    const uint8_t n = static_cast<uint8_t>(c.reg(UC_X86_REG_CX));
    const bool countIsOperand = op == 0xD2 && modrm == (0xC0 | (modrm & 0x38) | 1);  // "op cl,cl"
    if (n >= 32 && !countIsOperand) {
      c.savedCl = n;
      c.setReg(UC_X86_REG_CL, eightySixCount((modrm >> 3) & 7, n, op == 0xD2 ? 8 : 16));
      c.mend = Mend::kShiftCount;
    }
  }
}

void onInterrupt(uc_engine*, uint32_t intno, void* user) {
  Cpu& c = *static_cast<Cpu*>(user);
  if (c.ended) return;
  const uint16_t cs = c.reg(UC_X86_REG_CS), ip = c.reg(UC_X86_REG_IP);
  // CS:IP stands behind the instruction: INT n (CDh n) or INT3 (CCh).
  const bool software =
      (c.at(SimMachine::linear(cs, static_cast<uint16_t>(ip - 2))) == 0xCD &&
       c.at(SimMachine::linear(cs, static_cast<uint16_t>(ip - 1))) == intno) ||
      (intno == 3 && c.at(SimMachine::linear(cs, static_cast<uint16_t>(ip - 1))) == 0xCC);
  if (!software) {
    c.stop("processor exception " + std::to_string(intno) + " at " + c.where());
    return;
  }
  Regs r = c.regs();
  ++c.m.costs.intCalls;
  try {
    c.m.callInt(static_cast<uint8_t>(intno), r);
  } catch (const SimExit& e) {
    c.run.exitCode = e.code;
    c.ended = true;
    uc_emu_stop(c.uc);
    return;
  } catch (const SimKeysExhausted&) {
    c.run.keysExhausted = true;
    c.ended = true;
    uc_emu_stop(c.uc);
    return;
  } catch (const SimUnmodelled& e) {
    c.stopUnmodelled(e);
    return;
  } catch (const std::exception& e) {
    c.stop(std::string("INT ") + hex(intno, 2) + "h at " + c.where() + ": " + e.what());
    return;
  }
  c.setRegs(r, true);
}

// IN and OUT of a byte, a word or a double word: the machine's byte ports
// one after the other, as on the PC's 8-bit bus.
uint32_t onIn(uc_engine*, uint32_t port, int size, void* user) {
  Cpu& c = *static_cast<Cpu*>(user);
  uint32_t v = 0;
  try {
    for (int i = 0; i < size; ++i) {
      ++c.m.costs.portReads;
      v |= uint32_t(c.m.portIn(static_cast<uint16_t>(port + i))) << (8 * i);
    }
  } catch (const SimUnmodelled& e) {
    c.stopUnmodelled(e);
  }
  return v;
}

void onOut(uc_engine*, uint32_t port, int size, uint32_t value, void* user) {
  Cpu& c = *static_cast<Cpu*>(user);
  try {
    for (int i = 0; i < size; ++i)
      c.m.portOut(static_cast<uint16_t>(port + i), static_cast<uint8_t>(value >> (8 * i)));
  } catch (const SimUnmodelled& e) {
    c.stopUnmodelled(e);
  }
}

bool onInvalid(uc_engine*, void* user) {
  Cpu& c = *static_cast<Cpu*>(user);
  c.stop("unknown opcode at linear address " +
         hex(SimMachine::linear(c.reg(UC_X86_REG_CS), c.reg(UC_X86_REG_IP)), 5) + "h");
  return false;
}

void check(uc_err err, const char* what) {
  if (err != UC_ERR_OK)
    throw std::runtime_error(std::string("unicorn: ") + what + ": " + uc_strerror(err));
}

}  // namespace

namespace {

// Loads `image` behind the PSP of `m` and runs it from `entry` with the
// general registers of `in` (the segments are the PSP's, SP at the top of
// its block, at most FFFEh, with a zero word on the stack, so that a RET
// ends the run at PSP:0000) until it ends. Fills `run` and gives back the registers as they stood at the end.
Regs execute(SimMachine& m, const std::vector<uint8_t>& image, uint16_t entry, const Regs& in,
             uint64_t maxInstructions, SimRun& run) {
  if (image.size() > kMaxComSize)
    throw std::runtime_error("the program is larger than 65,280 bytes");
  m.costs = {};
  const uint16_t psp = m.psp;
  // DOS loads a .COM when the file, its PSP and 256 bytes fit in the block,
  // and sets SP to the block's top, at most FFFEh, with a zero word there.
  const uint32_t block = m.programBlock();
  if (kLoadOffset + image.size() + 0x100 > block)
    throw std::runtime_error("the program does not fit in its block of " + std::to_string(block) +
                             " bytes (DOS would not load it)");
  const uint16_t sp = static_cast<uint16_t>(block - 2);
  for (size_t i = 0; i < image.size(); ++i)
    m.setByte(psp, static_cast<uint16_t>(kLoadOffset + i), image[i]);
  m.setWord(psp, sp, 0);

  Cpu c(m, run);
  c.segBegin = SimMachine::linear(psp, 0);
  c.segEnd = c.segBegin + block;
  c.bound = maxInstructions;

  check(uc_open(UC_ARCH_X86, UC_MODE_16, &c.uc), "open");
  struct Close {
    uc_engine* uc;
    ~Close() { uc_close(uc); }
  } closer{c.uc};
  // The machine's own megabyte, and the 64 KiB above it once more, so that
  // an address past FFFFFh wraps to the bottom as on the 8088.
  check(uc_mem_map_ptr(c.uc, 0, m.mem.size(), UC_PROT_ALL, m.mem.data()), "map memory");
  check(uc_mem_map_ptr(c.uc, 0x100000, 0x10000, UC_PROT_ALL, m.mem.data()), "map the wrap");

  uc_hook code, intr, inp, outp, invalid;
  check(uc_hook_add(c.uc, &code, UC_HOOK_CODE, reinterpret_cast<void*>(onCode), &c, 1, 0),
        "code hook");
  check(uc_hook_add(c.uc, &intr, UC_HOOK_INTR, reinterpret_cast<void*>(onInterrupt), &c, 1, 0),
        "interrupt hook");
  check(
      uc_hook_add(c.uc, &inp, UC_HOOK_INSN, reinterpret_cast<void*>(onIn), &c, 1, 0, UC_X86_INS_IN),
      "IN hook");
  check(uc_hook_add(c.uc, &outp, UC_HOOK_INSN, reinterpret_cast<void*>(onOut), &c, 1, 0,
                    UC_X86_INS_OUT),
        "OUT hook");
  check(uc_hook_add(c.uc, &invalid, UC_HOOK_INSN_INVALID, reinterpret_cast<void*>(onInvalid), &c, 1,
                    0),
        "invalid-opcode hook");

  for (int id : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) c.setReg(id, psp);
  c.setReg(UC_X86_REG_SP, sp);
  c.setReg(UC_X86_REG_IP, entry);
  c.setReg(UC_X86_REG_FLAGS, 0x0202);  // interrupts on
  c.setRegs(in, false);

  const uc_err err = uc_emu_start(c.uc, c.segBegin + entry, 0xFFFFFFFF, 0, 0);
  if (!c.ended) {
    if (err == UC_ERR_INSN_INVALID)
      onInvalid(c.uc, &c);
    else if (err != UC_ERR_OK)
      c.stop(std::string("the processor stopped at ") + c.where() + ": " + uc_strerror(err));
    else
      c.stop("the processor stopped at " + c.where() + " without an end of the program");
  }
  if (!c.unmodelled.empty()) throw SimUnmodelled(c.unmodelled);
  if (!run.fault.empty()) run.exitCode = -1;
  return c.regs();
}

}  // namespace

SimRun runCom(SimMachine& m, const std::vector<uint8_t>& image, const std::string& commandTail,
              uint64_t maxInstructions) {
  m.setCommandTail(commandTail);
  SimRun run;
  execute(m, image, kLoadOffset, Regs(), maxInstructions, run);
  finishRun(m, run);
  return run;
}

Regs callCom(SimMachine& m, const std::vector<uint8_t>& image, uint16_t entry, const Regs& in,
             std::string& fault) {
  SimRun run;
  const Regs out = execute(m, image, entry, in, kComInstructionBound, run);
  fault = run.fault;
  if (fault.empty() && run.exitCode != 0) fault = "the routine did not return";
  return out;
}

std::vector<uint8_t> readComFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open the file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (bytes.empty()) throw std::runtime_error(path + ": the file is empty");
  if (bytes.size() > kMaxComSize)
    throw std::runtime_error(path + ": " + std::to_string(bytes.size()) +
                             " bytes, more than a .COM program can have (65,280)");
  return bytes;
}

}  // namespace kestrix
