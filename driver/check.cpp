#include "driver/check.h"

#include <stddef.h>

namespace kestrix {
namespace {

// The flags a word sets, by their number: a byte in each row of kTokens.
// kFlagAt gives each its place in Options; kNoFlag is none.
// clang-format off
enum FlagNo : uint8_t {
  kNoFlag, kDebug, kErrDebug, kErrLevel, kVid, kRc, kShort, kSys, kPrompt, kCpu, kVer, kShortVer,
  kKbd, kTotalEnv, kEnvSpace, kDriveA, kDriveB, kDriveC, kDriveD,
};
constexpr uint8_t kFlagAt[] = {
    0,
    offsetof(Options, DO_DEBUG),      offsetof(Options, ERRLEVELDEBUG),
    offsetof(Options, DO_ERRLEVEL),   offsetof(Options, DO_VID),
    offsetof(Options, DO_RC),         offsetof(Options, DO_SHORT),
    offsetof(Options, DO_SYS),        offsetof(Options, DO_PROMPT),
    offsetof(Options, DO_CPU),        offsetof(Options, DO_VER),
    offsetof(Options, DO_SHORT_VER),  offsetof(Options, DO_KBD),
    offsetof(Options, DO_TOTAL_ENVSPACE), offsetof(Options, DO_ENVSPACE),
    offsetof(Options, DO_DRIVE) + 0,  offsetof(Options, DO_DRIVE) + 1,
    offsetof(Options, DO_DRIVE) + 2,  offsetof(Options, DO_DRIVE) + 3,
};
static_assert(sizeof kFlagAt == kDriveD + 1, "a flag without its place");
// clang-format on

bool& flag(Options& o, FlagNo f) {
  return *reinterpret_cast<bool*>(reinterpret_cast<unsigned char*>(&o) + kFlagAt[f]);
}

// A word of the command string and the flags it sets: false where it
// begins with '-', else true.
struct Token {
  const char* text;
  uint8_t size;     // characters in text
  FlagNo flags[3];  // unused places are kNoFlag
};

// In the order of the tests; a later row wins over an earlier one.
// clang-format off
constexpr Token kTokens[] = {
    {"EDEBUG", 6, {kErrDebug, kErrLevel, kDebug}},
    {"DEBUG", 5, {kDebug}},
    {"-V",    2, {kVid, kRc}},
    {"+V",    2, {kVid, kRc}},
    {"+E",    2, {kErrLevel}},
    {"-E",    2, {kErrLevel}},
    {"+S",    2, {kShort}},
    {"-S",    2, {kShort}},
    {"+SYS",  4, {kSys}},
    {"-SYS",  4, {kSys}},
    {"+P",    2, {kPrompt}},
    {"-P",    2, {kPrompt}},
    {"+CPU",  4, {kCpu}},
    {"-CPU",  4, {kCpu}},
    {"+RC",   3, {kRc}},
    {"-RC",   3, {kRc}},
    {"+VER",  4, {kVer}},
    {"-VER",  4, {kVer}},
    {"+SV",   3, {kShortVer}},
    {"-SV",   3, {kShortVer}},
    {"+KBD",  4, {kKbd}},
    {"-KBD",  4, {kKbd}},
    {"+TENV", 5, {kTotalEnv}},
    {"-TENV", 5, {kTotalEnv}},
    {"+ENV",  4, {kEnvSpace}},
    {"-ENV",  4, {kEnvSpace}},
    {"+DRVA", 5, {kDriveA}},
    {"-DRVA", 5, {kDriveA}},
    {"+DRVB", 5, {kDriveB}},
    {"-DRVB", 5, {kDriveB}},
    {"+DRVC", 5, {kDriveC}},
    {"-DRVC", 5, {kDriveC}},
    {"+DRVD", 5, {kDriveD}},
    {"-DRVD", 5, {kDriveD}},
};
// clang-format on

// The row of +RC, the one word that keeps DO_RC when the video report is
// switched off.
constexpr unsigned rowOf(const char* text) {
  for (unsigned t = 0;; ++t) {
    unsigned k = 0;
    while (text[k] != 0 && kTokens[t].text[k] == text[k]) ++k;
    if (text[k] == 0 && kTokens[t].text[k] == 0) return t;
  }
}
constexpr unsigned kForcesRc = rowOf("+RC");

constexpr bool sizesAgree() {
  for (const Token& t : kTokens) {
    unsigned n = 0;
    while (t.text[n] != 0) ++n;
    if (n != t.size) return false;
  }
  return true;
}
static_assert(sizesAgree(), "a token's size is not that of its text");

// The value a row's flags take.
constexpr bool valueOf(const Token& t) { return t.text[0] != '-'; }

// The errorlevel rules work on this chain of flags, kChainFlags. Its
// positions:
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

// clang-format off
constexpr FlagNo kChainFlags[at(Chain::kLength)] = {
    kDriveA, kDriveB, kDriveC, kDriveD, kTotalEnv, kEnvSpace, kKbd, kVer, kSys, kCpu, kVid, kRc,
    kPrompt,
};
// clang-format on

bool& chain(Options& o, unsigned pos) { return flag(o, kChainFlags[pos]); }

// The chain positions [from, to) as bits, position 0 in bit 0.
constexpr uint16_t bitsOf(Chain from, Chain to) {
  return static_cast<uint16_t>((1u << at(to)) - (1u << at(from)));
}

constexpr char kDriveMsg[] = "+D.";

// A rule applies when a flag from chain position `first` up to, not
// including, `firstExcl` is set; it then clears `firstExcl` to the end.
struct Rule {
  constexpr Rule(Chain first, Chain firstExcl, const char* msg)
      : own(bitsOf(first, firstExcl)),
        later(bitsOf(firstExcl, Chain::kLength)),
        firstExcl(firstExcl),
        msg(msg) {}
  uint16_t own;    // the flags [first, firstExcl) as bits
  uint16_t later;  // the flags it clears
  Chain firstExcl;
  // What follows "When using +E, "; one starting with '+' names the option
  // after "no other options are allowed with ".
  const char* msg;
};

// The first rule that applies is the only one. Tested on the chain's flags
// as bits, gathered once.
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

constexpr unsigned kTokenCount = sizeof kTokens / sizeof kTokens[0];

// The rows of kTokens from the second on, hashed by size and first and last
// character, so that a word is compared with one or two of them only.
constexpr unsigned kBuckets = 32;
constexpr unsigned hashOf(const char* w, unsigned n) {
  return (n + static_cast<uint8_t>(w[0]) + 3u * static_cast<uint8_t>(w[n - 1])) % kBuckets;
}
struct TokenIndex {
  uint8_t first[kBuckets];    // a bucket's first row; 0 for none
  uint8_t next[kTokenCount];  // the bucket's next row after this one; 0 for none
};
constexpr TokenIndex indexTokens() {
  TokenIndex x{};
  for (unsigned t = kTokenCount; t-- > 1;) {
    const unsigned h = hashOf(kTokens[t].text, kTokens[t].size);
    x.next[t] = x.first[h];
    x.first[h] = static_cast<uint8_t>(t);
  }
  return x;
}
constexpr TokenIndex kIndex = indexTokens();

// The row of kTokens, from the second on, whose text is the `n` characters
// at `w`; 0 for none.
unsigned tokenOf(const char* w, unsigned n) {
  for (unsigned t = kIndex.first[hashOf(w, n)]; t != 0; t = kIndex.next[t]) {
    if (kTokens[t].size != n) continue;
    const char* text = kTokens[t].text;
    unsigned k = 0;
    while (k < n && text[k] == w[k]) ++k;
    if (k == n) return t;
  }
  return 0;
}

// Takes "EDEBUG" out of `s` where it first follows a blank, also at the
// start of a longer word, whose rest stays; false when it does not occur.
bool takeEdebug(ST80& s) {
  const char* const tok = kTokens[0].text;
  constexpr unsigned n = kTokens[0].size;
  if (s.len <= n) return false;
  const char* const last = s.s + (s.len - n);  // the last blank that can lead it is before
  for (const char* b = s.s; b != last; ++b) {
    b = static_cast<const char*>(__builtin_memchr(b, ' ', static_cast<size_t>(last - b)));
    if (b == nullptr) break;
    if (__builtin_memcmp(b + 1, tok, n) != 0) continue;
    s.erase(static_cast<unsigned>(b + 1 - s.s), n);
    return true;
  }
  return false;
}

}  // namespace

// Copied as it stands: shorter than the stores of the defaults one by one.
constexpr Options kDefaults{};

void CHECK(const Args& args, Options& o, ST80& commandStrg, TextChannel& con) {
  o = kDefaults;
  bool forcedRc = false;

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
  commandStrg.assign(line, static_cast<unsigned>(out - line));

  // Every other option is a whole word, with a blank on either side, and
  // takes its first occurrence only. What is not taken, blanks left out,
  // stays as the leftover word.
  bool taken[kTokenCount] = {};
  uint8_t order[kTokenCount];  // the rows taken, in the order of the table
  unsigned count = 0;
  if (takeEdebug(commandStrg)) {
    taken[0] = true;
    order[count++] = 0;
  }
  ST80 rest;
  for (const char *p = commandStrg.s, *end = commandStrg.s + commandStrg.len; p != end;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    const char* const w = p;
    while (p != end && *p != ' ') ++p;
    const unsigned n = static_cast<unsigned>(p - w);
    const unsigned t = p != end ? tokenOf(w, n) : 0;
    if (t == 0 || taken[t]) {
      rest.append(w, n);
      continue;
    }
    taken[t] = true;
    unsigned j = count++;
    for (; j > 0 && order[j - 1] > t; --j) order[j] = order[j - 1];
    order[j] = static_cast<uint8_t>(t);
  }
  commandStrg = rest;

  for (unsigned k = 0; k < count; ++k) {
    const Token& tok = kTokens[order[k]];
    for (FlagNo f : tok.flags)
      if (f != kNoFlag) flag(o, f) = valueOf(tok);
    forcedRc |= order[k] == kForcesRc;
  }

  bool others = o.DO_SYS || o.DO_CPU || o.DO_VER || o.DO_KBD || o.DO_ENVSPACE ||
                o.DO_TOTAL_ENVSPACE || o.anyDrive();
  if (o.DO_VID && commandStrg.empty() && (!o.DO_ERRLEVEL || others)) {
    o.DO_VID = false;
    if (!forcedRc) o.DO_RC = false;
  }

  if (o.DO_ERRLEVEL) {
    uint16_t set = 0;
    uint16_t bit = 1;
    for (unsigned k = 0; k < at(Chain::kLength); ++k, bit = static_cast<uint16_t>(bit << 1))
      if (chain(o, k)) set = static_cast<uint16_t>(set | bit);
    for (const Rule& rule : kRules) {
      if ((set & rule.own) == 0) continue;
      if ((set & rule.later) != 0) {
        con.write("\r\nWhen using +E, ");
        if (rule.msg[0] == '+') con.write("no other options are allowed with ");
        con.write(rule.msg);
        con.write("\r\n\r\n");
      }
      for (unsigned k = at(rule.firstExcl); k < at(Chain::kLength); ++k) chain(o, k) = false;
      break;
    }
  }

  if (!o.DO_VID) o.DO_PROMPT = false;
}

}  // namespace kestrix
