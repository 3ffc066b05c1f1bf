#include "environment/tpenv.h"

#include "common/numtext.h"

namespace {

// The block at ENVSEG:0000 in the command interpreter's memory.
class FarBlock final : public EnvBlock {
 public:
  FarBlock(Platform& pc, const ENVREC& env) : EnvBlock(env.ENVLEN), pc_(pc), seg_(env.ENVSEG) {}

 protected:
  void fetch(uint16_t ofs, void* dst, uint16_t n) override { pc_.readBlock(seg_, ofs, dst, n); }
  void store(uint16_t ofs, const void* src, uint16_t n) override {
    pc_.writeBlock(seg_, ofs, src, n);
  }

 private:
  Platform& pc_;
  uint16_t seg_;
};

constexpr uint8_t kMcbMiddle = 0x4D;  // 'M': another control block follows
constexpr uint16_t kPspEnvSeg = 0x2C;
constexpr uint16_t kPspParent = 0x16;
constexpr unsigned kMaxParentSteps = 32;

// The environment of the program whose PSP is OWNER, as its memory control
// blocks describe it. FALSE when a control block fails its tests or the
// block is larger than the module handles.
bool ownerEnvironment(Platform& pc, uint16_t OWNER, ENVREC& env) {
  uint16_t MCB = static_cast<uint16_t>(OWNER - 1);
  if (pc.peekb(MCB, 0) != kMcbMiddle) return false;
  if (pc.peekw(MCB, 1) != OWNER) return false;
  uint16_t ESEG = pc.peekw(OWNER, kPspEnvSeg);
  if (ESEG == 0) {
    // No environment recorded: it is the block right behind the owner's own.
    MCB = static_cast<uint16_t>(OWNER + pc.peekw(MCB, 3));
    if (pc.peekb(MCB, 0) != kMcbMiddle) return false;
    if (pc.peekw(MCB, 1) != OWNER) return false;
    ESEG = static_cast<uint16_t>(MCB + 1);
  } else {
    MCB = static_cast<uint16_t>(ESEG - 1);
  }
  uint16_t paras = pc.peekw(MCB, 3);
  if (paras > kEnvMaxParas) return false;
  env.ENVSEG = ESEG;
  env.ENVLEN = static_cast<uint16_t>(paras << 4);
  return true;
}

// The primary command interpreter: the first PSP in the parent chain of the
// program's own that is its own parent or has no parent; 0 when the chain
// does not end within kMaxParentSteps steps.
uint16_t rootPsp(Platform& pc) {
  uint16_t psp = pc.pspSegment();
  for (unsigned step = 0;; ++step) {
    uint16_t parent = pc.peekw(psp, kPspParent);
    if (parent == psp || parent == 0) return psp;
    if (step == kMaxParentSteps) return 0;
    psp = parent;
  }
}

// A name made upper case and ended by "=". FALSE when it cannot stand in a
// block: a zero byte in it, or no room for the "=".
bool normalise(ST255& SEARCH) {
  SEARCH = tpenv::STUPCASE(SEARCH);
  for (unsigned i = 0; i < SEARCH.len; ++i)
    if (SEARCH[i] == 0) return false;
  if (SEARCH.empty() || SEARCH[SEARCH.len - 1] != '=') {
    if (SEARCH.len == ST255::kMax) return false;
    SEARCH.append('=');
  }
  return true;
}

}  // namespace

void CLEARENVREC(ENVREC& env) {
  env.ENVSEG = 0;
  env.ENVLEN = 0;
  env.ENVPTR = 0;
}

void MASTERENV(Platform& pc, ENVREC& env) {
  CLEARENVREC(env);
  // The segment of the INT 2Eh vector is the resident interpreter's PSP
  // under most DOS shells; where it is not, the parent chain leads there.
  if (ownerEnvironment(pc, pc.peekw(0, 0x2E * 4 + 2), env)) return;
  uint16_t root = rootPsp(pc);
  if (root != 0) ownerEnvironment(pc, root, env);
}

uint16_t ENVFREE(Platform& pc, const ENVREC& env) {
  if (env.ENVSEG == 0) return 0;
  FarBlock b(pc, env);
  return tpenv::blockFree(b);
}

ST255 GETENVSTR(Platform& pc, const ENVREC& env, const ST255& SEARCH) {
  if (env.ENVSEG == 0) return ST255();
  FarBlock b(pc, env);
  return tpenv::blockGet(b, SEARCH);
}

bool SETENVSTR(Platform& pc, const ENVREC& env, const ST255& SEARCH, const ST255& VALUE) {
  if (env.ENVSEG == 0) return false;
  FarBlock b(pc, env);
  return tpenv::blockSet(b, SEARCH, VALUE);
}

void DUMPENV(Platform& pc, const ENVREC& env, TextChannel& out) {
  if (env.ENVSEG == 0) return;
  FarBlock b(pc, env);
  tpenv::blockDump(b, out);
}

