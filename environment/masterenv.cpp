#include "environment/masterenv.h"

#include "common/numtext.h"
#include "platform/pc.h"

namespace kestrix {

namespace {

// The block at ENVSEG:0000 in the command interpreter's memory.
// What it learns of the zero bytes at the block's end goes back into the
// record, so that later writes in the run need not clear them again.
class FarBlock final : public WindowBlock {
 public:
  FarBlock(Platform& pc, const ENVREC& env)
      : WindowBlock(env.ENVLEN, env.zeroTail), pc_(pc), env_(env), seg_(env.ENVSEG) {}
  ~FarBlock() { env_.zeroTail = zeroTail(); }

 protected:
  void farRead(uint16_t ofs, void* dst, uint16_t n) override { pc_.readBlock(seg_, ofs, dst, n); }
  void farWrite(uint16_t ofs, const void* src, uint16_t n) override {
    pc_.writeBlock(seg_, ofs, src, n);
  }
  uint16_t farNonZeroEnd(uint16_t ofs, uint16_t n) override { return pc_.nonZeroEnd(seg_, ofs, n); }

 private:
  Platform& pc_;
  const ENVREC& env_;
  uint16_t seg_;
};

constexpr unsigned kMaxParentSteps = 32;

// The environment of the program whose PSP is `owner`, as its memory control
// blocks describe it. false when a control block fails its tests or the
// block is larger than the module handles.
bool ownerEnvironment(Platform& pc, uint16_t owner, ENVREC& env) {
  uint16_t mcb = static_cast<uint16_t>(owner - 1);
  if (pc.peekb(mcb, Mcb::kType) != Mcb::kMiddle) return false;
  if (pc.peekw(mcb, Mcb::kOwner) != owner) return false;
  uint16_t envSeg = pc.peekw(owner, Psp::kEnvSegment);
  if (envSeg == 0) {
    // No environment recorded: it is the block right behind the owner's own.
    mcb = static_cast<uint16_t>(owner + pc.peekw(mcb, Mcb::kParas));
    if (pc.peekb(mcb, Mcb::kType) != Mcb::kMiddle) return false;
    if (pc.peekw(mcb, Mcb::kOwner) != owner) return false;
    envSeg = static_cast<uint16_t>(mcb + 1);
  } else {
    mcb = static_cast<uint16_t>(envSeg - 1);
  }
  uint16_t paras = pc.peekw(mcb, Mcb::kParas);
  if (paras > kEnvMaxParas) return false;
  env.ENVSEG = envSeg;
  env.ENVLEN = static_cast<uint16_t>(paras << 4);
  return true;
}

// The primary command interpreter: the first PSP in the parent chain of the
// program's own that is its own parent or has no parent; 0 when the chain
// does not end within kMaxParentSteps steps.
uint16_t rootPsp(Platform& pc) {
  uint16_t psp = pc.pspSegment();
  for (unsigned step = 0;; ++step) {
    uint16_t parent = pc.peekw(psp, Psp::kParent);
    if (parent == psp || parent == 0) return psp;
    if (step == kMaxParentSteps) return 0;
    psp = parent;
  }
}

// A name made upper case and ended by "=". false when it cannot stand in a
// block: a zero byte in it, or no room for the "=".
bool normalise(ST255& search) {
  // Upper case in place, without copying the string.
  for (unsigned i = 0; i < search.len; ++i) {
    const char c = search.s[i];
    if (c == 0) return false;
    if (c >= 'a' && c <= 'z') search.s[i] = static_cast<char>(c - 'a' + 'A');
  }
  if (search.empty() || search[search.len - 1] != '=') {
    if (search.len == ST255::kMax) return false;
    search.append('=');
  }
  return true;
}

// The copy of the record's block, or null when the block is worked on where
// it stands.
EnvCopy* copyOf(const ENVREC& env) {
  return env.copy != nullptr && env.copy->holds(env.ENVSEG, env.ENVLEN) ? env.copy : nullptr;
}

}  // namespace

void CLEARENVREC(ENVREC& env) {
  env.ENVSEG = 0;
  env.ENVLEN = 0;
  env.zeroTail = 0;
  if (env.copy != nullptr) env.copy->drop();
}

void MASTERENV(Platform& pc, ENVREC& env) {
  CLEARENVREC(env);
  // The segment of the INT 2Eh vector is the resident interpreter's PSP
  // under most DOS shells; where it is not, the parent chain leads there.
  if (!ownerEnvironment(pc, pc.peekw(0, Ivt::segmentSlot(Ivt::kShellExecute)), env)) {
    uint16_t root = rootPsp(pc);
    if (root == 0 || !ownerEnvironment(pc, root, env)) return;
  }
  if (env.copy != nullptr) env.copy->load(pc, env.ENVSEG, env.ENVLEN);
}

namespace {

// The operation the public calls below hand to onBlock, with what it works
// on: a record of the module's own, so that they pass no more than the
// block's record and keep no frame of their own.
struct Request {
  uint16_t (*op)(EnvBlock& e);
  const ST255* name;
  const ST255* value;  // to set
  ST255* into;         // to get
  TextChannel* out;    // to list
} request;

// blockGet with `str` the name, then the value.
[[gnu::always_inline]] inline void getIn(EnvBlock& e, ST255& str) {
  uint16_t ofs = str.empty() ? blockops::kNotFound : blockops::SEARCHENV(e, str);
  if (ofs == blockops::kNotFound) {
    str.clear();
    return;
  }
  ofs = static_cast<uint16_t>(ofs + str.len);
  blockops::GETASCIIZ(e, ofs, str);
}

uint16_t freeOp(EnvBlock& e) { return blockops::blockFree(e); }

uint16_t getOp(EnvBlock& e) {
  ST255& r = *request.into;
  // The length and the text.
  __builtin_memcpy(static_cast<void*>(&r), request.name, request.name->len + 1u);
  getIn(e, r);
  return 0;
}

uint16_t setOp(EnvBlock& e) { return blockops::blockSet(e, *request.name, *request.value); }

uint16_t dumpOp(EnvBlock& e) {
  blockops::blockDump(e, *request.out);
  return 0;
}

// onBlock for a block worked on where it stands.
[[gnu::noinline]] uint16_t onFar(Platform& pc, const ENVREC& env) {
  if (env.ENVSEG == 0) return 0;
  FarBlock b(pc, env);
  return request.op(b);
}

// Applies the request to the record's block: to its copy, which then
// writes back what changed, or to the block where it stands. 0 when there
// is no block (the copy then holds none either).
[[gnu::noinline]] uint16_t onBlock(Platform& pc, const ENVREC& env) {
  if (EnvCopy* c = copyOf(env)) return c->writeBack(request.op(*c));
  return onFar(pc, env);
}

}  // namespace

uint16_t ENVFREE(Platform& pc, const ENVREC& env) {
  request.op = freeOp;
  return onBlock(pc, env);
}

ST255 GETENVSTR(Platform& pc, const ENVREC& env, const ST255& search) {
  ST255 r;
  request.op = getOp;
  request.name = &search;
  request.into = &r;
  onBlock(pc, env);
  return r;
}

bool SETENVSTR(Platform& pc, const ENVREC& env, const ST255& search, const ST255& value) {
  request.op = setOp;
  request.name = &search;
  request.value = &value;
  return (onBlock(pc, env) & 1) != 0;  // setOp gives 0 or 1
}

void DUMPENV(Platform& pc, const ENVREC& env, TextChannel& out) {
  request.op = dumpOp;
  request.out = &out;
  onBlock(pc, env);
}

namespace blockops {

void SKIPASCIIZ(EnvBlock& e, uint16_t& ofs) { ofs = e.endOfString(ofs); }

namespace {

// Walks the strings from the block's start: the offset of the first one
// that begins with `name` (normalised already, so holding no zero byte and
// never matched past a string's end), or kNotFound when the closing empty
// string (or the block's end) comes first; the walk then learns where that
// stands. A null `name` matches nothing. The strings that begin in view
// cost one memchr each.
uint16_t walk(EnvBlock& e, const ST255* name) {
  const int16_t first = name != nullptr ? static_cast<uint8_t>(name->s[0]) : -1;
  // The walk marks the strings' first bytes on its way: anew when the end
  // is unknown, else once more over the marks that hold.
  if (e.knownEnd() == EnvBlock::kUnknown)
    e.forgetFirsts();
  else if (first >= 0 && !e.mayBegin(static_cast<uint8_t>(first)))
    return kNotFound;
  uint16_t ofs = 0;
  bool closed = false;
  while (!closed && ofs < e.size()) {
    uint16_t n;
    const uint8_t* p = e.span(ofs, n);
    while (n != 0) {
      if (*p == 0) {
        closed = true;
        break;
      }
      e.noteFirst(*p);
      const uint8_t* zero = nullptr;
      if (*p != first)
        zero = static_cast<const uint8_t*>(__builtin_memchr(p, 0, n));
      else if (e.holdsAt(ofs, name->s, name->len))
        return ofs;
      if (zero == nullptr) {
        // The string runs on behind the view, or the comparison may have
        // moved the view: on from behind its zero byte, in a new view.
        ofs = e.endOfString(ofs);
        if (ofs < e.size()) ++ofs;
        break;
      }
      const uint16_t k = static_cast<uint16_t>(zero + 1 - p);
      ofs = static_cast<uint16_t>(ofs + k);
      n = static_cast<uint16_t>(n - k);
      p = zero + 1;
    }
  }
  e.learnEnd(ofs);
  return kNotFound;
}

}  // namespace

uint16_t ENVNEXT(EnvBlock* e) {
  if (e == nullptr) return 0;
  if (e->knownEnd() == EnvBlock::kUnknown) walk(*e, nullptr);
  return e->knownEnd();
}

uint16_t SEARCHENV(EnvBlock& e, ST255& search) {
  return normalise(search) ? walk(e, &search) : kNotFound;
}

void GETASCIIZ(EnvBlock& e, uint16_t& ofs, ST255& str) {
  str.clear();
  while (str.len < ST255::kMax && ofs < e.size()) {
    uint8_t c = e.at(ofs);
    if (c == 0) break;
    str.append(static_cast<char>(c));
    ++ofs;
  }
}

uint16_t blockFree(EnvBlock& e) {
  uint16_t next = ENVNEXT(&e);
  if (next >= e.size()) return 0;  // no room even for the closing zero byte
  return static_cast<uint16_t>(e.size() - next - 1);
}

ST255 blockGet(EnvBlock& e, ST255 search) {
  getIn(e, search);
  return search;
}

bool blockSet(EnvBlock& e, const ST255& name, const ST255& value) {
  ST255 search = name;
  if (search.empty() || !normalise(search)) return false;
  // Only the closing "=" may stand in the name, after at least one other
  // character: DOS reads a string's name up to its first "=", so anything
  // else would be stored out of reach.
  if (search.len < 2) return false;
  for (unsigned i = 0; i + 1 < search.len; ++i)
    if (search[i] == '=') return false;
  for (unsigned i = 0; i < value.len; ++i)
    if (value[i] == 0) return false;  // would end the string early

  uint16_t ofs = walk(e, &search);
  uint16_t next = ENVNEXT(&e);
  if (next >= e.size()) return false;  // no closing empty string: full, left alone
  uint16_t newLen = static_cast<uint16_t>(search.len + value.len);
  uint16_t matchOfs = 0, oldLen = 0, nulLen = 1;
  if (ofs != kNotFound) {
    matchOfs = static_cast<uint16_t>(ofs + search.len);
    SKIPASCIIZ(e, matchOfs);  // onto the old string's zero byte, below next
    oldLen = static_cast<uint16_t>(matchOfs - ofs);
    nulLen = 0;
  }

  // A new string needs its text and zero byte in the free space; a
  // replacement may also use the old string's bytes. The room fits in 16
  // bits: the old string lies before `next`.
  const uint16_t room = static_cast<uint16_t>(e.size() - next + oldLen);
  if (!value.empty() && newLen + nulLen >= room) return false;

  if (oldLen != 0) {
    e.move(ofs, static_cast<uint16_t>(matchOfs + 1), static_cast<uint16_t>(next - matchOfs - 1));
    next = static_cast<uint16_t>(next - oldLen - 1);
  }
  uint16_t end = next;  // where the closing empty string will stand
  if (!value.empty()) {
    // The new string goes behind all the others, name and value in one
    // write where they fit in one string together.
    if (newLen <= ST255::kMax) {
      search.append(value);
      e.write(next, search.s, newLen);
    } else {
      e.write(next, search.s, search.len);
      e.write(static_cast<uint16_t>(next + search.len), value.s, value.len);
    }
    next = static_cast<uint16_t>(next + newLen);
    end = static_cast<uint16_t>(next + 1);  // behind the new string's zero byte
  }
  e.clearFrom(next);
  e.learnEnd(end);  // the first bytes marked stay true: only this string is new
  if (!value.empty()) e.noteFirst(static_cast<uint8_t>(search.s[0]));
  return true;
}

void blockDump(EnvBlock& e, TextChannel& out) {
  out.writeln();
  uint16_t ofs = 0;
  while (ofs < e.size() && e.at(ofs) != 0) {
    uint16_t start = ofs;
    SKIPASCIIZ(e, ofs);
    char buf[64];
    while (start < ofs) {
      uint16_t k = static_cast<uint16_t>(ofs - start);
      if (k > sizeof buf) k = sizeof buf;
      e.read(start, buf, k);
      out.write(buf, k);
      start = static_cast<uint16_t>(start + k);
    }
    out.writeln();
    if (ofs >= e.size()) break;
    ++ofs;
  }
  out.write("Bytes free: ");
  out.writeUnsigned(blockFree(e));
  out.writeln();
}

}  // namespace blockops

}  // namespace kestrix
