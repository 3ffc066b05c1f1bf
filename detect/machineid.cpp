#include "detect/machineid.h"

#include "common/numtext.h"
#include "platform/pc.h"

namespace kestrix {

namespace {

struct ModelName {
  uint8_t model;
  int16_t submodel;  // -1: any
  const char* name;
  uint8_t code;
};

// Model byte and submodel, first match wins.
// clang-format off
constexpr ModelName kModels[] = {
    {0xFF, -1, "PC", 1},
    {0xFE, -1, "XT", 2},
    {0xFD, -1, "PC-JR", 3},
    // An AT whose BIOS has no configuration table keeps submodel 0.
    {0xFC, 0x00, "AT-6M-85", 5},
    {0xFC, 0x01, "AT", 6},
    {0xFC, 0x02, "XT-286", 7},
    {0xFC, 0x04, "PS2-M50", 8},
    {0xFC, 0x05, "PS2-M60", 9},
    {0xFB, -1, "XT-256-640", 10},
    {0xFA, 0x00, "PS2-M30", 11},
    {0xFA, 0x01, "PS2-M25", 12},
    {0xF9, -1, "PC-CONV", 13},
    {0xF8, 0x09, "PS2-M70-16M", 14},
    {0xF8, 0x00, "PS2-M80-16M", 15},
    {0xF8, 0x04, "PS2-M80-20M", 16},
};
// clang-format on

// 8086/8088/80186 keep flag bits 12 to 15 set; the 80286 in real mode keeps
// bits 12 to 14 clear; the 80386 lets them be set.
void getCpuId(Platform& pc, Qwik& q) {
  if (pc.flagsProbe(0x0000) & 0x8000) {
    // The 8086 shifts by the whole count; the 80186 masks it to five bits.
    q.CPUID = pc.shiftProbe(1, 33) == 0 ? CPU8086 : CPU80186;
  } else {
    q.CPUID = (pc.flagsProbe(0x7000) & 0x7000) == 0 ? CPU80286 : CPU80386;
  }
}

}  // namespace

void setText(ST20& s, const uint8_t* texts, uint8_t i) {
  // The length byte and the characters in one move.
  const uint8_t* t = texts + texts[i];
  __builtin_memcpy(static_cast<void*>(&s), t, t[0] + 1u);
}

void initQwik(Platform& pc, Qwik& q) {
  q.SUBMODELID = 0;
  q.FIRSTQINIT = true;
  QINIT(pc, q);
  getCpuId(pc, q);
}

void GETSUBMODELID(Platform& pc, Qwik& q) {
  if (q.SYSTEMID > 0xFC) return;  // PC, XT, PCjr: no configuration table
  Regs r;
  r.ah = 0xC0;
  r.flags = kCarryFlag;  // a BIOS without the function leaves it set
  // Interrupts are to be on again right after the call: the platform's
  // interrupt call enables them after every service.
  pc.intr(0x15, r);
  if (r.flags & kCarryFlag) return;
  q.SYSTEMID = pc.peekb(r.es, static_cast<uint16_t>(r.bx + SysConfig::kModel));
  q.SUBMODELID = pc.peekb(r.es, static_cast<uint16_t>(r.bx + SysConfig::kSubmodel));
}

void GET_SYSTEM_VAR(GetContext& c) {
  c.rep.SYSTYPE.clear();
  uint16_t err = 0;
  GETSUBMODELID(c.pc, c.q);
  const uint8_t id = c.q.SYSTEMID, sub = c.q.SUBMODELID;
  for (const ModelName& m : kModels) {
    if (m.model == id && (m.submodel < 0 || m.submodel == sub)) {
      c.rep.SYSTYPE = m.name;
      err = m.code;
      break;
    }
  }
  if (err == 0) {
    // Unlisted: the model byte, and for the table-bearing models FCh, FAh
    // and F8h also the submodel ("252-3").
    setUnsigned(c.rep.SYSTYPE, id);
    if (id == 0xFC || id == 0xFA || id == 0xF8) {
      c.rep.SYSTYPE.append('-');
      appendUnsigned(c.rep.SYSTYPE, sub);
    }
    err = 17;
  }
  if (c.o.DO_SYS) c.errLevel = err;
}

void GET_CPU_VAR(GetContext& c) {
  static constexpr const char* kNames[] = {"8088_86", "80186", "80286", "80386"};
  uint16_t err;
  if (c.q.CPUID <= CPU80386) {
    c.rep.CPUTYPE = kNames[c.q.CPUID];
    err = static_cast<uint16_t>(c.q.CPUID * 30);
  } else {
    setUnsigned(c.rep.CPUTYPE, c.q.CPUID);
    err = 120;
  }
  if (c.o.DO_CPU) c.errLevel = static_cast<uint16_t>(c.errLevel + err);
}

void GET_DOS_VER(GetContext& c) {
  Regs r;
  r.ah = 0x30;
  c.pc.intr(0x21, r);
  const uint16_t num = r.ax;
  const uint8_t major = num & 0xFF, minor = num >> 8;
  setUnsigned(c.rep.DOSVER, major);
  c.rep.DOSVER.append('.');
  appendUnsigned(c.rep.DOSVER, minor);
  if (c.o.DO_ERRLEVEL && c.o.DO_VER) c.errLevel = static_cast<uint16_t>(major * 10 + minor / 10);
}

void GET_KBD_TYPE(GetContext& c) {
  const uint8_t kbdByte = c.pc.peekb(Bda::kSegment, Bda::kKbdFlags3);
  uint16_t err;
  if (kbdByte & Bda::kEnhancedKeyboard) {
    c.rep.KBDTYPE = "ENH";
    err = 3;
  } else if (kbdByte != 0) {
    c.rep.KBDTYPE = "AT";
    err = 2;
  } else {
    c.rep.KBDTYPE = "83";
    err = 1;
  }
  if (c.o.DO_KBD) c.errLevel = err;
}

}  // namespace kestrix
