#include "detect/machineid.h"

#include "common/numtext.h"
#include "platform/pc.h"

namespace kestrix {

namespace {

// Model byte and submodel, first match wins; entry i is SYSTYPE code i + 1
// and text i. Only the models with a configuration table (FCh, FAh, F8h)
// look at the submodel. Entry 3 never matches (model FFh has matched before
// it): code 4 names no model.
struct Model {
  uint8_t model, submodel;
};
// clang-format off
constexpr Model kModels[] = {
    {0xFF, 0}, {0xFE, 0}, {0xFD, 0}, {0xFF, 0},
    // An AT whose BIOS has no configuration table keeps submodel 0.
    {0xFC, 0x00}, {0xFC, 0x01}, {0xFC, 0x02}, {0xFC, 0x04}, {0xFC, 0x05},
    {0xFB, 0}, {0xFA, 0x00}, {0xFA, 0x01}, {0xF9, 0},
    {0xF8, 0x09}, {0xF8, 0x00}, {0xF8, 0x04},
};
const uint8_t kModelCount = sizeof kModels / sizeof kModels[0];

// The model names, the processor classes (from text kCpuText on) and the
// keyboards (kKbdText + 1 to + 3).
constexpr const char* kTextList[] = {
    "PC", "XT", "PC-JR", "", "AT-6M-85", "AT", "XT-286", "PS2-M50", "PS2-M60",
    "XT-256-640", "PS2-M30", "PS2-M25", "PC-CONV", "PS2-M70-16M", "PS2-M80-16M", "PS2-M80-20M",
    "8088_86", "80186", "80286", "80386",
    "83", "AT", "ENH",
};
// clang-format on
constexpr auto kTexts = packTexts<23, packedSize(kTextList)>(kTextList);
const uint8_t kCpuText = kModelCount;
const uint8_t kKbdText = kCpuText + 4 - 1;

// 8086/8088/80186 keep flag bits 12 to 15 set; the 80286 in real mode keeps
// bits 12 to 14 clear; the 80386 lets them be set. The second probe's
// answer not 0 makes it the next class up (80186, 80386).
void getCpuId(Platform& pc, Qwik& q) {
  uint8_t id = CPU8086;
  uint16_t more;
  if (pc.flagsProbe(0x0000) & 0x8000) {
    // The 8086 shifts by the whole count; the 80186 masks it to five bits.
    more = pc.shiftProbe(1, 33);
  } else {
    id = CPU80286;
    more = pc.flagsProbe(0x7000) & 0x7000;
  }
  if (more != 0) ++id;
  q.CPUID = id;
}

}  // namespace

__attribute__((noinline)) void setText(ST20& s, const uint8_t* texts, uint16_t i) {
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

// `s` becomes a, `sep` and b ("252-3", "6.22"); a is a byte's value, so
// `sep` always fits.
void setPair(ST20& s, uint16_t a, char sep, uint16_t b) {
  setUnsigned(s, a);
  s.s[s.len++] = sep;
  appendUnsigned(s, b);
}

void GET_SYSTEM_VAR(GetContext& c) {
  GETSUBMODELID(c.pc, c.q);
  const uint8_t id = c.q.SYSTEMID, sub = c.q.SUBMODELID;
  const bool anySub = !(id == 0xFC || id == 0xFA || id == 0xF8);
  uint16_t err = 0;
  for (uint8_t i = 0; i < kModelCount; ++i) {
    const Model& m = kModels[i];
    if (m.model == id && (anySub || m.submodel == sub)) {
      setText(c.rep.SYSTYPE, kTexts.bytes, i);
      err = i + 1;
      break;
    }
  }
  if (err == 0) {
    // Unlisted: the model byte, and for a model with a configuration table
    // also the submodel ("252-3").
    if (anySub)
      setUnsigned(c.rep.SYSTYPE, id);
    else
      setPair(c.rep.SYSTYPE, id, '-', sub);
    err = 17;
  }
  if (c.o.DO_SYS) c.errLevel = err;
}

void GET_CPU_VAR(GetContext& c) {
  const uint8_t id = c.q.CPUID;
  uint16_t err = 120;
  if (id <= CPU80386) {
    setText(c.rep.CPUTYPE, kTexts.bytes, kCpuText + id);
    err = static_cast<uint16_t>(id * 30);
  } else {
    setUnsigned(c.rep.CPUTYPE, id);
  }
  if (c.o.DO_CPU) c.errLevel = static_cast<uint16_t>(c.errLevel + err);
}

void GET_DOS_VER(GetContext& c) {
  Regs r;
  r.ah = 0x30;
  c.pc.intr(0x21, r);
  // AL the major, AH the minor version.
  setPair(c.rep.DOSVER, r.al, '.', r.ah);
  if (c.o.DO_ERRLEVEL && c.o.DO_VER)
    c.errLevel = static_cast<uint16_t>(r.al * 10u + static_cast<uint16_t>(r.ah) / 10u);
}

void GET_KBD_TYPE(GetContext& c) {
  const uint8_t kbdByte = c.pc.peekb(Bda::kSegment, Bda::kKbdFlags3);
  // 83 keys (no flags), AT, or enhanced
  const uint16_t err = (kbdByte & Bda::kEnhancedKeyboard) ? 3 : kbdByte != 0 ? 2 : 1;
  setText(c.rep.KBDTYPE, kTexts.bytes, kKbdText + err);
  if (c.o.DO_KBD) c.errLevel = err;
}

}  // namespace kestrix
