#include "driver/check.h"

#include "console/miscutil.h"

namespace kestrix {
namespace {

using Flag = bool Options::*;

// A word of the command string and the flags it sets to `value`.
struct Token {
  const char* text;
  bool value;
  bool forcesRc;  // keeps DO_RC when the video report is switched off
  Flag flags[3];  // unused places are null
};

// In the order of the tests; a later row wins over an earlier one. The
// drive words follow them: +DRVA, -DRVA, +DRVB, ... -DRVD.
// clang-format off
constexpr Token kTokens[] = {
    {"EDEBUG", true,  false, {&Options::ERRLEVELDEBUG, &Options::DO_ERRLEVEL, &Options::DO_DEBUG}},
    {"DEBUG",  true,  false, {&Options::DO_DEBUG}},
    {"-V",     false, false, {&Options::DO_VID, &Options::DO_RC}},
    {"+V",     true,  false, {&Options::DO_VID, &Options::DO_RC}},
    {"+E",     true,  false, {&Options::DO_ERRLEVEL}},
    {"-E",     false, false, {&Options::DO_ERRLEVEL}},
    {"+S",     true,  false, {&Options::DO_SHORT}},
    {"-S",     false, false, {&Options::DO_SHORT}},
    {"+SYS",   true,  false, {&Options::DO_SYS}},
    {"-SYS",   false, false, {&Options::DO_SYS}},
    {"+P",     true,  false, {&Options::DO_PROMPT}},
    {"-P",     false, false, {&Options::DO_PROMPT}},
    {"+CPU",   true,  false, {&Options::DO_CPU}},
    {"-CPU",   false, false, {&Options::DO_CPU}},
    {"+RC",    true,  true,  {&Options::DO_RC}},
    {"-RC",    false, false, {&Options::DO_RC}},
    {"+VER",   true,  false, {&Options::DO_VER}},
    {"-VER",   false, false, {&Options::DO_VER}},
    {"+SV",    true,  false, {&Options::DO_SHORT_VER}},
    {"-SV",    false, false, {&Options::DO_SHORT_VER}},
    {"+KBD",   true,  false, {&Options::DO_KBD}},
    {"-KBD",   false, false, {&Options::DO_KBD}},
    {"+TENV",  true,  false, {&Options::DO_TOTAL_ENVSPACE}},
    {"-TENV",  false, false, {&Options::DO_TOTAL_ENVSPACE}},
    {"+ENV",   true,  false, {&Options::DO_ENVSPACE}},
    {"-ENV",   false, false, {&Options::DO_ENVSPACE}},
};
// clang-format on

// The errorlevel rules work on this chain of flags: the four drives, then
// the flags of kChainFlags. Its positions:
enum class Chain : uint8_t {
  DriveA,
  DriveB,
  DriveC,
  DriveD,
  TotalEnv,
  Env,
  Kbd,
  Ver,
  Sys,
  Cpu,
  Vid,
  Rc,
  Prompt,
  Length
};

constexpr unsigned at(Chain pos) { return static_cast<unsigned>(pos); }

// clang-format off
constexpr Flag kChainFlags[at(Chain::Length) - at(Chain::TotalEnv)] = {
    &Options::DO_TOTAL_ENVSPACE, &Options::DO_ENVSPACE, &Options::DO_KBD, &Options::DO_VER,
    &Options::DO_SYS, &Options::DO_CPU, &Options::DO_VID, &Options::DO_RC, &Options::DO_PROMPT,
};
// clang-format on

bool& chain(Options& o, unsigned pos) {
  const unsigned first = at(Chain::TotalEnv);
  return pos < first ? o.DO_DRIVE[pos] : o.*kChainFlags[pos - first];
}

bool anySet(Options& o, unsigned from, unsigned to) {
  bool on = false;
  for (unsigned k = from; k < to; ++k) on |= chain(o, k);
  return on;
}

constexpr char kDriveMsg[] = "When using +E, no other options are allowed with +D.";

// A rule applies when a flag from chain position `first` up to, not
// including, `firstExcl` is set; it then clears `firstExcl` to the end.
struct Rule {
  Chain first;
  Chain firstExcl;
  const char* msg;
};

// The first rule that applies is the only one.
// clang-format off
constexpr Rule kRules[] = {
    {Chain::DriveA,   Chain::DriveB,   kDriveMsg},
    {Chain::DriveB,   Chain::DriveC,   kDriveMsg},
    {Chain::DriveC,   Chain::DriveD,   kDriveMsg},
    {Chain::DriveD,   Chain::TotalEnv, kDriveMsg},
    {Chain::TotalEnv, Chain::Env,      "When using +E, no other options are allowed with +TENV."},
    {Chain::Env,      Chain::Kbd,      "When using +E, no other options are allowed with +ENV."},
    {Chain::Kbd,      Chain::Ver,      "When using +E, no other options are allowed with +KBD."},
    {Chain::Ver,      Chain::Sys,      "When using +E, no other options are allowed with +VER."},
    {Chain::Sys,      Chain::Vid,
     "When using +E, video-adapter/row/col detection is not allowed with +SYS or +CPU."},
};
// clang-format on

// Position (0-based) of `tok` in `s` with a blank before it and, unless
// `blankBeforeOnly`, a blank after it; -1 when there is none.
int findToken(const ST80& s, const char* tok, bool blankBeforeOnly) {
  unsigned n = 0;
  while (tok[n] != 0) ++n;
  // From blank to blank: only a blank can stand before the token. `last`
  // is the last blank with room for the token behind it.
  if (n >= s.len) return -1;
  const char* const text = s.s;
  const char* const last = text + (s.len - n - 1);
  for (const char* b = text; b <= last; ++b) {
    if (*b != ' ') continue;
    unsigned k = 0;
    while (k < n && b[1 + k] == tok[k]) ++k;
    if (k < n) continue;
    const unsigned i = static_cast<unsigned>(b - text) + 1;
    if (blankBeforeOnly || (i + n < s.len && text[i + n] == ' ')) return static_cast<int>(i);
  }
  return -1;
}

// Takes the first occurrence of `tok` out of `s`; FALSE when there is none.
bool takeToken(ST80& s, const char* tok, bool blankBeforeOnly) {
  int at = findToken(s, tok, blankBeforeOnly);
  if (at < 0) return false;
  unsigned n = 0;
  while (tok[n] != 0) ++n;
  s.erase(static_cast<unsigned>(at), n);
  return true;
}

}  // namespace

void CHECK(const Args& args, Options& o, ST80& commandStrg, TextChannel& con) {
  o = Options{};
  bool forcedRc = false;

  commandStrg = " ";
  unsigned count = args.count();
  for (unsigned i = 1; i <= count; ++i) {
    commandStrg.append(CAPS(args.word(i)));
    commandStrg.append(' ');
  }

  for (unsigned t = 0; t < sizeof kTokens / sizeof kTokens[0]; ++t) {
    const Token& tok = kTokens[t];
    if (!takeToken(commandStrg, tok.text, t == 0)) continue;
    for (Flag flag : tok.flags)
      if (flag != nullptr) o.*flag = tok.value;
    forcedRc |= tok.forcesRc;
  }
  for (unsigned d = 0; d < 4; ++d) {
    char plus[] = "+DRV?", minus[] = "-DRV?";
    plus[4] = minus[4] = static_cast<char>('A' + d);
    if (takeToken(commandStrg, plus, false)) o.DO_DRIVE[d] = true;
    if (takeToken(commandStrg, minus, false)) o.DO_DRIVE[d] = false;
  }

  for (unsigned i = commandStrg.len; i-- > 0;)
    if (commandStrg.s[i] == ' ') commandStrg.erase(i);

  bool others = o.DO_SYS || o.DO_CPU || o.DO_VER || o.DO_KBD || o.DO_ENVSPACE ||
                o.DO_TOTAL_ENVSPACE || o.anyDrive();
  if (o.DO_VID && commandStrg.empty() && (!o.DO_ERRLEVEL || others)) {
    o.DO_VID = false;
    if (!forcedRc) o.DO_RC = false;
  }

  if (o.DO_ERRLEVEL) {
    for (const Rule& rule : kRules) {
      if (!anySet(o, at(rule.first), at(rule.firstExcl))) continue;
      if (anySet(o, at(rule.firstExcl), at(Chain::Length))) {
        con.write("\r\n");
        con.write(rule.msg);
        con.write("\r\n");
        con.writeln();
      }
      for (unsigned k = at(rule.firstExcl); k < at(Chain::Length); ++k) chain(o, k) = false;
      break;
    }
  }

  if (!o.DO_VID) o.DO_PROMPT = false;
}

}  // namespace kestrix