namespace tpenv {

void SKIPASCIIZ(EnvBlock& e, uint16_t& EOFS) {
  while (EOFS < e.size() && e.at(EOFS) != 0) ++EOFS;
}

uint16_t ENVNEXT(EnvBlock* e) {
  if (e == nullptr) return 0;
  uint16_t EOFS = 0;
  while (EOFS < e->size() && e->at(EOFS) != 0) {
    SKIPASCIIZ(*e, EOFS);
    if (EOFS >= e->size()) break;  // the last string runs to the end
    ++EOFS;
  }
  return EOFS;
}

ST255 STUPCASE(ST255 S) {
  for (unsigned i = 0; i < S.len; ++i)
    if (S[i] >= 'a' && S[i] <= 'z') S[i] = static_cast<char>(S[i] - 'a' + 'A');
  return S;
}

uint16_t SEARCHENV(EnvBlock& e, ST255& SEARCH) {
  if (!normalise(SEARCH)) return kNotFound;
  // The comparison is exact; only the searched name is upper-cased. SEARCH
  // holds no zero byte, so a match never runs past the end of a string.
  uint16_t EOFS = 0;
  while (EOFS < e.size() && e.at(EOFS) != 0) {
    uint16_t MOFS = EOFS;
    unsigned SOFS = 0;
    bool MATCH;
    do {
      MATCH = EOFS < e.size() && e.at(EOFS) == static_cast<uint8_t>(SEARCH[SOFS]);
      if (MATCH) {
        ++EOFS;
        ++SOFS;
      }
    } while (MATCH && SOFS < SEARCH.len);
    if (MATCH) return MOFS;
    SKIPASCIIZ(e, EOFS);
    if (EOFS >= e.size()) break;
    ++EOFS;
  }
  return kNotFound;
}

void GETASCIIZ(EnvBlock& e, uint16_t& EOFS, ST255& ESTR) {
  ESTR.clear();
  while (ESTR.len < ST255::kMax && EOFS < e.size()) {
    uint8_t c = e.at(EOFS);
    if (c == 0) break;
    ESTR.append(static_cast<char>(c));
    ++EOFS;
  }
}

uint16_t blockFree(EnvBlock& e) {
  uint16_t next = ENVNEXT(&e);
  if (next >= e.size()) return 0;  // no room even for the closing zero byte
  return static_cast<uint16_t>(e.size() - next - 1);
}

ST255 blockGet(EnvBlock& e, ST255 SEARCH) {
  ST255 value;
  if (SEARCH.empty()) return value;
  uint16_t EOFS = SEARCHENV(e, SEARCH);
  if (EOFS != kNotFound) {
    EOFS = static_cast<uint16_t>(EOFS + SEARCH.len);
    GETASCIIZ(e, EOFS, value);
  }
  return value;
}

bool blockSet(EnvBlock& e, ST255 SEARCH, const ST255& VALUE) {
  if (SEARCH.empty() || !normalise(SEARCH)) return false;
  // Only the closing "=" may stand in the name, after at least one other
  // character: DOS reads a string's name up to its first "=", so anything
  // else would be stored out of reach.
  if (SEARCH.len < 2) return false;
  for (unsigned i = 0; i + 1 < SEARCH.len; ++i)
    if (SEARCH[i] == '=') return false;
  for (unsigned i = 0; i < VALUE.len; ++i)
    if (VALUE[i] == 0) return false;  // would end the string early

  uint16_t EOFS = SEARCHENV(e, SEARCH);
  uint16_t ENEXT = ENVNEXT(&e);
  if (ENEXT >= e.size()) return false;  // no closing empty string: full, left alone
  uint16_t NEWLEN = static_cast<uint16_t>(SEARCH.len + VALUE.len);
  uint16_t MOFS = 0, OLDLEN = 0, NULLEN = 1;
  if (EOFS != kNotFound) {
    MOFS = static_cast<uint16_t>(EOFS + SEARCH.len);
    SKIPASCIIZ(e, MOFS);  // onto the old string's zero byte, below ENEXT
    OLDLEN = static_cast<uint16_t>(MOFS - EOFS);
    NULLEN = 0;
  }

  // A new string needs its text and zero byte in the free space; a
  // replacement may also use the old string's bytes.
  if (!VALUE.empty() && uint32_t(ENEXT) + NEWLEN + NULLEN >= uint32_t(e.size()) + OLDLEN)
    return false;

  if (OLDLEN != 0) {
    e.move(EOFS, static_cast<uint16_t>(MOFS + 1), static_cast<uint16_t>(ENEXT - MOFS - 1));
    ENEXT = static_cast<uint16_t>(ENEXT - OLDLEN - 1);
  }
  if (!VALUE.empty()) {
    // The new string goes behind all the others.
    e.write(ENEXT, SEARCH.s, SEARCH.len);
    ENEXT = static_cast<uint16_t>(ENEXT + SEARCH.len);
    e.write(ENEXT, VALUE.s, VALUE.len);
    ENEXT = static_cast<uint16_t>(ENEXT + VALUE.len);
  }
  e.zero(ENEXT, static_cast<uint16_t>(e.size() - ENEXT));
  return true;
}

void blockDump(EnvBlock& e, TextChannel& out) {
  out.writeln();
  uint16_t EOFS = 0;
  while (EOFS < e.size() && e.at(EOFS) != 0) {
    uint16_t start = EOFS;
    SKIPASCIIZ(e, EOFS);
    char buf[64];
    while (start < EOFS) {
      uint16_t k = static_cast<uint16_t>(EOFS - start);
      if (k > sizeof buf) k = sizeof buf;
      e.read(start, buf, k);
      out.write(buf, k);
      start = static_cast<uint16_t>(start + k);
    }
    out.writeln();
    if (EOFS >= e.size()) break;
    ++EOFS;
  }
  out.write("Bytes free: ");
  out.writeUnsigned(blockFree(e));
  out.writeln();
}

}  // namespace tpenv
