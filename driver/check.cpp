#include "driver/check.h"

#include <stddef.h>

namespace kestrix {
namespace {

// The errorlevel rules work on this chain of flags, in this order.
enum class Chain : uint8_t {
  kDriveA,
  kDriveB,
  kDriveC,
  kDriveD,
  kTotalEnv,
  kEnv,
  kKbd,
  kVer,
  kSys,
  kCpu,
  kVid,
  kRc,
  kPrompt,
  kLength
};

constexpr unsigned at(Chain pos) { return static_cast<unsigned>(pos); }

// A flag's number is its bit in the masks of CHECK: the chain's flags by
// their position, then these.
constexpr unsigned kErrLevel = at(Chain::kLength);
constexpr unsigned kShort = kErrLevel + 1;
constexpr unsigned kShortVer = kShort + 1;
constexpr unsigned kDebug = kShortVer + 1;  // not in the masks
constexpr unsigned kFlags = kDebug + 1;

constexpr uint16_t bit(unsigned flag) { return static_cast<uint16_t>(1u << flag); }
constexpr uint16_t bit(Chain pos) { return bit(at(pos)); }

// Each flag's place in Options, by number.
constexpr uint8_t kFlagAt[kDebug] = {
    offsetof(Options, DO_DRIVE) + 0,
    offsetof(Options, DO_DRIVE) + 1,
    offsetof(Options, DO_DRIVE) + 2,
    offsetof(Options, DO_DRIVE) + 3,
    offsetof(Options, DO_TOTAL_ENVSPACE),
    offsetof(Options, DO_ENVSPACE),
    offsetof(Options, DO_KBD),
    offsetof(Options, DO_VER),
    offsetof(Options, DO_SYS),
    offsetof(Options, DO_CPU),
    offsetof(Options, DO_VID),
    offsetof(Options, DO_RC),
    offsetof(Options, DO_PROMPT),
    offsetof(Options, DO_ERRLEVEL),
    offsetof(Options, DO_SHORT),
    offsetof(Options, DO_SHORT_VER),
};

// The option words besides EDEBUG and the flag each sets: '+' sets it, '-'
// clears it. DEBUG is read as the sign 'D' and the name "EBUG".
struct Word {
  const char* text;
  unsigned flag;
};
// clang-format off
constexpr Word kWords[] = {
    {"DEBUG", kDebug},
    {"-V",    at(Chain::kVid)},      {"+V",    at(Chain::kVid)},
    {"+E",    kErrLevel},            {"-E",    kErrLevel},
    {"+S",    kShort},               {"-S",    kShort},
    {"+SYS",  at(Chain::kSys)},      {"-SYS",  at(Chain::kSys)},
    {"+P",    at(Chain::kPrompt)},   {"-P",    at(Chain::kPrompt)},
    {"+CPU",  at(Chain::kCpu)},      {"-CPU",  at(Chain::kCpu)},
    {"+RC",   at(Chain::kRc)},       {"-RC",   at(Chain::kRc)},
    {"+VER",  at(Chain::kVer)},      {"-VER",  at(Chain::kVer)},
    {"+SV",   kShortVer},            {"-SV",   kShortVer},
    {"+KBD",  at(Chain::kKbd)},      {"-KBD",  at(Chain::kKbd)},
    {"+TENV", at(Chain::kTotalEnv)}, {"-TENV", at(Chain::kTotalEnv)},
    {"+ENV",  at(Chain::kEnv)},      {"-ENV",  at(Chain::kEnv)},
    {"+DRVA", at(Chain::kDriveA)},   {"-DRVA", at(Chain::kDriveA)},
    {"+DRVB", at(Chain::kDriveB)},   {"-DRVB", at(Chain::kDriveB)},
    {"+DRVC", at(Chain::kDriveC)},   {"-DRVC", at(Chain::kDriveC)},
    {"+DRVD", at(Chain::kDriveD)},   {"-DRVD", at(Chain::kDriveD)},
};
// clang-format on

// The names by flag number, each filled up with blanks to 5 characters: a
// word's name is compared together with the blank after it.
constexpr unsigned kNameMax = 4;
struct NameTable {
  char text[kFlags][kNameMax + 1];
};
constexpr NameTable namesOf() {
  NameTable x{};
  for (unsigned f = 0; f < kFlags; ++f)
    for (char& c : x.text[f]) c = ' ';
  for (const Word& w : kWords)
    for (unsigned k = 0; w.text[k + 1] != 0; ++k) x.text[w.flag][k] = w.text[k + 1];
  return x;
}
constexpr NameTable kNames = namesOf();

constexpr unsigned sizeOf(const char* name) {
  unsigned m = 0;
  while (name[m] != 0 && name[m] != ' ') ++m;
  return m;
}

// Every flag has its two words, the same name after '+' and '-', and DEBUG
// its sign 'D'; no name is longer than kNameMax.
constexpr bool wordsAgree() {
  unsigned signs[kFlags] = {};
  for (const Word& w : kWords) {
    const unsigned m = sizeOf(w.text + 1);
    if (m == 0 || m > kNameMax) return false;
    for (unsigned k = 0; k <= kNameMax; ++k)
      if (kNames.text[w.flag][k] != (k < m ? w.text[k + 1] : ' ')) return false;
    const unsigned sign = w.text[0] == '+' ? 1 : w.text[0] == '-' ? 2 : w.text[0] == 'D' ? 4 : 8;
    if ((sign == 4) != (w.flag == kDebug) || (signs[w.flag] & sign) != 0) return false;
    signs[w.flag] |= sign;
  }
  for (unsigned f = 0; f < kFlags; ++f)
    if (signs[f] != (f == kDebug ? 4u : 3u)) return false;
  return true;
}
static_assert(wordsAgree(), "the option words do not match the flags");

// A name of `m` characters hashed by its size and last character: a
// different slot for every name, so that a word is compared with one name
// only.
constexpr unsigned kSlots = 32;
constexpr unsigned hashOf(const char* name, unsigned m) {
  return (4u * static_cast<uint8_t>(name[m - 1]) + m) % kSlots;
}
struct SlotTable {
  uint8_t flag[kSlots];  // the flag whose name has the slot; any where none has
};
constexpr SlotTable slotsOf() {
  SlotTable x{};
  for (unsigned f = 0; f < kFlags; ++f)
    x.flag[hashOf(kNames.text[f], sizeOf(kNames.text[f]))] = static_cast<uint8_t>(f);
  return x;
}
constexpr SlotTable kSlotFlag = slotsOf();
constexpr bool slotsDiffer() {
  for (unsigned f = 0; f < kFlags; ++f)
    if (kSlotFlag.flag[hashOf(kNames.text[f], sizeOf(kNames.text[f]))] != f) return false;
  return true;
}
static_assert(slotsDiffer(), "two names share a slot");

// A rule applies when a flag from chain position `first` up to, not
// including, `firstExcl` is set; it then clears `firstExcl` to the end. The
// first rule that applies is the only one. Its message follows "When using
// +E, "; one starting with '+' names the option after "no other options are
// allowed with ".
struct Rule {
  Chain first;
  Chain firstExcl;
  const char* msg;
};
constexpr char kDriveMsg[] = "+D.";
// clang-format off
constexpr Rule kRules[] = {
    {Chain::kDriveA,   Chain::kDriveB,   kDriveMsg},
    {Chain::kDriveB,   Chain::kDriveC,   kDriveMsg},
    {Chain::kDriveC,   Chain::kDriveD,   kDriveMsg},
    {Chain::kDriveD,   Chain::kTotalEnv, kDriveMsg},
    {Chain::kTotalEnv, Chain::kEnv,      "+TENV."},
    {Chain::kEnv,      Chain::kKbd,      "+ENV."},
    {Chain::kKbd,      Chain::kVer,      "+KBD."},
    {Chain::kVer,      Chain::kSys,      "+VER."},
    {Chain::kSys,      Chain::kVid,
     "video-adapter/row/col detection is not allowed with +SYS or +CPU."},
};
// clang-format on

// CHECK finds a rule by the lowest bit set from DRVA to CPU, SYS taken for
// CPU: every rule owns one position but the last, which owns SYS and CPU.
constexpr unsigned kRuleCount = sizeof kRules / sizeof kRules[0];
constexpr bool rulesAsScanned() {
  for (unsigned r = 0; r < kRuleCount; ++r) {
    const bool last = r == kRuleCount - 1;
    if (at(kRules[r].first) != r || at(kRules[r].firstExcl) != r + (last ? 2 : 1)) return false;
  }
  for (unsigned r = 0; r < at(Chain::kDriveD); ++r)
    if (kRules[r].msg != kRules[r + 1].msg) return false;
  return at(kRules[kRuleCount - 1].firstExcl) == at(Chain::kVid) &&
         at(kRules[kRuleCount - 1].first) == at(Chain::kSys);
}
static_assert(rulesAsScanned(), "a rule CHECK does not find");

// The messages of the rules from DRVD on, one after the other, each ended by
// a zero (the drives share the first).
constexpr unsigned kFirstOwnMsg = at(Chain::kDriveD);
constexpr unsigned textSize() {
  unsigned n = 0;
  for (unsigned r = kFirstOwnMsg; r < kRuleCount; ++r) n += textLength(kRules[r].msg) + 1;
  return n;
}
struct ConflictText {
  char text[textSize()];
};
constexpr ConflictText conflictsOf() {
  ConflictText x{};
  unsigned n = 0;
  for (unsigned r = kFirstOwnMsg; r < kRuleCount; ++r) {
    for (const char* c = kRules[r].msg; *c != 0; ++c) x.text[n++] = *c;
    x.text[n++] = 0;
  }
  return x;
}
constexpr ConflictText kConflicts = conflictsOf();

}  // namespace

void CHECK(const Args& args, Options& o, ST80& commandStrg, TextChannel& con) {
  // The command string: a blank, then every argument upper case and
  // followed by a blank, cut at 80 characters. Built whole first (a tail of
  // 127 characters gives at most 129), so that the loop over the tail keeps
  // few values: a word has ended where the last character written is a
  // blank.
  char line[ST127::kMax + 2];
  char* out = line;
  *out++ = ' ';
  const ST127& tail = args.tail();
  for (const char *p = tail.s, *end = tail.s + tail.len; p != end; ++p) {
    char c = *p;
    if (Args::isSeparator(c)) {
      if (out[-1] != ' ') *out++ = ' ';
      continue;
    }
    *out++ = upcased(c);
  }
  if (out[-1] != ' ') *out++ = ' ';
  const char* const end = out - line > static_cast<ptrdiff_t>(ST80::kMax) ? line + ST80::kMax : out;

  // Every option is a whole word with a blank after it and takes its first
  // occurrence only; EDEBUG, the first where a blank leads it, also starts
  // a longer word, whose rest is a word of its own. What is not taken,
  // blanks left out, is the leftover word.
  uint8_t edebug = 0;      // 1 once taken
  uint16_t taken[3] = {};  // the flags' bits by sign: '+', '-', 'D'
  char* rest = commandStrg.s;
  for (const char* p = line; p != end;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    const char* w = p;
    p = static_cast<const char*>(__builtin_memchr(p, ' ', static_cast<size_t>(end - p)));
    if (p == nullptr) p = end;
    unsigned n = static_cast<unsigned>(p - w);
    if (!edebug && n >= 6 && __builtin_memcmp(w, "EDEBUG", 6) == 0) {
      edebug = 1;
      w += 6;
      n -= 6;
    }
    if (p != end && n >= 2 && n <= kNameMax + 1) {
      const char* const name = w + 1;
      const unsigned m = n - 1;
      const unsigned f = kSlotFlag.flag[hashOf(name, m)];
      const char sign = w[0];
      const unsigned s = sign == '+' ? 0 : sign == '-' ? 1 : sign == 'D' ? 2 : 3;
      if (s != 3 && (s == 2) == (f == kDebug) &&
          __builtin_memcmp(kNames.text[f], name, m + 1) == 0) {
        const uint16_t b = bit(f % 16);
        if ((taken[s] & b) == 0) {
          taken[s] = static_cast<uint16_t>(taken[s] | b);
          continue;
        }
      }
    }
    __builtin_memcpy(rest, w, n);
    rest += n;
  }
  commandStrg.len = static_cast<uint8_t>(rest - commandStrg.s);

  // Where both words of a flag are given, '-' wins, but +V over -V; V sets
  // RC too, which RC and -RC override; EDEBUG sets E, which -E overrides.
  const uint16_t plus = taken[0], minus = taken[1];
  uint16_t f = (minus & ~plus & bit(Chain::kVid)) ? 0 : bit(Chain::kVid) | bit(Chain::kRc);
  if (edebug) f |= bit(kErrLevel);
  f = static_cast<uint16_t>((f | plus) & ~(minus & ~bit(Chain::kVid)));

  // The flags of the rules, DRVA to CPU, are also those that switch the
  // video report off, +E or not.
  constexpr uint16_t kOthers = bit(Chain::kVid) - 1;
  if ((f & bit(Chain::kVid)) && commandStrg.len == 0 && (!(f & bit(kErrLevel)) || (f & kOthers))) {
    f &= static_cast<uint16_t>(~bit(Chain::kVid));
    if (!(plus & bit(Chain::kRc))) f &= static_cast<uint16_t>(~bit(Chain::kRc));
  }

  if ((f & bit(kErrLevel)) && (f & kOthers)) {
    uint16_t own = f & kOthers;
    own &= static_cast<uint16_t>(-own);
    const char* msg = kConflicts.text;
    for (uint16_t b = bit(kFirstOwnMsg); b < own && b < bit(Chain::kSys);
         b = static_cast<uint16_t>(b << 1))
      while (*msg++ != 0) {
      }
    if (own == bit(Chain::kSys)) own = bit(Chain::kCpu);
    constexpr uint16_t kChain = bit(Chain::kLength) - 1;
    const uint16_t later = kChain & static_cast<uint16_t>(-(own << 1));
    if (f & later) {
      con.write("\r\nWhen using +E, ");
      if (msg[0] == '+') con.write("no other options are allowed with ");
      con.write(msg);
      con.write("\r\n\r\n");
    }
    f &= static_cast<uint16_t>(~later);
  }
  if (!(f & bit(Chain::kVid))) f &= static_cast<uint16_t>(~bit(Chain::kPrompt));

  uint8_t* const flags = reinterpret_cast<uint8_t*>(&o);  // the bools, each 0 or 1
  for (const uint8_t* a = kFlagAt; a != kFlagAt + kDebug; ++a, f = static_cast<uint16_t>(f >> 1))
    flags[*a] = f & 1;
  // DEBUG's bit is bit 0.
  flags[offsetof(Options, DO_DEBUG)] = static_cast<uint8_t>(edebug | taken[2]);
  flags[offsetof(Options, ERRLEVELDEBUG)] = edebug;
}

}  // namespace kestrix
